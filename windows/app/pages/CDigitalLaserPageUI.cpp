#include "windows/app/pages/CDigitalLaserPageUI.h"

#include <string>

#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CPresenterConfig.h"

namespace {

constexpr const char* kStyle = "funset_laserPen_style";
constexpr const wchar_t* kButtons[3] = {L"FunSet_laserPen_Red_Ratio", L"FunSet_laserPen_Green_Ratio",
                                        L"FunSet_laserPen_Blue_Ratio"};
constexpr const char* kTextKeys[3] = {"fun_set_color_red", "fun_set_color_green", "fun_set_color_blue"};
constexpr const wchar_t* kDots[3] = {L"file='button\\FunctionSet\\DigitalLaser_Red.png'",
                                     L"file='button\\FunctionSet\\DigitalLaser_Green.png'",
                                     L"file='button\\FunctionSet\\DigitalLaser_Blue.png'"};

std::string Key(const std::wstring& control) { return StyleKey(kStyle, control); }

}  // namespace

void CDigitalLaserPageUI::Show(bool show)
{
    m_demonstration.Init(L"FunSet_demonstration", kStyle, Key(L"demonstration").c_str(), show);
    m_dot.Init(L"FunSet_Mouse_Center", kStyle, Key(L"demonstration_mouse_center").c_str(), show);
    m_colourLogo.Init(L"FunSet_laserPen_Color_Logo", kStyle, Key(L"FunSet_laserPen_Color_Logo").c_str(),
                      show);
    for (int i = 0; i < 3; ++i) {
        const std::wstring text = std::wstring(kButtons[i]) + L"_Text";
        m_colours[i].Init(kButtons[i], kStyle, Key(kButtons[i]).c_str(), show);
        m_colourTexts[i].Init(text.c_str(), kStyle, Key(text).c_str(), show);
    }
    m_saveStatuLogo.Init(L"FunSet_laserPen_SaveStatu_Logo", kStyle,
                         Key(L"FunSet_laserPen_SaveStatu_Logo").c_str(), show);
    m_saveStatuText.Init(L"FunSet_laserPen_SaveStatu_Text", kStyle,
                         Key(L"FunSet_laserPen_SaveStatu_Text").c_str(), show);
    m_saveStatu.Init(L"FunSet_laserPen_SaveStatu_Bnt", kStyle, Key(L"FunSet_laserPen_SaveStatu_Bnt").c_str(),
                     show);
    if (!show) return;

    CPresenterConfig* config = CPresenterConfig::GetInstance();
    MarkColour(config->GetDigitalLaserColor());
    for (int i = 0; i < 3; ++i) m_colourTexts[i].SetText("funset", kTextKeys[i]);
    m_saveStatu.SetNormalImage(SwitchImage(config->GetDigitalLaserSaveStatu()));
    m_saveStatuText.SetText("funset", "fun_set_status");
}

void CDigitalLaserPageUI::MarkColour(int colour)
{
    if (colour < 1 || colour > 3) {
        MarkChoice(m_colours, 3, -1);
        // The preview label is shared: the spotlight's pointer picture must not stand for a dot.
        m_dot.SetBkImage(L"");
        return;
    }
    MarkChoice(m_colours, 3, colour - 1);
    m_dot.SetBkImage(kDots[colour - 1]);
}

void CDigitalLaserPageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    if (msg.sType != L"click" || msg.pSender == nullptr) return;
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const DuiLib::CDuiString name = msg.pSender->GetName();
    if (name == L"FunSet_laserPen_SaveStatu_Bnt") {
        const bool on = !config->GetDigitalLaserSaveStatu();
        m_saveStatu.SetNormalImage(SwitchImage(on));
        config->SetDigitalLaserSaveStatu(on, true);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (name == kButtons[i]) {
            config->SetDigitalLaserColor(i + 1, true);
            MarkColour(i + 1);
            return;
        }
    }
}
