/*
 * Flips a window's tool-window style and drives the notification-area icon through one static
 * record. Add and modify rebuild that record before handing it to the shell; delete reuses what
 * the last of them left, because the owner window and the id in it identify the icon.
 */
#include "windows/app/util/WindowUtils.h"

#include <shellapi.h>

#include <cwchar>

namespace {

// UI thread only, as the icon itself.
NOTIFYICONDATAW g_trayIcon{};
bool g_trayGone = false;

void FillTrayIcon(HWND owner, const wchar_t* tip, UINT iconId)
{
    g_trayIcon = NOTIFYICONDATAW{};
    g_trayIcon.cbSize = sizeof(NOTIFYICONDATAW);
    g_trayIcon.hWnd = owner;
    g_trayIcon.uID = 0;
    g_trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    g_trayIcon.uCallbackMessage = kTrayCallbackMessage;
    g_trayIcon.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId));
    // wcsncpy writes no terminator when the tip fills all 127 characters, so the last slot is set
    // separately.
    if (tip) wcsncpy(g_trayIcon.szTip, tip, 127);
    g_trayIcon.szTip[127] = L'\0';
}

}  // namespace

void ToggleToolWindowStyle(HWND window)
{
    LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    // XOR changes this one bit and keeps the others; a second call restores the style.
    SetWindowLongPtrW(window, GWL_EXSTYLE, style ^ WS_EX_TOOLWINDOW);
}

bool TrayIconAdd(HWND owner, const wchar_t* tip, UINT iconId)
{
    if (g_trayGone) return false;
    FillTrayIcon(owner, tip, iconId);
    return Shell_NotifyIconW(NIM_ADD, &g_trayIcon) != FALSE;
}

bool TrayIconModify(HWND owner, const wchar_t* tip, UINT iconId)
{
    if (g_trayGone) return false;
    FillTrayIcon(owner, tip, iconId);
    return Shell_NotifyIconW(NIM_MODIFY, &g_trayIcon) != FALSE;
}

bool TrayIconDelete() { return Shell_NotifyIconW(NIM_DELETE, &g_trayIcon) != FALSE; }

bool TrayIconDeleteForGood()
{
    // Stays raised even when the shell refuses the delete.
    g_trayGone = true;
    return TrayIconDelete();
}

void TrayIconAllowAgainForTest() { g_trayGone = false; }
