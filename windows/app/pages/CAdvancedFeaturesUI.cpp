#include "windows/app/pages/CAdvancedFeaturesUI.h"

#include <string>
#include <utility>

#include "windows/app/functions/KeyNames.h"
#include "windows/app/functions/KeyboardHook.h"
#include "windows/app/pages/CBlankScreenSetting.h"
#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/MainWindow.h"

namespace {

constexpr const char* kAdvancedStyle = "funset_advanced_features_style";
constexpr const wchar_t kRowPrefix[] = L"FunSet_Advanced_Features_Fun";
constexpr const wchar_t kPresenterSegment[] = L"FunSet_Advanced_Segment_Presenter";
constexpr const wchar_t kMouseSegment[] = L"FunSet_Advanced_Segment_Mouse";
constexpr const wchar_t kBlankScreenSetting[] = L"FunSet_Advanced_Features_Fun2_Setting";
constexpr const wchar_t kWebPage[] = L"FunSet_Advanced_Features_Web_Page";
constexpr const wchar_t kKeyCapture[] = L"FunSet_Advanced_Features_Custom_Button";

constexpr DWORD kSegmentChosen = 0xFF00ABFA;
constexpr DWORD kSegmentOther = 0xFFFFFFFF;
constexpr DWORD kRowTextColor = 0xFFFFFFFF;
// Without alpha: the library draws no background, so the skin's field shows through.
constexpr DWORD kEditBkColor = 0x3539EF;

// Action of row n (index n - 1) per variant.
constexpr int kPresenterActions[CAdvancedFeaturesUI::kRows] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int kMouseActions[CAdvancedFeaturesUI::kRows] = {0, 1, 11, 12, 13, 5, 6, 7, 8, 9, 10};
// Texts of rows 3 to 5, which differ by variant.
constexpr const char* kPresenterTexts35[3] = {"fun_set_advanced_features_fun3", "fun_set_advanced_features_fun4",
                                              "fun_set_advanced_features_fun5"};
constexpr const char* kMouseTexts35[3] = {"fun_set_advanced_features_ppt_full_screen",
                                          "fun_set_advanced_features_sound_off",
                                          "fun_set_advanced_features_video_play_pause"};

std::wstring AdvancedRowName(int row, const wchar_t* suffix) { return kRowPrefix + std::to_wstring(row) + suffix; }

// The style key: the section, "_", the control name without "FunSet_Advanced_Features_".
std::string AdvancedKey(const std::wstring& control)
{
    const std::wstring prefix = L"FunSet_Advanced_Features_";
    const std::wstring rest = control.compare(0, prefix.size(), prefix) == 0 ? control.substr(prefix.size()) : control;
    return StyleKey(kAdvancedStyle, rest);
}

std::string RowTextKey(int row) { return "fun_set_advanced_features_fun" + std::to_string(row); }

// The row that carries an action: 11, 12 and 13 sit on rows 3, 4 and 5 (index 2 to 4).
int RowOfAction(int action)
{
    if (action >= 0 && action <= 10) return action;
    if (action >= 11 && action <= 13) return action - 9;
    return -1;
}

}  // namespace

CAdvancedFeaturesUI::CAdvancedFeaturesUI() { CPresenterConfig::GetInstance()->SetCustomKeyVariant(0); }

CAdvancedFeaturesUI::~CAdvancedFeaturesUI() { EndKeyCapture(); }

void CAdvancedFeaturesUI::EndKeyCapture()
{
    CPresenterConfig::GetInstance()->SetKeyCapturing(false);
    SetCustomKeyCaptureLabel(nullptr);
}

