// The workspace (NSWorkspace): the running applications with their bundle identifiers, the frontmost
// one, opening addresses and launching applications. A model tests fill and inspect; it always holds
// this program itself, and, while the process table lists the machine's processes (the program, not a
// test), the other live processes of this same executable (a second instance of the program), so the
// single-instance check works for real. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/KMBSingleton.h"

namespace mk {

struct RunningApplication {
    int32_t processIdentifier = 0;
    std::string bundleIdentifier;
    std::string localizedName;
    // The .app folder; "" for a process without a bundle.
    std::string bundlePath;
    std::string executablePath;
};

class Workspace {
public:
    static Workspace& shared();

    // In launch order: this program first, then other instances of its executable, then the
    // applications the model was given or launched.
    std::vector<RunningApplication> runningApplications() const;
    // How many running applications carry the identifier.
    size_t countOfApplicationsWithBundleIdentifier(const std::string& bundleIdentifier) const;
    // None until one is set, or after it quit.
    std::optional<RunningApplication> frontmostApplication() const;

    // openURL: false for a text that is no address (no scheme, or blanks in it); else recorded.
    bool openURL(const std::string& url);
    // Whether the text makes an address (NSURL URLWithString: gives one): a scheme, and only the
    // characters an address may hold unescaped.
    static bool isAddress(const std::string& text);
    std::vector<std::string> openedURLs() const;

    // launchApplicationAtURL: succeeds when the path is an application bundle (a folder whose
    // "Contents/Info.plist" gives an identifier), or as the launch handler decides. A success adds
    // the application to the running ones and makes it frontmost. Every attempt is recorded.
    bool launchApplication(const std::string& bundlePath);
    struct LaunchAttempt {
        std::string bundlePath;
        bool succeeded = false;
    };
    std::vector<LaunchAttempt> launchAttempts() const;

    // "CFBundleIdentifier" of the bundle's "Contents/Info.plist"; "" when there is none.
    static std::string bundleIdentifierOfBundle(const std::string& bundlePath);

    // --- The model: what tests (and a port) put in. ---
    // Adds an application; a processIdentifier of 0 gets a made-up one. Returns the identifier.
    int32_t addRunningApplication(RunningApplication application);
    void removeRunningApplication(int32_t processIdentifier);
    void setFrontmostApplication(int32_t processIdentifier);
    // Replaces the built-in launch rule: the handler answers whether the launch succeeds.
    void setLaunchHandler(std::function<bool(const std::string& bundlePath)> handler);
    // Whether other live instances of this executable are looked for (on by default).
    void setFindsOtherInstances(bool finds);
    // Back to the start: only this program, nothing opened or launched, default rules.
    void reset();

private:
    friend class KMBSingleton<Workspace>;
    Workspace();
    RunningApplication self() const;

    mutable std::mutex mutex_;
    std::vector<RunningApplication> added_;
    std::optional<int32_t> frontmost_;
    std::vector<std::string> openedURLs_;
    std::vector<LaunchAttempt> launchAttempts_;
    std::function<bool(const std::string&)> launchHandler_;
    bool findsOtherInstances_ = true;
};

}  // namespace mk
