/*
 * Turns mouse, wheel and arrow key input into a value on a bar, and draws a thumb where that value
 * lies. GetThumbRect maps the value to a place and ValueFromPoint maps a place back to a value,
 * both over the track length less one thumb, so the two have to change together. DoEvent sends its
 * value changes through ChangeValue, which clamps, repaints and notifies. The captured, pushed and
 * hot bits in m_uButtonState link input to painting: DoEvent sets them, and PaintStatusImage picks
 * the thumb picture by them.
 */
#include "windows/ui/CSliderUI.h"

#include <cwchar>

#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/CRenderEngine.h"

namespace DuiLib {

CSliderUI::CSliderUI() = default;

LPCWSTR CSliderUI::GetClass() const { return L"SliderUI"; }

void* CSliderUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Slider") == 0) return this;
    return CProgressUI::GetInterface(pstrName);
}

// A disabled slider returns no flags, so it asks for neither a tab stop nor its own cursor.
UINT CSliderUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : 0; }

void CSliderUI::SetChangeStep(int step)
{
    // When RunOnOwner takes the call, the lambda repeats it with a copy of step and this thread
    // leaves the field alone.
    if (RunOnOwner([this, step] { SetChangeStep(step); })) return;
    // The step stays at least 1, because ValueFromPoint divides by it.
    m_nStep = step > 0 ? step : 1;
}

void CSliderUI::SetThumbSize(SIZE szXY) { SetAndInvalidate(m_szThumb, szXY); }

void CSliderUI::SetThumbImage(LPCWSTR pStrImage) { SetAndInvalidate(m_sThumbImage, pStrImage); }

void CSliderUI::SetThumbHotImage(LPCWSTR pStrImage) { SetAndInvalidate(m_sThumbHotImage, pStrImage); }

void CSliderUI::SetThumbPushedImage(LPCWSTR pStrImage) { SetAndInvalidate(m_sThumbPushedImage, pStrImage); }

RECT CSliderUI::GetThumbRect() const
{
    // Widened before subtracting, since the distance between two int limits may not fit an int.
    const long long range = static_cast<long long>(m_nMax) - m_nMin;
    const long long part = range > 0 ? static_cast<long long>(ClampValue(m_nValue)) - m_nMin : 0;
    RECT rc;
    if (m_bHorizontal) {
        // The thumb's left edge travels the width less one thumb. With a width of 110, a thumb of
        // 10 and value 25 in 0 to 50, it sits 100 * 25 / 50 = 50 from the left. An empty range or
        // a track shorter than the thumb leaves it at the start.
        const long long usable = (m_rcItem.right - m_rcItem.left) - m_szThumb.cx;
        const LONG left =
            m_rcItem.left + static_cast<LONG>(range > 0 && usable > 0 ? usable * part / range : 0);
        const LONG top = (m_rcItem.top + m_rcItem.bottom - m_szThumb.cy) / 2;
        rc = {left, top, left + m_szThumb.cx, top + m_szThumb.cy};
    } else {
        const long long usable = (m_rcItem.bottom - m_rcItem.top) - m_szThumb.cy;
        // Vertical sliders grow upwards: the minimum puts the thumb at the bottom, and a larger
        // value subtracts more from there.
        const LONG top = m_rcItem.bottom - m_szThumb.cy -
                         static_cast<LONG>(range > 0 && usable > 0 ? usable * part / range : 0);
        const LONG left = (m_rcItem.left + m_rcItem.right - m_szThumb.cx) / 2;
        rc = {left, top, left + m_szThumb.cx, top + m_szThumb.cy};
    }
    return rc;
}

RECT CSliderUI::GetForeRect() const
{
    RECT thumb = GetThumbRect();
    RECT rc = m_rcItem;
    if (m_bHorizontal) {
        // The filled part ends at the thumb's middle, so its edge lies beneath the thumb at both
        // ends of the range.
        rc.right = (thumb.left + thumb.right) / 2;
    } else {
        rc.top = (thumb.top + thumb.bottom) / 2;
    }
    return rc;
}

int CSliderUI::ValueFromPoint(POINT pt) const
{
    const long long range = static_cast<long long>(m_nMax) - m_nMin;
    if (range <= 0) return m_nMin;
    long long usable;
    long long offset;
    if (m_bHorizontal) {
        usable = (m_rcItem.right - m_rcItem.left) - m_szThumb.cx;
        // Half a thumb is taken off so that the thumb's middle, not its edge, lands under the
        // mouse.
        offset = pt.x - m_rcItem.left - m_szThumb.cx / 2;
    } else {
        usable = (m_rcItem.bottom - m_rcItem.top) - m_szThumb.cy;
        offset = m_rcItem.bottom - m_szThumb.cy / 2 - pt.y;
    }
    if (usable <= 0) return m_nMin;
    // A drag may leave the control; beyond either end it counts as that end.
    if (offset < 0) offset = 0;
    if (offset > usable) offset = usable;
    // Adding half the divisor rounds to the nearest value: offset 50 of 100 over a range of 50
    // gives (2500 + 50) / 100 = 25.
    long long value = (offset * range + usable / 2) / usable;
    // Snaps to the nearest step counted from the minimum, not from zero: 25 with step 10 becomes
    // 30. If the range is 25, the next line brings that back to 25, so the maximum can be reached
    // even when it is no multiple of the step.
    value = (value + m_nStep / 2) / m_nStep * m_nStep;
    if (value > range) value = range;
    return ClampValue(static_cast<int>(m_nMin + value));
}