void CAdvancedFeaturesUI::Show(bool show)
{
    m_segmentPresenter.Init(kPresenterSegment, kAdvancedStyle, StyleKey(kAdvancedStyle, L"segment_presenter").c_str(),
                            show);
    m_segmentMouse.Init(kMouseSegment, kAdvancedStyle, StyleKey(kAdvancedStyle, L"segment_mouse").c_str(), show);
    m_titleBk.Init(L"FunSet_Advanced_Features_Title_bk", kAdvancedStyle,
                   AdvancedKey(L"FunSet_Advanced_Features_Title_bk").c_str(), show);
    m_title1.Init(L"FunSet_Advanced_Features_Title1", kAdvancedStyle,
                  AdvancedKey(L"FunSet_Advanced_Features_Title1").c_str(), show);
    m_title2.Init(L"FunSet_Advanced_Features_Title2", kAdvancedStyle,
                  AdvancedKey(L"FunSet_Advanced_Features_Title2").c_str(), show);
    m_title3.Init(L"FunSet_Advanced_Features_Title3", kAdvancedStyle,
                  AdvancedKey(L"FunSet_Advanced_Features_Title3").c_str(), show);
    for (int i = 0; i < kRows; ++i) {
        const std::wstring line = AdvancedRowName(i + 1, L"_Line");
        const std::wstring text = AdvancedRowName(i + 1, L"");
        const std::wstring radio = AdvancedRowName(i + 1, L"_Radio");
        m_lines[i].Init(line.c_str(), kAdvancedStyle, AdvancedKey(line).c_str(), show);
        m_texts[i].Init(text.c_str(), kAdvancedStyle, AdvancedKey(text).c_str(), show);
        m_radios[i].Init(radio.c_str(), kAdvancedStyle, AdvancedKey(radio).c_str(), show);
    }
    m_blankScreenSetting.Init(kBlankScreenSetting, kAdvancedStyle, "funSet_advanced_features_fun2_Setting", show);
    m_webPage.Init(kWebPage, kAdvancedStyle, AdvancedKey(kWebPage).c_str(), show);
    m_keyCapture.Init(kKeyCapture, kAdvancedStyle, AdvancedKey(kKeyCapture).c_str(), show);

    // A hidden page takes no keys: capture would otherwise go on (and the hook log every key) until a
    // killfocus that a page switch does not always bring.
    if (show)
        SetCustomKeyCaptureLabel(m_keyCapture.GetControl());
    else
        EndKeyCapture();
    m_shown = show;
    if (show) SwitchVersion();
}

void CAdvancedFeaturesUI::SwitchVersion()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    for (int row : {1, 2, 6, 7, 8, 9, 10, 11}) m_texts[row - 1].SetText("funset", RowTextKey(row).c_str());

    const std::wstring webTip = CLanguageConfig::GetString("funset", "fun_set_advanced_features_fun9_TipValue");
    m_webPage.SetTipValue(webTip);
    m_keyCapture.SetTipValue(CLanguageConfig::GetString("funset", "fun_set_advanced_features_fun10_TipValue"));
    m_keyCapture.SetReadOnly(true);
    ShowKeyCombination();

    m_selected = config->GetCustomKey(m_variant);
    MarkSelected();

    m_segmentPresenter.SetText("funsel", "app_name");
    m_segmentMouse.SetText("funsel", "app_name_mouse");
    const bool mouse = m_variant != 0;
    m_segmentPresenter.SetTextColor(mouse ? kSegmentOther : kSegmentChosen);
    m_segmentMouse.SetTextColor(mouse ? kSegmentChosen : kSegmentOther);
    const std::wstring url = config->GetWebUrl(m_variant);
    if (mouse) {
        m_title1.SetText("funset", "fun_set_advanced_features_title1_mouse", true);
        m_title1.SetPos(260, 182, 460, 202);
        if (m_shown) m_title2.SetVisible(false);
        m_title3.SetTextDirect(L"");
        for (int i = 0; i < 3; ++i) m_texts[2 + i].SetText("funset", kMouseTexts35[i], true);
    } else {
        m_title1.SetText("funset", "fun_set_advanced_features_title1", true);
        m_title3.SetText("funset", "fun_set_advanced_features_title3", true);
        for (int i = 0; i < 3; ++i) m_texts[2 + i].SetText("funset", kPresenterTexts35[i], true);
        if (m_shown) m_title2.SetVisible(true);
        m_texts[4].SetTextColor(kRowTextColor);
        m_radios[4].SetEnabled(true);
    }
    m_webPage.SetTextDirect(url);
    SetWebToolTip(url);
}

