#include "macos/platform/Launchd.h"

#include <algorithm>
#include <optional>

#include "core/KMBSingleton.h"
#include "macos/platform/PropertyList.h"

namespace mk {

Launchd& Launchd::shared() { return KMBSingleton<Launchd>::Shared(); }

CommandResult Launchd::launchctl(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0] != "load") {
        return {1, "launchctl: only load is offered here"};
    }
    bool persistent = false;
    std::vector<std::string> paths;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "-w") {
            persistent = true;
        } else {
            paths.push_back(arguments[i]);
        }
    }
    if (paths.empty()) return {1, "Usage: launchctl load <service-path, service-path2, ...>"};

    CommandResult result{0, ""};
    for (const std::string& path : paths) {
        const std::optional<Value> plist = PropertyList::readFile(path);
        const std::string* label = plist ? plist->get("Label").asString() : nullptr;
        if (!label || label->empty()) {
            result = {1, "Load failed: 5: Input/output error"};
            continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        const bool loaded =
            std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.label == *label; });
        if (loaded) {
            // launchctl says so and answers success.
            result.errorText = path + ": service already loaded";
            continue;
        }
        jobs_.push_back({*label, path, persistent});
    }
    return result;
}

std::vector<Launchd::Job> Launchd::loadedJobs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_;
}

bool Launchd::isLoaded(const std::string& label) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.label == label; });
}

void Launchd::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.clear();
}

}  // namespace mk
