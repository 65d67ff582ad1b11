/*
 * Passes the receiver link's events on to the window threads by posting, so the link's thread does
 * not wait for a window. The text of a message is looked up on the calling thread before it goes
 * to the shared box.
 */
#include "windows/app/program/CMainDeviceNotifier.h"

#include <string>

#include "windows/app/notices/CMessageBoxUI.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"

void CMainDeviceNotifier::PostDeviceConnected()
{
    // Without a registered main window the event is dropped.
    if (HWND main = GetMainWindowHandle()) PostMessageW(main, WM_ON_DEVICE_CONNECTED, 0, 0);
}

bool CMainDeviceNotifier::HasMessageBox() { return CMessageBoxUI::HasShared(); }

void CMainDeviceNotifier::HideMessageBox()
{
    CMessageBoxUI::PostToShared([](CMessageBoxUI& box) { box.ShrinkWindow(); });
}

void CMainDeviceNotifier::ShowMessage(const char* section, const char* key, int displayMs)
{
    const std::wstring text = CLanguageConfig::GetString(section, key);
    CMessageBoxUI::ShowShared(text.c_str(), displayMs);
}
