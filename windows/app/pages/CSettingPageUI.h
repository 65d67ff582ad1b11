// Sub-page 4 of the function settings: the pointer speed, sent to the remote as the slider moves, the
// factory reset, and the vibration-strength chooser the page keeps hidden.
#pragma once

#include <string>

#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/CDuilibSlider.h"
#include "windows/app/pages/IPageUI.h"

class CSettingPageUI : public IPageUI {
public:
    void Show(bool show) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void SwitchVersion() override;

private:
    void OnValueChange();
    void OnButton(const DuiLib::CDuiString& name);
    // 1 weak, 2 medium, 3 strong; other values mark none.
    void MarkStrength(int strength);
    void SetSpeedToolTip(int speed);
    void FactoryReset();

    CDuilibLabel m_speedTitle;
    CDuilibSlider m_speed;
    CDuilibLabel m_resetTitle;
    CDuilibButton m_reset;
    CDuilibLabel m_strengthTitle;
    CDuilibLabel m_strengthTexts[3];
    CDuilibButton m_strengths[3];
    std::wstring m_speedTipFormat;
};
