/*
 * Models three privacy permissions as flags behind one mutex, with a log of the prompts that
 * asking for them would have shown. Preflight calls and capability checks only read a flag, while
 * requests go through requestLocked, which also logs a prompt if the flag is off. No request
 * changes a flag; only setGranted and reset do. Screen names, capture prompts and listen-only taps
 * also depend on the system version.
 */
#include "macos/platform/Privacy.h"

#include "core/KMBSingleton.h"
#include "macos/platform/SystemVersion.h"

namespace mk {

Privacy& Privacy::shared() { return KMBSingleton<Privacy>::Shared(); }

bool Privacy::isProcessTrusted(bool prompt)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the prompting form can add to the log; without prompt the flag is just read.
    if (prompt) return requestLocked(Permission::Accessibility);
    return accessibility_;
}

bool Privacy::preflightListenEventAccess() const { return isGranted(Permission::InputMonitoring); }

bool Privacy::requestListenEventAccess()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requestLocked(Permission::InputMonitoring);
}

bool Privacy::preflightScreenCaptureAccess() const { return isGranted(Permission::ScreenRecording); }

bool Privacy::requestScreenCaptureAccess()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requestLocked(Permission::ScreenRecording);
}

void Privacy::noteScreenCapture()
{
    // Before 10.15 any program could capture the screen.
    if (!SystemVersion::isAtLeast(10, 15)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    requestLocked(Permission::ScreenRecording);
}

bool Privacy::canReadForeignWindowNames() const
{
    // isGranted takes the mutex itself, so this must not be called with mutex_ held.
    return !SystemVersion::isAtLeast(10, 15) || isGranted(Permission::ScreenRecording);
}

bool Privacy::canCreateEventTap(bool listenOnly) const
{
    // The two permissions do not stand in for each other: on 10.15 with accessibility alone, an
    // active tap is allowed and a listen-only one is not.
    if (listenOnly) {
        return !SystemVersion::isAtLeast(10, 15) || isGranted(Permission::InputMonitoring);
    }
    return isGranted(Permission::Accessibility);
}

bool Privacy::isGranted(Permission permission) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    switch (permission) {
        case Permission::Accessibility:
            return accessibility_;
        case Permission::InputMonitoring:
            return inputMonitoring_;
        case Permission::ScreenRecording:
            return screenRecording_;
    }
    return false;
}

void Privacy::setGranted(Permission permission, bool granted)
{
    std::lock_guard<std::mutex> lock(mutex_);
    switch (permission) {
        case Permission::Accessibility:
            accessibility_ = granted;
            break;
        case Permission::InputMonitoring:
            inputMonitoring_ = granted;
            break;
        case Permission::ScreenRecording:
            screenRecording_ = granted;
            break;
    }
}

std::vector<Privacy::Permission> Privacy::prompts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return prompts_;
}

void Privacy::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    accessibility_ = inputMonitoring_ = screenRecording_ = true;
    prompts_.clear();
}

// The caller must hold mutex_. The flags are read directly because isGranted would lock the same
// non-recursive mutex again.
bool Privacy::requestLocked(Permission permission)
{
    bool granted = false;
    switch (permission) {
        case Permission::Accessibility:
            granted = accessibility_;
            break;
        case Permission::InputMonitoring:
            granted = inputMonitoring_;
            break;
        case Permission::ScreenRecording:
            granted = screenRecording_;
            break;
    }
    // Each refused request adds an entry, with no merging of repeats: two screen-capture requests
    // while the permission is missing leave two prompts.
    if (!granted) prompts_.push_back(permission);
    return granted;
}

}  // namespace mk