void CAdvancedFeaturesUI::SetWebToolTip(const std::wstring& url)
{
    m_webPage.SetToolTip(url.empty() ? CLanguageConfig::GetString("funset", "fun_set_advanced_features_fun9_TipValue")
                                     : url);
}

void CAdvancedFeaturesUI::ReloadSettings() { m_selected = 1; }

void CAdvancedFeaturesUI::OnClick(DuiLib::TNotifyUI& msg)
{
    if (msg.pSender == nullptr) return;
    const DuiLib::CDuiString name = msg.pSender->GetName();
    if (msg.sType == L"click")
        OnButton(name);
    else if (msg.sType == L"setfocus")
        OnFocus(name);
    else if (msg.sType == L"killfocus")
        OnLeave(name);
}

void CAdvancedFeaturesUI::OnButton(const DuiLib::CDuiString& name)
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    if (name == kBlankScreenSetting) {
        RunBlankScreenSetting(GetMainWindowHandle(), m_variant);
        return;
    }
    if (name == kPresenterSegment || name == kMouseSegment) {
        m_variant = name == kMouseSegment ? 1 : 0;
        config->SetCustomKeyVariant(m_variant);
        SwitchVersion();
        return;
    }
    for (int i = 0; i < kRows; ++i) {
        if (name == AdvancedRowName(i + 1, L"_Radio").c_str()) {
            m_selected = m_variant ? kMouseActions[i] : kPresenterActions[i];
            break;
        }
    }
    if (m_selected != -1) StoreSelected();
}

void CAdvancedFeaturesUI::OnFocus(const DuiLib::CDuiString& name)
{
    if (name == kWebPage) {
        m_selected = kWebAction;
    } else if (name == kKeyCapture) {
        m_selected = kKeyAction;
        CPresenterConfig::GetInstance()->SetKeyCapturing(true);
    } else {
        return;
    }
    StoreSelected();
}

void CAdvancedFeaturesUI::OnLeave(const DuiLib::CDuiString& name)
{
    if (name == kWebPage) {
        CPresenterConfig* config = CPresenterConfig::GetInstance();
        const std::wstring typed = m_webPage.GetText();
        if (config->SetWebUrl(typed, true, m_variant)) {
            m_webPage.SetToolTip(typed);
            return;
        }
        // config.ini refused it (a line break, or characters its code page lacks): the field goes back
        // to the address that is saved, and says why.
        const std::wstring saved = config->GetWebUrl(m_variant);
        m_webPage.SetTextDirect(saved);
        m_webPage.SetToolTip(CLanguageConfig::GetString("funset", "fun_set_advanced_features_fun9_Refused"));
    } else if (name == kKeyCapture) {
        CPresenterConfig::GetInstance()->SetKeyCapturing(false);
    }
}

void CAdvancedFeaturesUI::StoreSelected()
{
    MarkSelected();
    CPresenterConfig::GetInstance()->SetCustomKey(m_selected, true, m_variant);
}

void CAdvancedFeaturesUI::MarkSelected()
{
    for (CDuilibButton& radio : m_radios) radio.SetNormalImage(kChoiceNoMark);
    m_webPage.SetBkColor(kEditBkColor);
    m_keyCapture.SetBkColor(kEditBkColor);
    const int row = RowOfAction(m_selected);
    if (row < 0) return;
    m_radios[row].SetNormalImage(kChoiceMark);
    if (m_selected == kWebAction) m_webPage.SetReadOnly(false);
}

void CAdvancedFeaturesUI::ShowKeyCombination()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const int modifier = config->GetKeybordValue1(m_variant);
    const int key = config->GetKeybordValue2(m_variant);
    // One buffer for both names, as each lookup fills it afresh.
    wchar_t name[kKeyNameSize] = {};
    std::wstring text;
    if (modifier != -1) {
        GetKeyName(modifier, name, kKeyNameSize);
        text = std::wstring(name) + L" + ";
    }
    if (key != -1) {
        GetKeyName(key, name, kKeyNameSize);
        text += name;
    }
    m_keyCapture.SetTextDirect(text);
}
