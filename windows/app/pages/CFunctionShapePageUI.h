// What the spotlight and magnifier pages share: over the demonstration area, three sliders (corner
// size, aspect ratio, darkness or opacity), a switch for the centre mark and a keep switch, each
// written through at once. The pages differ in their control names, language lists, settings and the
// darkness range; the magnifier adds its preview and zoom factors.
#pragma once

#include <string>

#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/CDuilibSlider.h"
#include "windows/app/pages/IPageUI.h"

class CPresenterConfig;

struct FunctionShapeSettings {
    const wchar_t* prefix;   // of the control names: prefix + "W_Slider"...
    const char* style;       // language section of the lists
    int alphaMin;            // the darkness slider's lowest position
    int alphaTipFloor;       // AlphaVal that reads 1 %
    const char* tipKeys[3];  // corner, ratio, darkness tool tips
    float (CPresenterConfig::*getCorner)() const;
    void (CPresenterConfig::*setCorner)(float, bool);
    float (CPresenterConfig::*getRatio)() const;
    void (CPresenterConfig::*setRatio)(float, bool);
    int (CPresenterConfig::*getAlpha)() const;
    void (CPresenterConfig::*setAlpha)(int, bool);
    bool (CPresenterConfig::*getShowMouse)() const;
    void (CPresenterConfig::*setShowMouse)(bool, bool);
    bool (CPresenterConfig::*getSaveStatu)() const;
    void (CPresenterConfig::*setSaveStatu)(bool, bool);
};

class CFunctionShapePageUI : public IPageUI {
public:
    explicit CFunctionShapePageUI(const FunctionShapeSettings& settings) : m_settings(settings) {}

    void Show(bool show) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

protected:
    // The page's own controls, bound before the shared ones are filled.
    virtual void ShowOwnControls(bool /*show*/) {}
    // After the shared controls are filled.
    virtual void FillOwnControls() {}
    // A click the shared controls do not take.
    virtual void OnOwnClick(const std::wstring& /*name*/) {}
    // The corner size or the ratio changed.
    virtual void OnShapeChanged() {}

    std::wstring Name(const wchar_t* part) const { return m_settings.prefix + std::wstring(part); }
    std::string Key(const std::wstring& control) const;

    CDuilibLabel m_demonstration;
    CDuilibLabel m_mouseCenter;

private:
    void SetToolTips();

    const FunctionShapeSettings& m_settings;
    CDuilibSlider m_corner;
    CDuilibSlider m_ratio;
    CDuilibSlider m_alpha;
    CDuilibLabel m_captions[8];
    CDuilibButton m_showMouse;
    CDuilibButton m_saveStatu;
    std::wstring m_tipFormats[3];
};
