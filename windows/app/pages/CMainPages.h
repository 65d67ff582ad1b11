// The main window's five top pages, by tab index: 0 function selection, 1 function settings (a host of
// sub-pages), 2 timer, 3 about, 4 help. Owned by the main page; main window's thread only.
#pragma once

#include <memory>

#include "windows/app/pages/CFunctionSelectPageUI.h"
#include "windows/app/pages/CFunctionSetPageUI.h"
#include "windows/app/pages/CTimerPageUI.h"
#include "windows/app/pages/IPageUI.h"

class CMainPages {
public:
    static constexpr int kPageCount = 5;
    static constexpr int kFunctionSelect = 0;
    static constexpr int kFunctionSet = 1;
    static constexpr int kTimer = 2;
    static constexpr int kAbout = 3;
    static constexpr int kHelp = 4;

    // The binders look their controls up in pm from now on.
    explicit CMainPages(DuiLib::CPaintManagerUI* pm);
    ~CMainPages();
    CMainPages(const CMainPages&) = delete;
    CMainPages& operator=(const CMainPages&) = delete;

    void Release();
    // Ends the timer page (and its countdown) ahead of the rest: shutdown calls it before the device
    // link stops, so the countdown never sends to a link that is gone.
    void ReleaseTimer();
    // Pages not built yet do nothing.
    void Show(int page, bool show);
    void OnClick(int page, DuiLib::TNotifyUI& msg);
    LRESULT HandleCustomMessage(int page, UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // Message 2033: the timer and help pages read their settings again.
    void ReloadSettings();
    // The function settings' current sub-page (0 spotlight, 2 magnifier...).
    int GetFunctionSetSubPage() const;

    CFunctionSelectPageUI* GetFunctionSelectPage() const { return m_functionSelect.get(); }
    CFunctionSetPageUI* GetFunctionSetPage() const { return m_functionSet.get(); }
    CTimerPageUI* GetTimerPage() const { return static_cast<CTimerPageUI*>(m_others[kTimer].get()); }

private:
    IPageUI* Page(int page) const;

    std::unique_ptr<CFunctionSelectPageUI> m_functionSelect;
    std::unique_ptr<CFunctionSetPageUI> m_functionSet;
    // Timer, about and help come with their pages.
    std::unique_ptr<IPageUI> m_others[kPageCount];
};
