// The first tab: the order in which the function key steps through the functions, a switch per
// function and a reset. Edits the order and enable texts of config.ini, written at every change.
#pragma once

#include <string>

#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibCombo.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/IPageUI.h"

class CFunctionSelectPageUI : public IPageUI {
public:
    static constexpr int kRows = 6;

    void Show(bool show) override;
    void SetPageValue(int value) override { m_pageValue = value; }
    void OnClick(DuiLib::TNotifyUI& msg) override;
    // Message 2035 (device connected) adapts the page to the device.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void SwitchVersion() override;

private:
    void RefreshRows();
    void ShowRow(int row, bool show);
    void SwapRows(int a, int b);
    void ToggleRow(int row);
    void Reset();
    void Save();
    // The function's name for ids 2-6, read once; empty for others.
    const std::wstring& FunctionName(int id);

    CDuilibLabel m_bk[kRows];
    CDuilibLabel m_number[kRows];
    CDuilibLabel m_text[kRows];
    CDuilibLabel m_tip[kRows];
    CDuilibButton m_select[kRows];
    CDuilibButton m_up[kRows];
    CDuilibButton m_down[kRows];
    CDuilibLabel m_title;
    CDuilibLabel m_hotKeyLabel;
    CDuilibCombo m_hotKeyCombo;
    CDuilibButton m_reset;

    std::wstring m_names[5];
    std::wstring m_empty;
    std::wstring m_disabledText;
    bool m_bShown = false;
    int m_pageValue = 0;
};
