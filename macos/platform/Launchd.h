// launchd as this machine can offer it: a model of the per-user domain that "launchctl load" fills.
// Loading reads the agent's property list and records its job; nothing is started.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/KMBSingleton.h"
#include "macos/platform/CommandRunner.h"

namespace mk {

class Launchd {
public:
    struct Job {
        std::string label;
        std::string plistPath;
        // Loaded with -w: the job's disabled key is cleared for good.
        bool enabledPersistently = false;
    };

    static Launchd& shared();

    // launchctl's command line after the tool: "load" ["-w"] path...; the answer launchctl gives.
    CommandResult launchctl(const std::vector<std::string>& arguments);
    std::vector<Job> loadedJobs() const;
    bool isLoaded(const std::string& label) const;
    void reset();

private:
    friend class KMBSingleton<Launchd>;
    Launchd() = default;

    mutable std::mutex mutex_;
    std::vector<Job> jobs_;
};

}  // namespace mk
