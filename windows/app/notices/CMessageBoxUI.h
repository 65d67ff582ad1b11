// The message box: a text shown for a given time, centred on the monitor under the cursor. It lives on
// its own thread (CreateModelThread); other threads post to it through the shared link (ShowShared,
// PostToShared) and never touch the object themselves.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "windows/ui/UIlib.h"

class CMessageBoxUI : public DuiLib::WindowImplBase {
public:
    CMessageBoxUI();

    // On the window's thread, or from a thread that knows the object lives (posted then). Does nothing
    // until the window has its controls.
    void ShowMessage(LPCWSTR text, int displayMs);
    // Sizes the window to nothing at 0,0, top-most, not activated. Threads as ShowMessage.
    void ShrinkWindow();
    // At exit; the window's thread then leaves its modal loop. Threads as ShowMessage.
    void CloseBox();

    // Any thread: the window of the message-box thread while that thread holds one. Each queues its
    // work for that thread, where it runs only while the window lives; false when there is no window.
    static bool ShowShared(LPCWSTR text, int displayMs);
    static bool CloseShared();
    static bool PostToShared(std::function<void(CMessageBoxUI&)> fn);
    static bool HasShared();
    // Runs fn on the message-box thread and waits for it: tests only (see CWindowLink).
    static bool InvokeSharedForTest(const std::function<void(CMessageBoxUI&)>& fn);

    // "center" for a text narrower than 351 pixels in font 0, else "left".
    static LPCWSTR AlignForWidth(int width);

    int GetDisplayTime() const { return m_nShowTime; }

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return L"MessageBoxUI.xml"; }
    LPCWSTR GetWindowClassName() const override { return L"CMessageBoxUI"; }
    // Alt+F4, the system menu or another program's close: refused, the window lasts until the program
    // itself destroys it.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    friend DWORD WINAPI CreateModelThread(LPVOID);
    static void SetShared(CMessageBoxUI* box);
    // fn at once on the window's thread, else posted there.
    void OnOwnThread(std::function<void()> fn);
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
