#include "macos/app/services/ToolManager.h"

#include "core/KMBClock.h"
#include "macos/platform/DispatchGroup.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Privacy.h"
#include "macos/platform/Screen.h"
#include "macos/platform/ScreenCapture.h"
#include "macos/platform/SystemVersion.h"
#include "macos/platform/WindowList.h"

uint64_t ToolManager::inputAuthStatus()
{
    // The probe tap is only made to see whether the system allows it; it is never enabled.
    return mk::Privacy::shared().canCreateEventTap(true) ? 0 : kInputMonitoringMissing;
}

void ToolManager::requestInputAuth()
{
    if (mk::SystemVersion::isAtLeast(10, 15)) mk::Privacy::shared().requestListenEventAccess();
}

uint64_t ToolManager::screenAuthStatus()
{
    if (!mk::SystemVersion::isAtLeast(10, 15)) return 0;
    // Without the permission the window server hides other programs' window names.
    for (const mk::WindowInfo& window : mk::WindowList::onScreenWindows()) {
        if (window.name.empty()) return kScreenRecordingMissing;
    }
    return 0;
}

void ToolManager::requestScreenAuth()
{
    const mk::Rect screen = mk::Screen::frameOf(0);
    // The main display's bounds, in the window server's top-left coordinates.
    mk::ScreenCapture::windowListImage(
        mk::Rect(0, 0, screen.width(), screen.height()), mk::ScreenCapture::kListOptionOnScreenOnly, 0,
        mk::ScreenCapture::kImageBestResolution | mk::ScreenCapture::kImageShouldBeOpaque);
}

uint64_t ToolManager::assistAuthStatus()
{
    return mk::Privacy::shared().isProcessTrusted(false) ? 0 : kAccessibilityMissing;
}

void ToolManager::requestAssistAuth() { mk::Privacy::shared().isProcessTrusted(true); }

uint64_t ToolManager::authStatus() { return inputAuthStatus() | screenAuthStatus() | assistAuthStatus(); }

void ToolManager::requestAuthQueueWithAuthStatus(uint64_t status)
{
    if (status & kAccessibilityMissing) {
        requestAssistAuth();
    } else if (status & kScreenRecordingMissing) {
        requestScreenAuth();
    }
}

void ToolManager::dispatchGroupAsync(WaitBlock wait, std::function<void()> completion)
{
    mk::DispatchGroup group;
    group.async(mk::DispatchQueue::concurrent("com.dispatch.rulo"),
                [wait = std::move(wait), completion = std::move(completion)] {
                    // Without a wait block nobody could ever set the flag: nothing to wait for.
                    if (wait) {
                        bool stop = false;
                        do {
                            wait(stop);
                            KMBSleepMs(1000);
                        } while (!stop);
                    }
                    if (completion) completion();
                });
}
