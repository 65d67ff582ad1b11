#include "windows/app/pages/CHelpPageUI.h"

#include <iterator>

#include "windows/app/notices/CPresenterHelp.h"
#include "windows/app/pages/CDuilibBinder.h"
#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/ImageUtils.h"

namespace {

struct HelpText {
    const wchar_t* control;
    const char* key;
    // A second line after a line break.
    const char* secondKey;
};

constexpr HelpText kHelpTexts[15] = {
    {L"Help_Up_Title", "help_for_presenter_up_title", nullptr},
    {L"Help_Up_subTitle", "help_for_presenter_up_sub_title", nullptr},
    {L"Help_Switch_Title", "help_for_presenter_switch_title", nullptr},
    {L"Help_Switch_subTitle1", "help_for_presenter_switch_sub_title1",
     "help_for_presenter_switch_sub_title2"},
    {L"Help_Down_Title", "help_for_presenter_down_title", nullptr},
    {L"Help_Down_subTitle", "help_for_presenter_down_sub_title", nullptr},
    {L"Help_Do_Title", "help_for_presenter_do_title", nullptr},
    {L"Help_Do_subTitle", "help_for_presenter_do_sub_title", nullptr},
    {L"Help_Function_Title", "help_for_presenter_function_title", nullptr},
    {L"Help_Function_subTitle", "help_for_presenter_function_sub_title", nullptr},
    {L"Help_Pair_Title", "help_for_presenter_pair", nullptr},
    {L"Help_Do_Up_Title", "help_for_presenter_do_up", nullptr},
    {L"Help_Do_Down_Title", "help_for_presenter_do_down", nullptr},
    {L"Help_USB_Title", "help_for_presenter_usb_receiver", nullptr},
    {L"Help_Type-C_Title", "help_for_presenter_typec_receiver", nullptr},
};

void ClearHelpState()
{
    if (CPresenterHelp* help = CPresenterHelp::GetInstance()) help->Clear();
}

void ShowHelpControl(DuiLib::CControlUI* control, bool visible)
{
    if (control) control->SetVisible(visible);
}

}  // namespace

std::wstring CHelpPageUI::SegmentImage(int segment)
{
    // The picture lies under "ImgRes" in the program folder, the parent of the resource folder; the
    // current folder may have moved since start (a file dialog moves it), so the name is made whole.
    std::wstring resources = DuiLib::CPaintManagerUI::GetResourceFolder();
    if (!resources.empty() && resources.back() == L'\\') resources.pop_back();
    const size_t slash = resources.find_last_of(L"\\/");
    const std::wstring program =
        slash == std::wstring::npos ? std::wstring() : resources.substr(0, slash + 1);
    const wchar_t* file = segment == kPresenterHelp ? L"help_segment_right.png" : L"help_segment_left.png";
    return ImageFileAttribute(program + L"ImgRes\\help\\" + file);
}

DuiLib::CControlUI* CHelpPageUI::Find(const wchar_t* name)
{
    DuiLib::CPaintManagerUI* pm = GetMainPaintManager();
    return pm ? pm->FindControl(name) : nullptr;
}

void CHelpPageUI::FindControls()
{
    if (GetMainPaintManager() == nullptr) return;
    // Kept once found; a control the skin lacks is looked for again and skipped meanwhile.
    if (!m_pContainer) m_pContainer = Find(L"Help_Container");
    if (!m_pPresenter) m_pPresenter = Find(L"Help_Container_Presenter");
    if (!m_pImage) m_pImage = Find(L"Help_Image");
    if (!m_pSegmentButton) m_pSegmentButton = Find(L"Help_Segment_Button");
    for (size_t i = 0; i < std::size(kHelpTexts); ++i)
        if (!m_pTexts[i]) m_pTexts[i] = Find(kHelpTexts[i].control);
}

void CHelpPageUI::Show(bool show)
{
    CPresenterConfig::GetInstance()->SetHelpPageShown(show);
    if (show) FindControls();
    ShowHelpControl(m_pContainer, show);
    ShowHelpControl(m_pImage, show);
    ClearHelpState();
    if (!show) return;
    // The skin names it from the current folder, which need not be the program folder any more.
    if (m_pSegmentButton) m_pSegmentButton->SetAttribute(L"normalimage", SegmentImage(m_segment).c_str());
    SwitchVersion();
    for (size_t i = 0; i < std::size(kHelpTexts); ++i) {
        if (!m_pTexts[i]) continue;
        std::wstring text = CLanguageConfig::GetString("help", kHelpTexts[i].key);
        if (kHelpTexts[i].secondKey)
            text += L"\n" + CLanguageConfig::GetString("help", kHelpTexts[i].secondKey);
        m_pTexts[i]->SetText(text.c_str());
    }
}

void CHelpPageUI::SwitchVersion()
{
    if (CPresenterConfig::GetInstance()->GetCurrentPage() != kPageIndex) return;
    ClearHelpState();
    if (m_segment == kHelpPicture) {
        ShowHelpControl(m_pPresenter, false);
        if (m_pImage) {
            m_pImage->SetVisible(true);
            m_pImage->SetBkImage(CLanguageConfig::GetString("help", "help_image").c_str());
        }
    } else {
        ShowHelpControl(m_pPresenter, true);
        ShowHelpControl(m_pImage, false);
    }
}

void CHelpPageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    if (msg.sType != L"click" || msg.pSender == nullptr) return;
    if (msg.pSender->GetName() == L"Help_Segment_Button")
        SwitchSegment(m_segment == kPresenterHelp ? kHelpPicture : kPresenterHelp);
}

void CHelpPageUI::SwitchSegment(int segment)
{
    if (segment == m_segment) return;
    m_segment = segment;
    if (m_pSegmentButton) m_pSegmentButton->SetAttribute(L"normalimage", SegmentImage(segment).c_str());
    SwitchVersion();
}

void CHelpPageUI::ReloadSettings()
{
    if (CPresenterHelp* help = CPresenterHelp::GetInstance()) {
        help->Clear();
        help->SetFlag(true);
    }
}
