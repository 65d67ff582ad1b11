/*
 * Turns mouse, keyboard and focus events into a set of state flags, and the flags into clicks and
 * a look. DoEvent keeps the flags in m_uButtonState and calls Activate, which sends the click
 * notification; PaintText and PaintStatusImage read the same flags to choose a colour, a fill and
 * a picture. A mouse click needs a press and a release inside the button, with the captured flag
 * linking the two. Setters that go through SetAndInvalidate and the attribute names of
 * SetAttribute feed the values that painting uses.
 */
#include "windows/ui/CButtonUI.h"

#include <cwchar>

#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/CRenderEngine.h"

namespace DuiLib {

// DT_VCENTER works only together with DT_SINGLELINE, so dropping one loses the other's effect.
CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

LPCWSTR CButtonUI::GetClass() const { return L"ButtonUI"; }

// The pointer returned for "Button" is a CButtonUI*, so a caller must cast the void* to that type.
// Other names, and null, go on to the label.
void* CButtonUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Button") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

// A disabled button reports no flags at all, neither the tab stop nor the cursor one.
UINT CButtonUI::GetControlFlags() const { return IsEnabled() ? (UIFLAG_TABSTOP | UIFLAG_SETCURSOR) : 0; }

// Keyboard and mouse both end up here. When the base class refuses, no click is sent. The
// notification comes last, and no member is touched after it.
bool CButtonUI::Activate()
{
    if (!CLabelUI::Activate()) return false;
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
    return true;
}

// When RunOnOwner returns true, the lambda carries the call on and this one has to stop.
void CButtonUI::SetEnabled(bool bEnable)
{
    if (RunOnOwner([this, bEnable] { SetEnabled(bEnable); })) return;
    CLabelUI::SetEnabled(bEnable);
    // Clears the captured flag as well, so a button disabled between press and release does not
    // click on the release.
    if (!bEnable) m_uButtonState = 0;
}

// TrackHot sees each event first and may finish it. The cases below mostly return without passing
// the event to CLabelUI; only types not listed reach it.
void CButtonUI::DoEvent(TEventUI& event)
{
    if (TrackHot(event, m_uButtonState, true)) return;
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
            m_uButtonState |= UISTATE_FOCUSED;
            Invalidate();
            return;
        case UIEVENT_KILLFOCUS:
            m_uButtonState &= ~UISTATE_FOCUSED;
            Invalidate();
            return;
        case UIEVENT_KEYDOWN:
            // Clicks on key down without waiting for the release. Other keys end here too and are
            // not handed to the label.
            if (IsEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) Activate();
            return;
        case UIEVENT_BUTTONDOWN:
        // Windows reports the second press of a quick pair as a double click. Treating it as a
        // press lets two fast clicks count as two.
        case UIEVENT_DBLCLICK:
            if (IsEnabled() && PtInRect(&m_rcItem, event.ptMouse)) {
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // While the press is held, the pushed look follows the pointer out of the button and
            // back in; the captured flag stays set throughout.
            if (m_uButtonState & UISTATE_CAPTURED) {
                if (PtInRect(&m_rcItem, event.ptMouse)) {
                    m_uButtonState |= UISTATE_PUSHED;
                } else {
                    m_uButtonState &= ~UISTATE_PUSHED;
                }
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            // A release counts only if the press began on this button. The flags are cleared
            // before Activate, so a click handler finds the button no longer pushed; releasing
            // outside drops the click.
            if (m_uButtonState & UISTATE_CAPTURED) {
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
                if (PtInRect(&m_rcItem, event.ptMouse)) Activate();
            }
            return;
        default:
            CLabelUI::DoEvent(event);
    }
}

// The target is one of the button's own members, passed by reference, so the five picture setters
// share this one path.
void CButtonUI::SetImageString(CDuiString& target, LPCWSTR pStrImage) { SetAndInvalidate(target, pStrImage); }

CDuiString CButtonUI::GetImageString(const CDuiString& source) const { return ReadOnOwner(source); }

CDuiString CButtonUI::GetNormalImage() const { return GetImageString(m_sNormalImage); }
void CButtonUI::SetNormalImage(LPCWSTR pStrImage) { SetImageString(m_sNormalImage, pStrImage); }
CDuiString CButtonUI::GetHotImage() const { return GetImageString(m_sHotImage); }
void CButtonUI::SetHotImage(LPCWSTR pStrImage) { SetImageString(m_sHotImage, pStrImage); }
CDuiString CButtonUI::GetPushedImage() const { return GetImageString(m_sPushedImage); }
void CButtonUI::SetPushedImage(LPCWSTR pStrImage) { SetImageString(m_sPushedImage, pStrImage); }
CDuiString CButtonUI::GetFocusedImage() const { return GetImageString(m_sFocusedImage); }
void CButtonUI::SetFocusedImage(LPCWSTR pStrImage) { SetImageString(m_sFocusedImage, pStrImage); }
CDuiString CButtonUI::GetDisabledImage() const { return GetImageString(m_sDisabledImage); }
void CButtonUI::SetDisabledImage(LPCWSTR pStrImage) { SetImageString(m_sDisabledImage, pStrImage); }

// 0 means no colour of its own: PaintText then moves on to the next state.
void CButtonUI::SetHotTextColor(DWORD dwColor) { SetAndInvalidate(m_dwHotTextColor, dwColor); }

void CButtonUI::SetPushedTextColor(DWORD dwColor) { SetAndInvalidate(m_dwPushedTextColor, dwColor); }

void CButtonUI::SetHotBkColor(DWORD dwColor) { SetAndInvalidate(m_dwHotBkColor, dwColor); }

// Null arguments are dropped, and a call handed to the owner thread stops here. A colour that does
// not parse leaves the previous one in place; names not known here go to the label.
void CButtonUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue || RunAttributeOnOwner(pstrName, pstrValue)) return;
    const std::wstring name = pstrName;
    DWORD color = 0;
    if (name == L"normalimage") {
        SetNormalImage(pstrValue);
    } else if (name == L"hotimage") {
        SetHotImage(pstrValue);
    } else if (name == L"pushedimage") {
        SetPushedImage(pstrValue);
    } else if (name == L"focusedimage") {
        SetFocusedImage(pstrValue);
    } else if (name == L"disabledimage") {
        SetDisabledImage(pstrValue);
    } else if (name == L"hottextcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) SetHotTextColor(color);
    } else if (name == L"pushedtextcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) SetPushedTextColor(color);
    } else if (name == L"focusedtextcolor") {
        // Written straight to the field, as pushedbkcolor is below, so the new value is used from
        // the next paint on.
        if (CRenderEngine::ParseColor(pstrValue, color)) m_dwFocusedTextColor = color;
    } else if (name == L"hotbkcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) SetHotBkColor(color);
    } else if (name == L"pushedbkcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) m_dwPushedBkColor = color;
    } else {
        CLabelUI::SetAttribute(pstrName, pstrValue);
    }
}

