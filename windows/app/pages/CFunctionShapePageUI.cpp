#include "windows/app/pages/CFunctionShapePageUI.h"

#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/SettingRanges.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/TextUtils.h"

namespace {

constexpr int kCornerMin = 0, kCornerMax = 100;
constexpr int kRatioMin = 30, kRatioMax = 100;
constexpr int kAlphaMax = 100;
constexpr const wchar_t* kCaptions[8] = {L"W_Logo",         L"W_H_Logo",       L"H_Logo",
                                         L"alpha_Logo",     L"ShowMouse_Logo", L"ShowMouse_Text",
                                         L"SaveStatu_Logo", L"SaveStatu_Text"};

}  // namespace

std::string CFunctionShapePageUI::Key(const std::wstring& control) const
{
    return StyleKey(m_settings.style, control);
}

void CFunctionShapePageUI::Show(bool show)
{
    m_demonstration.Init(L"FunSet_demonstration", m_settings.style, Key(L"demonstration").c_str(), show);
    m_mouseCenter.Init(L"FunSet_Mouse_Center", m_settings.style, Key(L"demonstration_mouse_center").c_str(),
                       show);
    const struct {
        CDuilibSlider& slider;
        const wchar_t* part;
    } sliders[] = {{m_corner, L"W"}, {m_ratio, L"H"}, {m_alpha, L"alpha"}};
    for (const auto& s : sliders) {
        const std::wstring track = Name(s.part) + L"_ProgressBar1";
        const std::wstring fill = Name(s.part) + L"_ProgressBar2";
        const std::wstring slider = Name(s.part) + L"_Slider";
        s.slider.Init(track.c_str(), m_settings.style, Key(track).c_str(), show);
        s.slider.InitFill(fill.c_str(), m_settings.style, Key(fill).c_str(), show);
        s.slider.InitSlider(slider.c_str(), m_settings.style, Key(slider).c_str(), show);
    }
    for (int i = 0; i < 8; ++i) {
        const std::wstring name = Name(kCaptions[i]);
        m_captions[i].Init(name.c_str(), m_settings.style, Key(name).c_str(), show);
    }
    m_showMouse.Init(Name(L"ShowMouse_Bnt").c_str(), m_settings.style, Key(Name(L"ShowMouse_Bnt")).c_str(),
                     show);
    m_saveStatu.Init(Name(L"SaveStatu_Bnt").c_str(), m_settings.style, Key(Name(L"SaveStatu_Bnt")).c_str(),
                     show);
    ShowOwnControls(show);
    if (!show) return;

    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_corner.SetMinValue(kCornerMin);
    m_corner.SetMaxValue(kCornerMax);
    m_ratio.SetMinValue(kRatioMin);
    m_ratio.SetMaxValue(kRatioMax);
    m_alpha.SetMinValue(m_settings.alphaMin);
    m_alpha.SetMaxValue(kAlphaMax);
    for (int i = 0; i < 3; ++i) m_tipFormats[i] = ToolTipFormat(m_settings.tipKeys[i]);
    SetToolTips();
    // A hand-edited config.ini may hold anything: the sliders show it within their range.
    m_corner.SetValue(
        TruncateWithin((config->*m_settings.getCorner)() * 2.0 * 100.0, kCornerMin, kCornerMax));
    m_ratio.SetValue(TruncateWithin((config->*m_settings.getRatio)() * 100.0, kRatioMin, kRatioMax));
    m_alpha.SetValue(
        TruncateWithin((config->*m_settings.getAlpha)() / 255.0 * 100.0, m_settings.alphaMin, kAlphaMax));
    OnShapeChanged();

    const bool showMouse = (config->*m_settings.getShowMouse)();
    m_mouseCenter.SetVisible(showMouse);
    m_showMouse.SetNormalImage(SwitchImage(showMouse));
    m_saveStatu.SetNormalImage(SwitchImage((config->*m_settings.getSaveStatu)()));
    m_captions[5].SetText("funset", "fun_set_circle");
    m_captions[7].SetText("funset", "fun_set_status");
    FillOwnControls();
}

void CFunctionShapePageUI::SetToolTips()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_corner.SetToolTip(FillToolTip(
        m_tipFormats[0], NumberText(L"%.2f", ClampBorderRound((config->*m_settings.getCorner)()))));
    m_ratio.SetToolTip(FillToolTip(
        m_tipFormats[1], NumberText(L"1 : %.2f", ClampAspectRatio((config->*m_settings.getRatio)()))));
    const int floor = m_settings.alphaTipFloor;
    double p = ((config->*m_settings.getAlpha)() - floor) / static_cast<double>(255 - floor);
    if (p <= 0) p = 0.01;
    m_alpha.SetToolTip(FillToolTip(m_tipFormats[2], PercentText(static_cast<int>(p * 100))));
}

void CFunctionShapePageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    const bool click = msg.sType == L"click";
    const bool value = msg.sType == L"valuechanged" || msg.sType == L"movevaluechanged";
    if (!click && !value) return;
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const std::wstring name = msg.pSender ? msg.pSender->GetName().c_str() : L"";
    if (click && name == Name(L"ShowMouse_Bnt")) {
        const bool on = !(config->*m_settings.getShowMouse)();
        m_mouseCenter.SetVisible(on);
        m_showMouse.SetNormalImage(SwitchImage(on));
        (config->*m_settings.setShowMouse)(on, true);
    } else if (click && name == Name(L"SaveStatu_Bnt")) {
        const bool on = !(config->*m_settings.getSaveStatu)();
        m_saveStatu.SetNormalImage(SwitchImage(on));
        (config->*m_settings.setSaveStatu)(on, true);
    } else if (value && name == Name(L"W_Slider")) {
        const int v = m_corner.GetValue();
        m_corner.SetValue(v);
        (config->*m_settings.setCorner)(static_cast<float>(v / 200.0), true);
        SetToolTips();
        OnShapeChanged();
    } else if (value && name == Name(L"H_Slider")) {
        const int v = m_ratio.GetValue();
        m_ratio.SetValue(v);
        (config->*m_settings.setRatio)(static_cast<float>(ClampAspectRatio(v / 100.0)), true);
        SetToolTips();
        OnShapeChanged();
    } else if (value && name == Name(L"alpha_Slider")) {
        const int v = m_alpha.GetValue();
        m_alpha.SetValue(v);
        (config->*m_settings.setAlpha)(v * 255 / 100, true);
        SetToolTips();
    } else if (click) {
        OnOwnClick(name);
    }
    // The demonstration layer over the page follows.
    PostMessageW(GetMainWindowHandle(), WM_ON_UPDATE_FLOATING_LAYER, 0, 0);
}
