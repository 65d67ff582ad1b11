#pragma once

#include "windows/ui/CLabelUI.h"

namespace DuiLib {

// A one-line text field. Drawn windowless; while it has the focus a native EDIT child window takes the
// typing. Sends "setfocus", "textchanged" on every change of the text while typing, and "killfocus".
class CEditUI : public CLabelUI {
public:
    CEditUI();
    ~CEditUI() override;

    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;
    UINT GetControlFlags() const override;

    void SetText(LPCWSTR pstrText) override;
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool bReadOnly);
    UINT GetMaxChar() const { return m_uMaxChar; }
    void SetMaxChar(UINT uMax);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    void SetPasswordMode(bool bPasswordMode);
    bool IsNumberOnly() const { return m_bNumberOnly; }
    void SetNumberOnly(bool bNumberOnly);
    // Shown greyed while the text is empty and the field has no focus.
    CDuiString GetTipValue() const;
    void SetTipValue(LPCWSTR pStrTipValue);
    void SetTipValueColor(DWORD dwColor);
    void SetNativeEditBkColor(DWORD dwBkColor);
    HWND GetNativeWindow() const { return m_hEdit; }

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetEnabled(bool bEnable = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void PaintText(HDC hDC) override;
    bool HandleNativeMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) override;

private:
    void CreateNativeEdit();
    void DestroyNativeEdit();
    RECT GetNativeRect() const;
    CDuiString ReadNativeText() const;

    HWND m_hEdit = nullptr;
    HBRUSH m_hEditBrush = nullptr;
    DWORD m_dwEditBrushColor = 0;
    bool m_bSettingText = false;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    bool m_bNumberOnly = false;
    UINT m_uMaxChar = 255;
    CDuiString m_sTipValue;
    DWORD m_dwTipValueColor = 0xFFBAC0C5;
    DWORD m_dwEditBkColor = 0;
};

}  // namespace DuiLib
