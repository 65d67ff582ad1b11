// Sub-page 5 of the function settings: what the remote's custom key does, for the presenter and for
// the mouse kinds: eleven action rows, a web address, a captured key combination and the blank-screen
// setting window. The host never shows its tab.
#pragma once

#include <windows.h>

#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibEdit.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/IPageUI.h"

class CAdvancedFeaturesUI : public IPageUI {
public:
    static constexpr int kRows = 11;
    static constexpr int kWebAction = 8;
    static constexpr int kKeyAction = 9;

    CAdvancedFeaturesUI();
    ~CAdvancedFeaturesUI() override;
    CAdvancedFeaturesUI(const CAdvancedFeaturesUI&) = delete;
    CAdvancedFeaturesUI& operator=(const CAdvancedFeaturesUI&) = delete;

    void Show(bool show) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void ReloadSettings() override;
    void SwitchVersion() override;

private:
    void OnButton(const DuiLib::CDuiString& name);
    void OnFocus(const DuiLib::CDuiString& name);
    void OnLeave(const DuiLib::CDuiString& name);
    // Marks the chosen action's row and stores it for the shown variant.
    void StoreSelected();
    void MarkSelected();
    void ShowKeyCombination();
    void SetWebToolTip(const std::wstring& url);
    // The capture field stops taking keys and is no longer published to the keyboard hook.
    void EndKeyCapture();

    CDuilibButton m_segmentPresenter;
    CDuilibButton m_segmentMouse;
    CDuilibLabel m_titleBk;
    CDuilibLabel m_title1;
    CDuilibLabel m_title2;
    CDuilibLabel m_title3;
    CDuilibLabel m_lines[kRows];
    CDuilibLabel m_texts[kRows];
    CDuilibButton m_radios[kRows];
    CDuilibButton m_blankScreenSetting;
    CDuilibEdit m_webPage;
    CDuilibEdit m_keyCapture;
    int m_selected = -1;
    bool m_shown = false;
    int m_variant = 0;
};
