// Sub-page 0 of the function settings: the spotlight's corners, shape and darkness, the centre mark
// and the keep switch. The demonstration layer over the page shows the result.
#pragma once

#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/CDuilibSlider.h"
#include "windows/app/pages/IPageUI.h"

class CSearchlightPageUI : public IPageUI {
public:
    void Show(bool show) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

private:
    void SetToolTips();

    CDuilibLabel m_demonstration;
    CDuilibLabel m_mouseCenter;
    CDuilibSlider m_corner;
    CDuilibSlider m_ratio;
    CDuilibSlider m_alpha;
    CDuilibLabel m_cornerLogo;
    CDuilibLabel m_cornerRatioLogo;
    CDuilibLabel m_ratioLogo;
    CDuilibLabel m_alphaLogo;
    CDuilibLabel m_showMouseLogo;
    CDuilibLabel m_showMouseText;
    CDuilibButton m_showMouse;
    CDuilibLabel m_saveStatuLogo;
    CDuilibLabel m_saveStatuText;
    CDuilibButton m_saveStatu;
};
