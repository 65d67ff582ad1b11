/*
 * Declares a label that keeps press, hover and focus state and has a picture or colour for each.
 * DoEvent changes the state, the two paint overrides read it, and Activate reports the click.
 */
#pragma once

#include "windows/ui/CLabelUI.h"

namespace DuiLib {

// A label that can be pressed: a click sends "click". Pictures and text colours per state.
class CButtonUI : public CLabelUI {
public:
    CButtonUI();

    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;
    UINT GetControlFlags() const override;

    bool Activate() override;
    void SetEnabled(bool bEnable = true) override;
    void DoEvent(TEventUI& event) override;

    CDuiString GetNormalImage() const;
    void SetNormalImage(LPCWSTR pStrImage);
    CDuiString GetHotImage() const;
    void SetHotImage(LPCWSTR pStrImage);
    CDuiString GetPushedImage() const;
    void SetPushedImage(LPCWSTR pStrImage);
    CDuiString GetFocusedImage() const;
    void SetFocusedImage(LPCWSTR pStrImage);
    CDuiString GetDisabledImage() const;
    void SetDisabledImage(LPCWSTR pStrImage);
    // Returns the field directly, as the other colour getters and GetButtonState do, while the
    // picture getters go through GetImageString.
    DWORD GetHotTextColor() const { return m_dwHotTextColor; }
    void SetHotTextColor(DWORD dwColor);
    DWORD GetPushedTextColor() const { return m_dwPushedTextColor; }
    void SetPushedTextColor(DWORD dwColor);
    DWORD GetHotBkColor() const { return m_dwHotBkColor; }
    void SetHotBkColor(DWORD dwColor);
    UINT GetButtonState() const { return m_uButtonState; }

    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void PaintText(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    void SetImageString(CDuiString& target, LPCWSTR pStrImage);
    CDuiString GetImageString(const CDuiString& source) const;

    // UISTATE_ bits, several of which can be set at once, such as focused with pushed and
    // captured. Disabling the button resets it to 0.
    UINT m_uButtonState = 0;
    CDuiString m_sNormalImage;
    CDuiString m_sHotImage;
    CDuiString m_sPushedImage;
    CDuiString m_sFocusedImage;
    CDuiString m_sDisabledImage;
    // In the three text colours 0 means not set, and PaintText passes over that state.
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwFocusedTextColor = 0;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwPushedBkColor = 0;
};

}  // namespace DuiLib