void CSliderUI::ChangeValue(int nValue, LPCWSTR notifyType, bool bAlwaysNotify)
{
    nValue = ClampValue(nValue);
    const bool changed = nValue != m_nValue;
    m_nValue = nValue;
    if (changed) Invalidate();
    // The notification goes out last, when the new value is already stored for whoever receives
    // it.
    if ((changed || bAlwaysNotify) && m_pManager) m_pManager->SendNotify(this, notifyType);
}

void CSliderUI::DoEvent(TEventUI& event)
{
    if (TrackHot(event, m_uButtonState, false)) return;
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (IsEnabled()) {
                // The captured bit marks a drag; moves and the release are ignored without it.
                m_uButtonState |= UISTATE_CAPTURED | UISTATE_PUSHED;
                ChangeValue(ValueFromPoint(event.ptMouse), DUI_MSGTYPE_MOVEVALUECHANGED, false);
                // Needed even when the value stays the same, because the pushed picture may
                // replace the normal one.
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            if (m_uButtonState & UISTATE_CAPTURED) {
                ChangeValue(ValueFromPoint(event.ptMouse), DUI_MSGTYPE_MOVEVALUECHANGED, false);
            }
            return;
        case UIEVENT_BUTTONUP:
            if (m_uButtonState & UISTATE_CAPTURED) {
                m_uButtonState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
                Invalidate();
                // Notifies even without a change: the moves before have usually stored this value
                // already, and the end of the drag would otherwise go unreported.
                ChangeValue(ValueFromPoint(event.ptMouse), DUI_MSGTYPE_VALUECHANGED, true);
            }
            return;
        case UIEVENT_SCROLLWHEEL:
            if (IsEnabled()) {
                const int delta = GET_WHEEL_DELTA_WPARAM(event.wParam) > 0 ? m_nStep : -m_nStep;
                ChangeValue(m_nValue + delta, DUI_MSGTYPE_VALUECHANGED, false);
            }
            return;
        case UIEVENT_KEYDOWN:
            if (!IsEnabled()) return;
            if (event.chKey == VK_LEFT || event.chKey == VK_DOWN) {
                ChangeValue(m_nValue - m_nStep, DUI_MSGTYPE_VALUECHANGED, false);
            } else if (event.chKey == VK_RIGHT || event.chKey == VK_UP) {
                ChangeValue(m_nValue + m_nStep, DUI_MSGTYPE_VALUECHANGED, false);
            }
            return;
        default:
            CProgressUI::DoEvent(event);
    }
}

void CSliderUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue || RunAttributeOnOwner(pstrName, pstrValue)) return;
    const std::wstring name = pstrName;
    if (name == L"step") {
        SetChangeStep(_wtoi(pstrValue));
    } else if (name == L"thumbsize") {
        SIZE sz{};
        CRenderEngine::ParseSize(pstrValue, sz);
        SetThumbSize(sz);
    } else if (name == L"thumbimage") {
        SetThumbImage(pstrValue);
    } else if (name == L"thumbhotimage") {
        SetThumbHotImage(pstrValue);
    } else if (name == L"thumbpushedimage") {
        SetThumbPushedImage(pstrValue);
    } else {
        CProgressUI::SetAttribute(pstrName, pstrValue);
    }
}

void CSliderUI::PaintStatusImage(HDC hDC)
{
    CProgressUI::PaintStatusImage(hDC);
    const RECT thumb = GetThumbRect();
    RECT clip;
    // Nothing of the thumb lies in the area being painted.
    if (!IntersectRect(&clip, &thumb, &m_rcPaint)) return;
    const CDuiString* image = &m_sThumbImage;
    // Pushed wins over hot, and a state without its own picture falls back to the normal one.
    if ((m_uButtonState & UISTATE_PUSHED) && !m_sThumbPushedImage.empty()) {
        image = &m_sThumbPushedImage;
    } else if ((m_uButtonState & UISTATE_HOT) && !m_sThumbHotImage.empty()) {
        image = &m_sThumbHotImage;
    }
    if (!image->empty() &&
        CRenderEngine::DrawImageString(hDC, m_pManager, thumb, clip, image->c_str(), SIZE{0, 0})) {
        return;
    }
    // Without a thumb picture a plain round thumb still shows where the value is.
    CRenderEngine::DrawColor(hDC, thumb, IsEnabled() ? 0xFF6E6E6E : 0xFFB4B4B4, m_szThumb);
}

}  // namespace DuiLib
