#include "windows/app/pages/CPostilPageUI.h"

#include <string>

#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/SettingRanges.h"

namespace {

constexpr const char* kStyle = "funset_postil_style";
// Buttons in page order with the colour each stands for.
constexpr const wchar_t* kButtons[4] = {L"FunSet_Postil_Colours_Ratio", L"FunSet_Postil_Red_Ratio",
                                        L"FunSet_Postil_Green_Ratio", L"FunSet_Postil_Blue_Ratio"};
constexpr int kColourOf[4] = {4, 1, 2, 3};
constexpr const char* kTextKeys[4] = {"fun_set_color_colors", "fun_set_color_red", "fun_set_color_green",
                                      "fun_set_color_blue"};
constexpr const wchar_t* kLines[4] = {
    L"file='button\\FunctionSet\\PostilLine.png'", L"file='button\\FunctionSet\\PostilLine_Red.png'",
    L"file='button\\FunctionSet\\PostilLine_Green.png'", L"file='button\\FunctionSet\\PostilLine_Blue.png'"};
constexpr int kLineLeft = 320;
constexpr int kLineTop = 250;
constexpr int kLineRight = 769;

std::string Key(const std::wstring& control) { return StyleKey(kStyle, control); }

}  // namespace

void CPostilPageUI::Show(bool show)
{
    m_demonstration.Init(L"FunSet_demonstration", kStyle, Key(L"demonstration").c_str(), show);
    m_line.Init(L"FunSet_PostilLine", kStyle, Key(L"FunSet_PostilLine").c_str(), show);
    m_width.Init(L"FunSet_Postil_W_ProgressBar1", kStyle, Key(L"FunSet_Postil_W_ProgressBar1").c_str(), show);
    m_width.InitFill(L"FunSet_Postil_W_ProgressBar2", kStyle, Key(L"FunSet_Postil_W_ProgressBar2").c_str(),
                     show);
    m_width.InitSlider(L"FunSet_Postil_W_Slider", kStyle, Key(L"FunSet_Postil_W_Slider").c_str(), show);
    m_widthLogo.Init(L"FunSet_Postil_W_Logo", kStyle, Key(L"FunSet_Postil_W_Logo").c_str(), show);
    m_colourLogo.Init(L"FunSet_Postil_Color_Logo", kStyle, Key(L"FunSet_Postil_Color_Logo").c_str(), show);
    for (int i = 0; i < 4; ++i) {
        const std::wstring text = std::wstring(kButtons[i]) + L"_Text";
        m_colours[i].Init(kButtons[i], kStyle, Key(kButtons[i]).c_str(), show);
        m_colourTexts[i].Init(text.c_str(), kStyle, Key(text).c_str(), show);
    }
    SetColourTexts();
    if (!show) return;

    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_tipFormat = ToolTipFormat("postil_line_size_tooltip");
    m_width.SetMinValue(kMinLineSize);
    m_width.SetMaxValue(kMaxLineSize);
    // A hand-edited width outside the slider would draw a line of any thickness.
    const int width = ClampLineSize(config->GetLineSize());
    m_width.SetValue(width);
    ShowWidth(width);
    SetColourTexts();
    MarkColour(config->GetLineColor());
}

void CPostilPageUI::SetColourTexts()
{
    for (int i = 0; i < 4; ++i) m_colourTexts[i].SetText("funset", kTextKeys[i]);
}

void CPostilPageUI::ShowWidth(int width)
{
    m_line.SetPos(kLineLeft, kLineTop, kLineRight, kLineTop + width);
    m_width.SetToolTip(FillToolTip(m_tipFormat, std::to_wstring(width)));
}

void CPostilPageUI::MarkColour(int colour)
{
    for (int i = 0; i < 4; ++i) {
        if (kColourOf[i] == colour) {
            MarkChoice(m_colours, 4, i);
            m_line.SetBkImage(kLines[i]);
            return;
        }
    }
    MarkChoice(m_colours, 4, -1);
}

void CPostilPageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    if (msg.pSender == nullptr) return;
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const DuiLib::CDuiString name = msg.pSender->GetName();
    if (msg.sType == L"click") {
        for (int i = 0; i < 4; ++i) {
            if (name == kButtons[i]) {
                MarkColour(kColourOf[i]);
                config->SetLineColor(kColourOf[i], true);
                return;
            }
        }
    } else if ((msg.sType == L"valuechanged" || msg.sType == L"movevaluechanged") &&
               name == L"FunSet_Postil_W_Slider") {
        const int width = m_width.GetValue();
        m_width.SetValue(width);
        ShowWidth(width);
        config->SetLineSize(width, true);
    }
}
