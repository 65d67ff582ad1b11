// The system's privacy permissions of this program (accessibility trust, input monitoring, screen
// recording) and the prompts the system showed for them. Headless nothing withholds anything, so every
// permission starts granted; a test takes some away and grants them again as a user would. The calls
// follow the system's own: asking with a prompt shows it only while the permission is missing.
// Thread-safe.
#pragma once

#include <mutex>
#include <vector>

#include "core/KMBSingleton.h"

namespace mk {

class Privacy {
public:
    enum class Permission { Accessibility, InputMonitoring, ScreenRecording };

    static Privacy& shared();

    // AXIsProcessTrustedWithOptions: with prompt set, a missing trust shows the system's prompt.
    bool isProcessTrusted(bool prompt);
    // CGPreflightListenEventAccess and CGRequestListenEventAccess (the latter prompts when missing).
    bool preflightListenEventAccess() const;
    bool requestListenEventAccess();
    // CGPreflightScreenCaptureAccess and CGRequestScreenCaptureAccess (the latter prompts when missing).
    bool preflightScreenCaptureAccess() const;
    bool requestScreenCaptureAccess();
    // A capture of the screen (ScreenCapture) tells the system, which shows its screen-recording
    // prompt when the permission is missing (macOS 10.15 and later).
    void noteScreenCapture();
    // Whether other applications' window names can be read: always before 10.15, else with screen
    // recording.
    bool canReadForeignWindowNames() const;
    // Whether the window server lets this program create an event tap: a listen-only tap needs input
    // monitoring (from macOS 10.15 on), an active tap accessibility trust.
    bool canCreateEventTap(bool listenOnly) const;

    // --- The model. ---
    bool isGranted(Permission permission) const;
    void setGranted(Permission permission, bool granted);
    // The prompts the system showed, oldest first.
    std::vector<Permission> prompts() const;
    // Everything granted, no prompts.
    void reset();

private:
    friend class KMBSingleton<Privacy>;
    Privacy() = default;
    bool requestLocked(Permission permission);

    mutable std::mutex mutex_;
    bool accessibility_ = true;
    bool inputMonitoring_ = true;
    bool screenRecording_ = true;
    std::vector<Permission> prompts_;
};

}  // namespace mk
