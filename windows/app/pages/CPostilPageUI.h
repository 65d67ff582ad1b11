// Sub-page 3 of the function settings: the annotation pen's width and colour, with a preview line.
#pragma once

#include <string>

#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/CDuilibSlider.h"
#include "windows/app/pages/IPageUI.h"

class CPostilPageUI : public IPageUI {
public:
    void Show(bool show) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

private:
    void ShowWidth(int width);
    // Colour 1 red, 2 green, 3 blue, 4 changing colours; others mark nothing and leave the preview.
    void MarkColour(int colour);
    void SetColourTexts();

    CDuilibLabel m_demonstration;
    CDuilibLabel m_line;
    CDuilibSlider m_width;
    CDuilibLabel m_widthLogo;
    CDuilibLabel m_colourLogo;
    // Changing colours, red, green, blue: the order of the buttons on the page.
    CDuilibButton m_colours[4];
    CDuilibLabel m_colourTexts[4];
    std::wstring m_tipFormat;
};
