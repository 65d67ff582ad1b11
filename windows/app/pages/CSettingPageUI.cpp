#include "windows/app/pages/CSettingPageUI.h"

#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/RecoverSysSetUI.h"
#include "windows/app/util/MainWindow.h"
#include "windows/device/KMBCommandSender.h"

namespace {

constexpr const char* kSetStyle = "funset_set_style";
constexpr const wchar_t* kStrengthButtons[3] = {L"FunSet_Set_Weak_Ratio", L"FunSet_Set_Medium_Ratio",
                                                L"FunSet_Set_Strong_Ratio"};
constexpr const wchar_t* kStrengthTexts[3] = {L"FunSet_Set_Weak_Ratio_Text", L"FunSet_Set_Medium_Ratio_Text",
                                              L"FunSet_Set_Strong_Ratio_Text"};
constexpr DWORD kStrengthTextColor = 0xFFA6A6A6;
// A test vibration: longer on the receiver variant whose motor starts slowly.
constexpr int kTestVibrationMs = 500;
constexpr int kTestVibrationLongMs = 1000;

std::string SetKey(const std::wstring& control) { return StyleKey(kSetStyle, control); }

// The window's thread never waits for the HID writer: a command the full queue cannot take is dropped,
// and the stored speed reaches the remote at its next synchronisation.
int OfferSpeed(int dpi, int rate) { return OfferSensitivityCmdFunc(dpi, rate); }

}  // namespace

void CSettingPageUI::Show(bool show)
{
    m_speedTitle.Init(L"FunSet_Set_Text1", kSetStyle, SetKey(L"FunSet_Set_Text1").c_str(), show);
    m_speed.Init(L"FunSet_Set_ProgressBar1", kSetStyle, SetKey(L"FunSet_Set_ProgressBar1").c_str(), show);
    m_speed.InitFill(L"FunSet_Set_ProgressBar2", kSetStyle, SetKey(L"FunSet_Set_ProgressBar2").c_str(), show);
    m_speed.InitSlider(L"FunSet_Set_Slider", kSetStyle, SetKey(L"FunSet_Set_Slider").c_str(), show);
    m_resetTitle.Init(L"FunSet_Set_Text2", kSetStyle, SetKey(L"FunSet_Set_Text2").c_str(), show);
    m_reset.Init(L"FunSet_RecoverSysSet_Bnt", kSetStyle, SetKey(L"FunSet_RecoverSysSet_Bnt").c_str(), show);
    // The vibration chooser is never shown.
    m_strengthTitle.Init(L"FunSet_Set_ShockIntensity", kSetStyle, SetKey(L"FunSet_Set_ShockIntensity").c_str(),
                         false);
    for (int i = 0; i < 3; ++i) {
        m_strengthTexts[i].Init(kStrengthTexts[i], kSetStyle, SetKey(kStrengthTexts[i]).c_str(), false);
        m_strengths[i].Init(kStrengthButtons[i], kSetStyle, SetKey(kStrengthButtons[i]).c_str(), false);
    }
    if (!show) return;

    m_speedTitle.SetText("funset", "fun_set_mouse_speed_title");
    m_resetTitle.SetText("funset", "fun_set_reset_button_title");
    m_reset.SetText("funset", "fun_set_reset_button_title");
    m_speedTipFormat = ToolTipFormat("setting_move_speed_toolTip");
    MarkStrength(CPresenterConfig::GetInstance()->GetShockIntensity());
    SwitchVersion();
}

void CSettingPageUI::SwitchVersion()
{
    const int speed = ClampInt(CPresenterConfig::GetInstance()->GetMouseDPI(), kPointerSpeedMin, kPointerSpeedMax);
    m_speed.SetMinValue(kPointerSpeedMin);
    m_speed.SetMaxValue(kPointerSpeedMax);
    m_speed.SetValue(speed);
    SetSpeedToolTip(speed);
    for (CDuilibButton& button : m_strengths) button.SetEnabled(true);
    m_strengthTitle.SetTextColor(kStrengthTextColor);
    for (CDuilibLabel& text : m_strengthTexts) text.SetTextColor(kStrengthTextColor);
}

void CSettingPageUI::SetSpeedToolTip(int speed)
{
    double p = static_cast<double>(speed) / kPointerSpeedMax;
    if (p <= 0) p = 0.01;
    m_speed.SetToolTip(FillToolTip(m_speedTipFormat, PercentText(static_cast<int>(p * 100))));
}

void CSettingPageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    if (msg.pSender == nullptr) return;
    if (msg.sType == L"click") {
        OnButton(msg.pSender->GetName());
    } else if (msg.sType == L"valuechanged" || msg.sType == L"movevaluechanged") {
        if (msg.pSender->GetName() == L"FunSet_Set_Slider") OnValueChange();
    }
}

void CSettingPageUI::OnValueChange()
{
    const int speed = m_speed.GetValue();
    m_speed.SetValue(speed);
    SetSpeedToolTip(speed);
    CPresenterConfig::GetInstance()->SetMouseDPI(speed, true);
    SendPointerSpeed(speed, OfferSpeed);
}

void CSettingPageUI::OnButton(const DuiLib::CDuiString& name)
{
    if (name == L"FunSet_RecoverSysSet_Bnt") {
        FactoryReset();
        return;
    }
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    for (int i = 0; i < 3; ++i) {
        if (!(name == kStrengthButtons[i])) continue;
        const int strength = i + 1;
        MarkStrength(strength);
        config->SetShockIntensity(strength, true);
        if (config->IsPresenterDevice())
            SendMotorCmdFunc(config->GetDeviceVariant() == 1 ? kTestVibrationLongMs : kTestVibrationMs, strength);
        return;
    }
}

void CSettingPageUI::MarkStrength(int strength)
{
    MarkChoice(m_strengths, 3, strength >= 1 && strength <= 3 ? strength - 1 : -1);
}

void CSettingPageUI::FactoryReset()
{
    if (!RunFactoryReset(GetMainWindowHandle(), OfferSpeed)) return;
    SwitchVersion();
    Show(true);
}
