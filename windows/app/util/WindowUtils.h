// Window-style and notification-area helpers, and the end of a window object on its own thread.
#pragma once

#include <windows.h>

#include "windows/ui/CPaintManagerUI.h"

// Callback message of the tray icon.
constexpr UINT kTrayCallbackMessage = 1124;

// Flips WS_EX_TOOLWINDOW, which drops the window's task-bar button.
void ToggleToolWindowStyle(HWND window);

// The tray icon of the owner window (message, icon and tip; the tip is cut to 127
// characters). One icon per process; UI thread only.
bool TrayIconAdd(HWND owner, const wchar_t* tip, UINT iconId);
bool TrayIconModify(HWND owner, const wchar_t* tip, UINT iconId);
bool TrayIconDelete();
// Shutdown's delete: the icon goes for good, and an add or modify after it (a message still queued)
// is refused.
bool TrayIconDeleteForGood();
// Tests only: the icon may be added again.
void TrayIconAllowAgainForTest();

// Deletes the window object on the window's thread: posted there from any other thread, at once on
// that thread or when the window is gone already (nothing can run there any more).
template <typename Window>
void DeleteOnWindowThread(const DuiLib::CWindowLink& link, Window* window)
{
    if (!window) return;
    if (!link.IsWindowThread() && link.Post([window] { delete window; })) return;
    delete window;
}
