#pragma once

#include "windows/ui/CControlUI.h"

namespace DuiLib {

// A control that shows a text in one of the window's fonts.
class CLabelUI : public CControlUI {
public:
    CLabelUI();

    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;

    // DT_* flags; default: left, vertically centred, one line.
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextStyle(UINT uStyle);
    // 0 means the window's default text colour; the alpha byte is ignored for text.
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD dwTextColor);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD dwTextColor);
    // Index of a <Font>; -1 for the default font.
    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);

    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void PaintText(HDC hDC) override;

protected:
    DWORD ResolveTextColor(DWORD color) const;
    DWORD GetDisabledTextColorOrDefault() const;
    void DrawLabelText(HDC hDC, LPCWSTR text, DWORD color);
    RECT GetTextRect() const;

    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT m_rcTextPadding{};
};

}  // namespace DuiLib
