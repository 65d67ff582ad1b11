/*
 * Keeps a text's style, colours, font and padding, and draws the text with them. Attributes are
 * parsed in SetAttribute and passed to the setters, which store the value through
 * SetAndInvalidate. Painting goes from PaintText, which picks the colour, to DrawLabelText, which
 * adds the padded rectangle, the font and the style flags. Derived controls reuse DrawLabelText
 * with a colour of their own.
 */
#include "windows/ui/CLabelUI.h"

#include <cwchar>

#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/CRenderEngine.h"

namespace DuiLib {

CLabelUI::CLabelUI() = default;

LPCWSTR CLabelUI::GetClass() const { return L"LabelUI"; }

void* CLabelUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Label") == 0) return this;
    return CControlUI::GetInterface(pstrName);
}

void CLabelUI::SetTextStyle(UINT uStyle) { SetAndInvalidate(m_uTextStyle, uStyle); }

void CLabelUI::SetTextColor(DWORD dwTextColor) { SetAndInvalidate(m_dwTextColor, dwTextColor); }

void CLabelUI::SetDisabledTextColor(DWORD dwTextColor)
{
    SetAndInvalidate(m_dwDisabledTextColor, dwTextColor);
}

void CLabelUI::SetFont(int index) { SetAndInvalidate(m_iFont, index); }

void CLabelUI::SetTextPadding(RECT rc) { SetAndInvalidate(m_rcTextPadding, rc); }

void CLabelUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue || RunAttributeOnOwner(pstrName, pstrValue)) return;
    const std::wstring name = pstrName;
    const std::wstring value = pstrValue;
    DWORD color = 0;
    if (name == L"align") {
        // Words are looked for anywhere in the value, so one attribute can set both directions.
        // With "right,bottom" the default style 0x24 becomes 0x26, then 0x2A.
        UINT style = m_uTextStyle;
        if (value.find(L"left") != std::wstring::npos) style &= ~(DT_CENTER | DT_RIGHT);
        // "vcenter" contains "center", so without the second test "vcenter" alone would also
        // centre the text horizontally.
        if (value.find(L"center") != std::wstring::npos && value.find(L"vcenter") == std::wstring::npos) {
            style = (style & ~DT_RIGHT) | DT_CENTER;
        }
        if (value.find(L"right") != std::wstring::npos) style = (style & ~DT_CENTER) | DT_RIGHT;
        if (value.find(L"top") != std::wstring::npos) style &= ~(DT_VCENTER | DT_BOTTOM);
        if (value.find(L"vcenter") != std::wstring::npos) style = (style & ~DT_BOTTOM) | DT_VCENTER;
        if (value.find(L"bottom") != std::wstring::npos) style = (style & ~DT_VCENTER) | DT_BOTTOM;
        SetTextStyle(style);
    } else if (name == L"valign") {
        // Unlike align, this compares the whole value; anything but the three known words leaves
        // both flags cleared, which means top.
        UINT style = m_uTextStyle & ~(DT_VCENTER | DT_BOTTOM);
        if (value == L"vcenter" || value == L"center") style |= DT_VCENTER;
        if (value == L"bottom") style |= DT_BOTTOM;
        SetTextStyle(style);
    } else if (name == L"wordbreak" || name == L"multiline") {
        // The two flags are swapped as a pair, so that a style set here never holds both.
        if (CRenderEngine::ParseBool(pstrValue)) {
            SetTextStyle((m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK);
        } else {
            SetTextStyle((m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE);
        }
    } else if (name == L"endellipsis") {
        SetTextStyle(CRenderEngine::ParseBool(pstrValue) ? (m_uTextStyle | DT_END_ELLIPSIS)
                                                         : (m_uTextStyle & ~DT_END_ELLIPSIS));
    } else if (name == L"textcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) SetTextColor(color);
    } else if (name == L"disabledtextcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) SetDisabledTextColor(color);
    } else if (name == L"font") {
        // _wtoi gives 0 for text that is no number, which selects font 0 and not the default font
        // -1.
        SetFont(_wtoi(pstrValue));
    } else if (name == L"textpadding") {
        RECT rc;
        CRenderEngine::ParseRect(pstrValue, rc);
        SetTextPadding(rc);
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

DWORD CLabelUI::ResolveTextColor(DWORD color) const
{
    // Only a value with all four bytes zero counts as unset. 0xFF000000 is therefore real black
    // and is kept.
    if ((color & 0x00FFFFFF) == 0 && (color >> 24) == 0 && m_pManager)
        return m_pManager->GetDefaultFontColor();
    return color;
}

DWORD CLabelUI::GetDisabledTextColorOrDefault() const
{
    // Zero means unset; the fixed grey serves a label that has no manager yet.
    if (m_dwDisabledTextColor) return m_dwDisabledTextColor;
    return m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA;
}

RECT CLabelUI::GetTextRect() const
{
    // The padding is taken off each side: an item from 10 to 110 with 5 on the left and right
    // gives text from 15 to 105.
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right;
    rc.bottom -= m_rcTextPadding.bottom;
    return rc;
}

void CLabelUI::DrawLabelText(HDC hDC, LPCWSTR text, DWORD color)
{
    CRenderEngine::DrawTextString(hDC, m_pManager, GetTextRect(), text, color, m_iFont, m_uTextStyle);
}

void CLabelUI::PaintText(HDC hDC)
{
    if (m_sText.empty()) return;
    const DWORD color = IsEnabled() ? ResolveTextColor(m_dwTextColor) : GetDisabledTextColorOrDefault();
    DrawLabelText(hDC, m_sText.c_str(), color);
}

}  // namespace DuiLib
