// The software-update framework's shared updater (Sparkle's SUUpdater): asked to check, it would do
// the checking, the dialogues and the installation itself. Headless there is nothing to ask, so a
// check is only counted and handed to whoever stands in for the framework. Main thread only.
#pragma once

#include <functional>

#include "core/KMBSingleton.h"

namespace mk {

class SoftwareUpdater {
public:
    static SoftwareUpdater& sharedUpdater();

    // checkForUpdates: with no sender.
    void checkForUpdates();
    int checksRequested() const { return checks_; }
    // What runs on each check in place of the framework; none: nothing.
    void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }

private:
    friend class KMBSingleton<SoftwareUpdater>;
    SoftwareUpdater() = default;

    int checks_ = 0;
    std::function<void()> handler_;
};

}  // namespace mk
