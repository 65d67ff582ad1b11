// Sub-page 1 of the function settings: the laser dot's colour and its keep switch.
#pragma once

#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/IPageUI.h"

class CDigitalLaserPageUI : public IPageUI {
public:
    void Show(bool show) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

private:
    // Colour 1 red, 2 green, 3 blue; others mark nothing and leave the preview.
    void MarkColour(int colour);

    CDuilibLabel m_demonstration;
    CDuilibLabel m_dot;
    CDuilibLabel m_colourLogo;
    CDuilibButton m_colours[3];
    CDuilibLabel m_colourTexts[3];
    CDuilibLabel m_saveStatuLogo;
    CDuilibLabel m_saveStatuText;
    CDuilibButton m_saveStatu;
};
