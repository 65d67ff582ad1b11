#include "windows/app/pages/CFunctionSetPageUI.h"

#include <string>

#include "windows/app/pages/CAdvancedFeaturesUI.h"
#include "windows/app/pages/CDigitalLaserPageUI.h"
#include "windows/app/pages/CPostilPageUI.h"
#include "windows/app/pages/CSearchlightPageUI.h"
#include "windows/app/pages/CSettingPageUI.h"
#include "windows/app/pages/CZoomPageUI.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"

namespace {

constexpr const wchar_t* kTabNames[CFunctionSetPageUI::kSubPages] = {
    L"FunSet_Searchlight_Bnt", L"FunSet_DigitalLaser_Bnt", L"FunSet_Zoom_Bnt",
    L"FunSet_Postil_Bnt",      L"FunSet_Set_Bnt",          L"FunSet_Advanced_Features_Bnt"};
constexpr const char* kTabTexts[CFunctionSetPageUI::kSubPages] = {
    "function_searchlight", "function_laser",   "function_magnify",
    "function_postil",      "function_setting", "function_advanced_feaures"};

}  // namespace

CFunctionSetPageUI::CFunctionSetPageUI()
{
    m_pages[kMagnifier] = std::make_unique<CZoomPageUI>();
    m_pages[kAnnotation] = std::make_unique<CPostilPageUI>();
    m_pages[kDevice] = std::make_unique<CSettingPageUI>();
    m_pages[kLaser] = std::make_unique<CDigitalLaserPageUI>();
    m_pages[kSpotlight] = std::make_unique<CSearchlightPageUI>();
    m_pages[kAdvanced] = std::make_unique<CAdvancedFeaturesUI>();
}

CFunctionSetPageUI::~CFunctionSetPageUI() { Release(); }

void CFunctionSetPageUI::Release()
{
    for (int index : {kMagnifier, kAnnotation, kDevice, kLaser, kSpotlight, kAdvanced})
        m_pages[index].reset();
}

IPageUI* CFunctionSetPageUI::GetSubPage(int index) const
{
    return index >= 0 && index < kSubPages ? m_pages[index].get() : nullptr;
}

void CFunctionSetPageUI::Show(bool show)
{
    m_tabs[kSpotlight].Init(kTabNames[kSpotlight], "funset", "fun_set_FunSet_Searchlight_Bnt", show);
    m_tabs[kLaser].Init(kTabNames[kLaser], "funset", "fun_set_FunSet_DigitalLaser_Bnt", show);
    m_tabs[kMagnifier].Init(kTabNames[kMagnifier], "funset", "fun_set_FunSet_Zoom_Bnt", show);
    m_tabs[kAnnotation].Init(kTabNames[kAnnotation], "funset", "fun_set_FunSet_Postil_Bnt", show);
    m_tabs[kAdvanced].Init(kTabNames[kAdvanced], "funset", "fun_set_Advanced_Features_Bnt", false, true);
    m_tabs[kDevice].Init(kTabNames[kDevice], "funset", "fun_set_FunSet_Set_Bnt_Pelmaruk", show, true);
    m_demonstration.Init(L"FunSet_demonstration", "funset", "fun_set_FunSet_demonstration", show);
    if (show) {
        CPresenterConfig::GetInstance()->SetCurrentPage(1);
        for (int i = 0; i < kSubPages; ++i) m_tabs[i].SetText("funsel", kTabTexts[i]);
    }
    SelectSubPage(m_current, show);
}

void CFunctionSetPageUI::SelectSubPage(int index, bool show)
{
    m_current = index;
    for (auto& page : m_pages)
        if (page) page->Show(false);
    for (auto& tab : m_tabs) tab.SetNormalImage(L"file='button\\FunctionSet\\Normal.png'");
    if (index >= 0 && index < kSubPages) {
        if (m_pages[index]) m_pages[index]->Show(show);
        m_tabs[index].SetNormalImage(L"file='button\\FunctionSet\\NormalSelect.png'");
    }
    PostMessageW(GetMainWindowHandle(), WM_ON_UPDATE_FLOATING_LAYER, 0, 0);
}

void CFunctionSetPageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    if (msg.sType == L"click" && msg.pSender != nullptr) {
        const DuiLib::CDuiString name = msg.pSender->GetName();
        for (int i = 0; i < kSubPages; ++i) {
            if (name == kTabNames[i]) {
                SelectSubPage(i, true);
                break;
            }
        }
    }
    if (m_pages[m_current]) m_pages[m_current]->OnClick(msg);
}

LRESULT CFunctionSetPageUI::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if (m_pages[m_current]) m_pages[m_current]->HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    return 0;
}