// Tries pushed, hot and focused in that order, and a state whose colour is 0 falls through to the
// next. A button both pushed and hot, with only a hot colour set, is drawn in the hot colour; with
// none set it keeps m_dwTextColor. Disabled comes before them all.
void CButtonUI::PaintText(HDC hDC)
{
    if (m_sText.empty()) return;
    DWORD color = m_dwTextColor;
    if (!IsEnabled()) {
        color = GetDisabledTextColorOrDefault();
    } else if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor) {
        color = m_dwPushedTextColor;
    } else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor) {
        color = m_dwHotTextColor;
    } else if ((m_uButtonState & UISTATE_FOCUSED) && m_dwFocusedTextColor) {
        color = m_dwFocusedTextColor;
    }
    DrawLabelText(hDC, m_sText.c_str(), ResolveTextColor(color));
}

// Unlike PaintText, this settles on one state and does not try the next: a pushed button without a
// pushed picture shows the normal one, even if it has a hot picture.
void CButtonUI::PaintStatusImage(HDC hDC)
{
    if (!IsEnabled()) {
        if (DrawImage(hDC, m_sDisabledImage.c_str())) return;
    } else if (m_uButtonState & UISTATE_PUSHED) {
        // The fill is drawn before the picture so that it lies beneath it, and it also shows under
        // the normal picture when there is no pushed one.
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwPushedBkColor, m_cxyBorderRound);
        if (DrawImage(hDC, m_sPushedImage.c_str())) return;
    } else if (m_uButtonState & UISTATE_HOT) {
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwHotBkColor, m_cxyBorderRound);
        if (DrawImage(hDC, m_sHotImage.c_str())) return;
    } else if (m_uButtonState & UISTATE_FOCUSED) {
        if (DrawImage(hDC, m_sFocusedImage.c_str())) return;
    }
    DrawImage(hDC, m_sNormalImage.c_str());
}

}  // namespace DuiLib
