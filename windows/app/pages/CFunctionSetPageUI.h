// The second tab: a column of tab buttons over the sub-pages of the single functions, one shown at a
// time. Owns the sub-pages and hands the main window's notifications to the current one.
#pragma once

#include <memory>

#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/IPageUI.h"

class CFunctionSetPageUI {
public:
    static constexpr int kSubPages = 6;
    enum SubPage { kSpotlight = 0, kLaser = 1, kMagnifier = 2, kAnnotation = 3, kDevice = 4, kAdvanced = 5 };

    CFunctionSetPageUI();
    virtual ~CFunctionSetPageUI();
    CFunctionSetPageUI(const CFunctionSetPageUI&) = delete;
    CFunctionSetPageUI& operator=(const CFunctionSetPageUI&) = delete;

    virtual void Release();
    virtual void Show(bool show);
    virtual void OnClick(DuiLib::TNotifyUI& msg);
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    int GetCurrentPage() const { return m_current; }
    IPageUI* GetSubPage(int index) const;

private:
    void SelectSubPage(int index, bool show);

    CDuilibButton m_tabs[kSubPages];
    CDuilibLabel m_demonstration;
    std::unique_ptr<IPageUI> m_pages[kSubPages];
    int m_current = kSpotlight;
};
