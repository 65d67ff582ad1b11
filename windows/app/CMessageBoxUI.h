// The message box: a text shown for a given time, centred on the monitor under the cursor. It lives on
// its own thread (CreateModelThread); other threads reach it through WithShared.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "windows/ui/UIlib.h"

class CMessageBoxUI : public DuiLib::WindowImplBase {
public:
    CMessageBoxUI();

    // Any thread. Does nothing until the window has its controls.
    void ShowMessage(LPCWSTR text, int displayMs);
    // Any thread: sizes the window to nothing at 0,0, top-most, not activated.
    void ShrinkWindow();
    // Any thread. At exit; the window's thread then leaves its modal loop.
    void CloseBox();

    // Runs fn with the window of the message-box thread while that thread holds one, under the lock
    // the thread takes before deleting it. False, without calling fn, when there is none.
    static bool WithShared(const std::function<void(CMessageBoxUI&)>& fn);

    // Any thread: the window of the message-box thread while that thread holds one. Each queues its
    // work for that thread, where it runs only while the window lives; false when there is no window.
    static bool ShowShared(LPCWSTR text, int displayMs);
    static bool CloseShared();
    static bool PostToShared(std::function<void(CMessageBoxUI&)> fn);
    static bool HasShared();

    // "center" for a text narrower than 351 pixels in font 0, else "left".
    static LPCWSTR AlignForWidth(int width);

    int GetDisplayTime() const { return m_nShowTime; }

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return L"MessageBoxUI.xml"; }
    LPCWSTR GetWindowClassName() const override { return L"CMessageBoxUI"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    friend DWORD WINAPI CreateModelThread(LPVOID);
    static void SetShared(CMessageBoxUI* box);
    void OnHideTimer();

    DuiLib::CLabelUI* m_pLabel = nullptr;
    DuiLib::CControlUI* m_pBackground = nullptr;
    int m_nShowTime = 2000;
    uint64_t m_lastTime = 0;
    // Nothing to hide until a message is shown; then once per message.
    bool m_bHidden = true;
};

// Thread start of the message-box window thread: creates the window on that thread, shares it, runs
// it modally until CloseBox, then deletes it.
DWORD WINAPI CreateModelThread(LPVOID param);
