#include "windows/app/pages/CMainPages.h"

#include "windows/app/pages/CAboutPageUI.h"
#include "windows/app/pages/CDuilibBinder.h"
#include "windows/app/pages/CHelpPageUI.h"

CMainPages::CMainPages(DuiLib::CPaintManagerUI* pm)
{
    SetMainPaintManager(pm);
    m_functionSelect = std::make_unique<CFunctionSelectPageUI>();
    m_functionSet = std::make_unique<CFunctionSetPageUI>();
    m_others[kTimer] = std::make_unique<CTimerPageUI>();
    m_others[kAbout] = std::make_unique<CAboutPageUI>();
    m_others[kHelp] = std::make_unique<CHelpPageUI>();
}

CMainPages::~CMainPages()
{
    Release();
    SetMainPaintManager(nullptr);
}

void CMainPages::Release()
{
    if (m_functionSet) m_functionSet->Release();
    // The about page's update check ends before its page goes.
    for (auto& page : m_others)
        if (page) page->Release();
    m_functionSelect.reset();
    m_functionSet.reset();
    for (auto& page : m_others) page.reset();
}

void CMainPages::ReleaseTimer() { m_others[kTimer].reset(); }

IPageUI* CMainPages::Page(int page) const
{
    if (page == kFunctionSelect) return m_functionSelect.get();
    return page >= 0 && page < kPageCount ? m_others[page].get() : nullptr;
}

void CMainPages::Show(int page, bool show)
{
    if (page == kFunctionSet) {
        if (m_functionSet) m_functionSet->Show(show);
    } else if (IPageUI* p = Page(page)) {
        p->Show(show);
    }
}

void CMainPages::OnClick(int page, DuiLib::TNotifyUI& msg)
{
    if (page == kFunctionSet) {
        if (m_functionSet) m_functionSet->OnClick(msg);
    } else if (IPageUI* p = Page(page)) {
        p->OnClick(msg);
    }
}

LRESULT CMainPages::HandleCustomMessage(int page, UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if (page == kFunctionSet)
        return m_functionSet ? m_functionSet->HandleCustomMessage(uMsg, wParam, lParam, bHandled) : 0;
    IPageUI* p = Page(page);
    return p ? p->HandleCustomMessage(uMsg, wParam, lParam, bHandled) : 0;
}

void CMainPages::ReloadSettings()
{
    for (int page : {kTimer, kHelp})
        if (IPageUI* p = Page(page)) p->ReloadSettings();
}

int CMainPages::GetFunctionSetSubPage() const { return m_functionSet ? m_functionSet->GetCurrentPage() : 0; }
