// The blank screen: covers the last display with a colour or a picture, sliding down like a curtain
// and back up, and hides the cursor while shown. The window lives on a thread of its own
// (CreateBlankScreenThread); the key threads show and hide it through the free functions below, which
// only write its flags and rectangles (under the blank screen's lock) and post the rest to its thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "windows/app/util/MonitorUtils.h"
#include "windows/ui/UIlib.h"

// Timers of the window: the cursor (10 ms) and the slide (30 ms).
constexpr UINT_PTR kBlankScreenCursorTimer = 1;
constexpr UINT_PTR kBlankScreenSlideTimer = 2;
// Pixels the cover grows or shrinks per slide tick.
constexpr int kBlankScreenSlideStep = 80;

// The colour of SelectIndex 1..10 (ARGB); false for any other index.
bool GetBlankScreenColor(int index, DWORD* color);

class CBlankScreenUI : public DuiLib::WindowImplBase {
public:
    CBlankScreenUI();

    // Any thread, while the window is known to live (the free functions below hold the blank screen's
    // lock, which keeps it). Shown over the rectangle, sliding down from height 0, in the colour or
    // picture of the connected device's variant.
    void ShowBlankScreen(const MonitorRect& rect);
    // Slides back up; the cursor comes back at once. Threads as ShowBlankScreen.
    void Hide();
    bool IsShown();

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    // The window's thread: the chosen picture of the connected device's variant, scaled to the last
    // display, made ready now, so that a showing only copies it. Nothing for a colour.
    void PreparePicture();

    // Any thread: the window of the blank-screen thread while that thread holds one. fn runs on that
    // thread, only while the window lives; false when there is no window.
    static bool HasShared();
    static bool PostToShared(std::function<void(CBlankScreenUI&)> fn);
    // Runs fn on the blank-screen thread and waits for it: tests only (see CWindowLink).
    static bool InvokeSharedForTest(const std::function<void(CBlankScreenUI&)>& fn);

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return m_skinFile; }
    LPCWSTR GetWindowClassName() const override { return L"CBlankScreenUI"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    friend DWORD WINAPI CreateBlankScreenThread(LPVOID);
    static void SetShared(CBlankScreenUI* window);

    // The window's thread.
    void OnCursorTimer();
    void OnSlideTimer();
    void ApplyBackground(int type, int index, const std::wstring& picture);
    // The background keeps the display's whole size while the window grows over it: the picture is
    // scaled once, and each step of the slide shows more of it.
    void SizeBackground(int width, int height);
    void RestoreCursor();

    DuiLib::CDuiString m_skinFile = L"BlankScreenUI.xml";
    // Guarded by the blank screen's lock.
    bool m_bShown = false;
    MonitorRect m_rcScreen;
    // x, y, width and the current height (the slide position).
    MonitorRect m_rcWindow;
    bool m_bSlideUp = true;
    // The window's thread only.
    DuiLib::CControlUI* m_pBackground = nullptr;
    bool m_bCursorHidden = false;
};

// Thread start of the blank-screen window thread: creates the window there and runs it modally until
// DeleteBlankScreen, then deletes it.
DWORD WINAPI CreateBlankScreenThread(LPVOID param);
// The custom key action: shows the blank screen, or hides a shown one; once per key press.
void ShowBlankScreen();
// Hides a shown blank screen and brings the cursor back (any key on the keyboard, a function key).
void HideBlankScreen();
// Closes the window, which ends its thread. At exit.
void DeleteBlankScreen();
// Makes the chosen picture ready on the blank-screen thread (after the choice changed); any thread.
void PrepareBlankScreenPicture();
