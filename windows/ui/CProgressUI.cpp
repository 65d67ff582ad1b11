/*
 * Paints a bar whose filled part follows a value between two bounds. SetAttribute turns markup
 * text into calls of the typed setters, the setters store the state, and PaintStatusImage later
 * derives the filled rectangle from it through GetForeRect. The value is clamped when it or a
 * bound is set, and once more when the rectangle is computed.
 */
#include "windows/ui/CProgressUI.h"

#include <cwchar>

#include "windows/ui/CRenderEngine.h"

namespace DuiLib {

CProgressUI::CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

LPCWSTR CProgressUI::GetClass() const { return L"ProgressUI"; }

void* CProgressUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Progress") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

void CProgressUI::SetHorizontal(bool bHorizontal) { SetAndInvalidate(m_bHorizontal, bHorizontal); }

void CProgressUI::SetMinValue(int nMin)
{
    if (RunOnOwner([this, nMin] { SetMinValue(nMin); })) return;
    m_nMin = nMin;
    // The stored value is really changed: raising the minimum to 30 turns a value of 20 into 30,
    // and lowering it again does not bring 20 back.
    m_nValue = ClampValue(m_nValue);
    Invalidate();
}

void CProgressUI::SetMaxValue(int nMax)
{
    if (RunOnOwner([this, nMax] { SetMaxValue(nMax); })) return;
    m_nMax = nMax;
    m_nValue = ClampValue(m_nValue);
    Invalidate();
}

int CProgressUI::ClampValue(int nValue) const
{
    // Bounds may be crossed while they are set one after the other, such as minimum 200 with
    // maximum still 100; the value then passes unchanged.
    if (m_nMin > m_nMax) return nValue;
    if (nValue < m_nMin) return m_nMin;
    if (nValue > m_nMax) return m_nMax;
    return nValue;
}

void CProgressUI::SetValue(int nValue)
{
    if (RunOnOwner([this, nValue] { SetValue(nValue); })) return;
    m_nValue = ClampValue(nValue);
    Invalidate();
}

void CProgressUI::SetForeImage(LPCWSTR pStrImage) { SetAndInvalidate(m_sForeImage, pStrImage); }

void CProgressUI::SetForeColor(DWORD dwColor) { SetAndInvalidate(m_dwForeColor, dwColor); }

void CProgressUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue || RunAttributeOnOwner(pstrName, pstrValue)) return;
    const std::wstring name = pstrName;
    DWORD color = 0;
    if (name == L"hor") {
        SetHorizontal(CRenderEngine::ParseBool(pstrValue));
    } else if (name == L"min") {
        SetMinValue(_wtoi(pstrValue));
    } else if (name == L"max") {
        SetMaxValue(_wtoi(pstrValue));
    } else if (name == L"value") {
        SetValue(_wtoi(pstrValue));
    } else if (name == L"foreimage") {
        SetForeImage(pstrValue);
    } else if (name == L"forecolor") {
        // Text that is no colour leaves the current colour in place.
        if (CRenderEngine::ParseColor(pstrValue, color)) SetForeColor(color);
    } else {
        CLabelUI::SetAttribute(pstrName, pstrValue);
    }
}

RECT CProgressUI::GetForeRect() const
{
    RECT rc = m_rcItem;
    // Widened first, since the distance between two int bounds can exceed an int.
    const long long range = static_cast<long long>(m_nMax) - m_nMin;
    const long long part = range > 0 ? static_cast<long long>(ClampValue(m_nValue)) - m_nMin : 0;
    if (m_bHorizontal) {
        const long long width = rc.right - rc.left;
        // Rounds down: width 200, bounds 0 to 100 and value 25 give 50. An empty or crossed range
        // gives an empty bar.
        rc.right = rc.left + static_cast<LONG>(range > 0 ? width * part / range : 0);
    } else {
        const long long height = rc.bottom - rc.top;
        // A vertical bar grows upwards from its bottom edge.
        rc.top = rc.bottom - static_cast<LONG>(range > 0 ? height * part / range : 0);
    }
    return rc;
}

void CProgressUI::PaintStatusImage(HDC hDC)
{
    RECT fore = GetForeRect();
    RECT clip;
    // Also ends here for an empty fill, which intersects nothing.
    if (!IntersectRect(&clip, &fore, &m_rcPaint)) return;
    // Takes the whole filled part, not the clip, so that rounded corners keep their shape in a
    // partial repaint. The initial colour 0 has no alpha and draws nothing.
    CRenderEngine::DrawColor(hDC, fore, m_dwForeColor, m_cxyBorderRound);
    // The picture spans the whole bar and is uncovered as the value grows.
    DrawImage(hDC, m_sForeImage.c_str(), clip);
}

}  // namespace DuiLib
