// Window-style and notification-area helpers.
#pragma once

#include <windows.h>

// Callback message of the tray icon.
constexpr UINT kTrayCallbackMessage = 1124;

// Flips WS_EX_TOOLWINDOW, which drops the window's task-bar button.
void ToggleToolWindowStyle(HWND window);

// The tray icon of the owner window (message, icon and tip; the tip is cut to 127
// characters). One icon per process; UI thread only.
bool TrayIconAdd(HWND owner, const wchar_t* tip, UINT iconId);
bool TrayIconModify(HWND owner, const wchar_t* tip, UINT iconId);
bool TrayIconDelete();
