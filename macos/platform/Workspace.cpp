#include "macos/platform/Workspace.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/KMBSingleton.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/ProcessTable.h"
#include "macos/platform/PropertyList.h"

namespace mk {

namespace {

// What an address may hold unescaped; anything else (a blank above all) makes it no address.
bool IsAddressCharacter(unsigned char c)
{
    if (std::isalnum(c)) return true;
    static const std::string kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    return kAllowed.find(static_cast<char>(c)) != std::string::npos;
}

bool IsAddress(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsAddressCharacter(static_cast<unsigned char>(c)); });
}

std::string BundleName(const std::string& bundlePath)
{
    return std::filesystem::path(bundlePath).lexically_normal().filename().stem().string();
}

}  // namespace

Workspace& Workspace::shared() { return KMBSingleton<Workspace>::Shared(); }

Workspace::Workspace() = default;

RunningApplication Workspace::self() const
{
    const Bundle& bundle = Bundle::main();
    RunningApplication application;
    application.processIdentifier = static_cast<int32_t>(getpid());
    application.bundleIdentifier = bundle.bundleIdentifier();
    application.localizedName = BundleName(bundle.bundlePath());
    application.bundlePath = bundle.bundlePath();
    application.executablePath = bundle.executablePath();
    return application;
}

std::vector<RunningApplication> Workspace::runningApplications() const
{
    const RunningApplication me = self();
    std::vector<RunningApplication> applications{me};
    bool findsOthers = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        findsOthers = findsOtherInstances_;
    }
    if (findsOthers) {
        for (int32_t pid : ProcessTable::shared().processesRunningExecutable("/proc/self/exe")) {
            if (pid == me.processIdentifier) continue;
            RunningApplication other = me;
            other.processIdentifier = pid;
            applications.push_back(other);
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    applications.insert(applications.end(), added_.begin(), added_.end());
    return applications;
}

size_t Workspace::countOfApplicationsWithBundleIdentifier(const std::string& bundleIdentifier) const
{
    const std::vector<RunningApplication> applications = runningApplications();
    return static_cast<size_t>(
        std::count_if(applications.begin(), applications.end(), [&](const RunningApplication& application) {
            return application.bundleIdentifier == bundleIdentifier;
        }));
}

std::optional<RunningApplication> Workspace::frontmostApplication() const
{
    std::optional<int32_t> frontmost;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frontmost = frontmost_;
    }
    if (!frontmost) return std::nullopt;
    for (const RunningApplication& application : runningApplications()) {
        if (application.processIdentifier == *frontmost) return application;
    }
    return std::nullopt;
}

bool Workspace::isAddress(const std::string& text) { return IsAddress(text); }

bool Workspace::openURL(const std::string& url)
{
    if (!IsAddress(url)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    openedURLs_.push_back(url);
    return true;
}

std::vector<std::string> Workspace::openedURLs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return openedURLs_;
}

bool Workspace::launchApplication(const std::string& bundlePath)
{
    std::function<bool(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = launchHandler_;
    }
    const std::string identifier = bundleIdentifierOfBundle(bundlePath);
    const bool succeeded = handler ? handler(bundlePath) : !identifier.empty();

    std::optional<int32_t> alreadyRunning;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        launchAttempts_.push_back({bundlePath, succeeded});
        if (!succeeded) return false;
        for (const RunningApplication& application : added_) {
            if (application.bundlePath == bundlePath) alreadyRunning = application.processIdentifier;
        }
        // Launching a running application only brings it forward.
        if (alreadyRunning) frontmost_ = alreadyRunning;
    }
    if (alreadyRunning) return true;

    RunningApplication launched;
    launched.bundleIdentifier = identifier;
    launched.localizedName = BundleName(bundlePath);
    launched.bundlePath = bundlePath;
    const int32_t pid = addRunningApplication(launched);
    setFrontmostApplication(pid);
    return true;
}

std::vector<Workspace::LaunchAttempt> Workspace::launchAttempts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return launchAttempts_;
}

std::string Workspace::bundleIdentifierOfBundle(const std::string& bundlePath)
{
    if (bundlePath.empty()) return "";
    const std::optional<Value> info = PropertyList::readFile(bundlePath + "/Contents/Info.plist");
    if (!info) return "";
    const std::string* identifier = info->get("CFBundleIdentifier").asString();
    return identifier ? *identifier : "";
}

int32_t Workspace::addRunningApplication(RunningApplication application)
{
    // A running application is a process too, under the name the kernel would give it.
    if (application.processIdentifier == 0) {
        application.processIdentifier = ProcessTable::shared().addProcess(application.localizedName);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    added_.push_back(application);
    return application.processIdentifier;
}

void Workspace::removeRunningApplication(int32_t processIdentifier)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(added_, [processIdentifier](const RunningApplication& application) {
            return application.processIdentifier == processIdentifier;
        });
        if (frontmost_ == processIdentifier) frontmost_.reset();
    }
    ProcessTable::shared().removeProcess(processIdentifier);
}

void Workspace::setFrontmostApplication(int32_t processIdentifier)
{
    std::lock_guard<std::mutex> lock(mutex_);
    frontmost_ = processIdentifier;
}

void Workspace::setLaunchHandler(std::function<bool(const std::string&)> handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    launchHandler_ = std::move(handler);
}

void Workspace::setFindsOtherInstances(bool finds)
{
    std::lock_guard<std::mutex> lock(mutex_);
    findsOtherInstances_ = finds;
}

void Workspace::reset()
{
    std::vector<RunningApplication> added;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        added.swap(added_);
        frontmost_.reset();
        openedURLs_.clear();
        launchAttempts_.clear();
        launchHandler_ = nullptr;
        findsOtherInstances_ = true;
    }
    for (const RunningApplication& application : added) {
        ProcessTable::shared().removeProcess(application.processIdentifier);
    }
}

}  // namespace mk
