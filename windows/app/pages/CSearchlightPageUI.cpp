#include "windows/app/pages/CSearchlightPageUI.h"

#include <string>

#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"

namespace {

constexpr const char* kStyle = "funset_searchlight_style";
constexpr int kCornerMin = 0, kCornerMax = 100;
constexpr int kRatioMin = 30, kRatioMax = 100;
constexpr int kAlphaMin = 20, kAlphaMax = 100;

std::string Key(const char* control) { return std::string(kStyle) + "_" + control; }

}  // namespace

void CSearchlightPageUI::Show(bool show)
{
    m_demonstration.Init(L"FunSet_demonstration", kStyle, Key("demonstration").c_str(), show);
    m_mouseCenter.Init(L"FunSet_Mouse_Center", kStyle, Key("demonstration_mouse_center").c_str(), show);
    m_corner.Init(L"FunSet_W_ProgressBar1", kStyle, Key("FunSet_W_ProgressBar1").c_str(), show);
    m_corner.InitFill(L"FunSet_W_ProgressBar2", kStyle, Key("FunSet_W_ProgressBar2").c_str(), show);
    m_corner.InitSlider(L"FunSet_W_Slider", kStyle, Key("FunSet_W_Slider").c_str(), show);
    m_cornerLogo.Init(L"FunSet_W_Logo", kStyle, Key("FunSet_W_Logo").c_str(), show);
    m_cornerRatioLogo.Init(L"FunSet_W_H_Logo", kStyle, Key("FunSet_W_H_Logo").c_str(), show);
    m_ratio.Init(L"FunSet_H_ProgressBar1", kStyle, Key("FunSet_H_ProgressBar1").c_str(), show);
    m_ratio.InitFill(L"FunSet_H_ProgressBar2", kStyle, Key("FunSet_H_ProgressBar2").c_str(), show);
    m_ratio.InitSlider(L"FunSet_H_Slider", kStyle, Key("FunSet_H_Slider").c_str(), show);
    m_ratioLogo.Init(L"FunSet_H_Logo", kStyle, Key("FunSet_H_Logo").c_str(), show);
    m_alpha.Init(L"FunSet_alpha_ProgressBar1", kStyle, Key("FunSet_alpha_ProgressBar1").c_str(), show);
    m_alpha.InitFill(L"FunSet_alpha_ProgressBar2", kStyle, Key("FunSet_alpha_ProgressBar2").c_str(), show);
    m_alpha.InitSlider(L"FunSet_alpha_Slider", kStyle, Key("FunSet_alpha_Slider").c_str(), show);
    m_alphaLogo.Init(L"FunSet_alpha_Logo", kStyle, Key("FunSet_alpha_Logo").c_str(), show);
    m_showMouseLogo.Init(L"FunSet_ShowMouse_Logo", kStyle, Key("FunSet_ShowMouse_Logo").c_str(), show);
    m_showMouseText.Init(L"FunSet_ShowMouse_Text", kStyle, Key("FunSet_ShowMouse_Text").c_str(), show);
    m_showMouse.Init(L"FunSet_ShowMouse_Bnt", kStyle, Key("FunSet_ShowMouse_Bnt").c_str(), show);
    m_saveStatuLogo.Init(L"FunSet_SaveStatu_Logo", kStyle, Key("FunSet_SaveStatu_Logo").c_str(), show);
    m_saveStatuText.Init(L"FunSet_SaveStatu_Text", kStyle, Key("FunSet_SaveStatu_Text").c_str(), show);
    m_saveStatu.Init(L"FunSet_SaveStatu_Bnt", kStyle, Key("FunSet_SaveStatu_Bnt").c_str(), show);
    if (!show) return;

    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_corner.SetMinValue(kCornerMin);
    m_corner.SetMaxValue(kCornerMax);
    m_ratio.SetMinValue(kRatioMin);
    m_ratio.SetMaxValue(kRatioMax);
    m_alpha.SetMinValue(kAlphaMin);
    m_alpha.SetMaxValue(kAlphaMax);
    SetToolTips();
    // A hand-edited config.ini may hold anything: the sliders show it within their range.
    m_corner.SetValue(ClampInt(static_cast<int>(config->GetSearchlightBorderRound() * 2.0 * 100.0),
                               kCornerMin, kCornerMax));
    m_ratio.SetValue(
        ClampInt(static_cast<int>(config->GetSearchlightAspectRatio() * 100.0), kRatioMin, kRatioMax));
    m_alpha.SetValue(
        ClampInt(static_cast<int>(config->GetSearchlightAlpha() / 255.0 * 100.0), kAlphaMin, kAlphaMax));

    const bool showMouse = config->GetSearchlightShowMouse();
    m_mouseCenter.SetVisible(showMouse);
    m_showMouse.SetNormalImage(SwitchImage(showMouse));
    m_saveStatu.SetNormalImage(SwitchImage(config->GetSearchlightSaveStatu()));
    m_showMouseText.SetText("funset", "fun_set_circle");
    m_saveStatuText.SetText("funset", "fun_set_status");
}

void CSearchlightPageUI::SetToolTips()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_corner.SetToolTip(ToolTipText("searchlight_border_round_tooltip",
                                    NumberText(L"%.2f", config->GetSearchlightBorderRound())));
    m_ratio.SetToolTip(ToolTipText("searchlight_aspect_ratio_tooltip",
                                   NumberText(L"1 : %.2f", config->GetSearchlightAspectRatio())));
    double p = (config->GetSearchlightAlpha() - 51) / 204.0;
    if (p <= 0) p = 0.01;
    m_alpha.SetToolTip(ToolTipText("searchlight_alpha_tooltip", PercentText(static_cast<int>(p * 100))));
}

void CSearchlightPageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    const bool click = msg.sType == L"click";
    const bool value = msg.sType == L"valuechanged" || msg.sType == L"movevaluechanged";
    if (!click && !value) return;
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const std::wstring name = msg.pSender ? msg.pSender->GetName().c_str() : L"";
    if (click && name == L"FunSet_ShowMouse_Bnt") {
        const bool on = !config->GetSearchlightShowMouse();
        m_mouseCenter.SetVisible(on);
        m_showMouse.SetNormalImage(SwitchImage(on));
        config->SetSearchlightShowMouse(on, true);
    } else if (click && name == L"FunSet_SaveStatu_Bnt") {
        const bool on = !config->GetSearchlightSaveStatu();
        m_saveStatu.SetNormalImage(SwitchImage(on));
        config->SetSearchlightSaveStatu(on, true);
    } else if (value && name == L"FunSet_W_Slider") {
        const int v = m_corner.GetValue();
        m_corner.SetValue(v);
        config->SetSearchlightBorderRound(static_cast<float>(v / 200.0), true);
        SetToolTips();
    } else if (value && name == L"FunSet_H_Slider") {
        const int v = m_ratio.GetValue();
        m_ratio.SetValue(v);
        const double ratio = v / 100.0;
        config->SetSearchlightAspectRatio(static_cast<float>(ratio < 0.3 ? 0.3 : ratio), true);
        SetToolTips();
    } else if (value && name == L"FunSet_alpha_Slider") {
        const int v = m_alpha.GetValue();
        m_alpha.SetValue(v);
        config->SetSearchlightAlpha(v * 255 / 100, true);
        SetToolTips();
    }
    PostMessageW(GetMainWindowHandle(), WM_ON_UPDATE_FLOATING_LAYER, 0, 0);
}
