/*
 * Gives controls their shared state, thread hand-over, attribute parsing and painting steps. A
 * typical setter copies its arguments, returns at once if RunOnOwner has posted it to the window's
 * thread, and otherwise stores the value and asks the manager for a repaint or a new layout.
 * SetAttribute turns text into calls of these setters. DoPaint works out the part to draw and then
 * runs the virtual Paint steps from background to border.
 */
#include "windows/ui/CControlUI.h"

#include <cwchar>

#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/CRenderEngine.h"

namespace DuiLib {

CControlUI::CControlUI() = default;

CControlUI::~CControlUI()
{
    // Must happen before the memory goes, or the manager would keep a pointer to a dead control.
    if (m_pManager) m_pManager->UnregisterControl(this);
}

LPCWSTR CControlUI::GetClass() const { return L"ControlUI"; }

void* CControlUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Control") == 0) return this;
    return nullptr;
}

UINT CControlUI::GetControlFlags() const { return 0; }

// A control without a manager belongs to no window yet, so whichever thread holds it may change it
// directly.
bool CControlUI::IsOwnerThread() const { return !m_pManager || m_pManager->IsOwnerThread(); }

bool CControlUI::RunOnOwner(std::function<void()> fn)
{
    // False tells the caller to do the work itself. When the posted call re-enters the same setter
    // on the owner thread, it gets false here and goes on, so nothing is posted twice. Past this
    // line m_pManager is not null.
    if (IsOwnerThread()) return false;
    m_pManager->PostToControl(this, std::move(fn));
    return true;
}

bool CControlUI::RunAttributeOnOwner(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    // The most derived SetAttribute runs there.
    return RunOnOwner([this, name = CDuiString(pstrName), value = CDuiString(pstrValue)] {
        // The closure holds its own copies of both strings, because the caller's buffers may be
        // gone when it runs.
        SetAttribute(name.c_str(), value.c_str());
    });
}

CDuiString CControlUI::ReadOnOwner(const CDuiString& member) const
{
    // When CheckOwnerThread returns true the caller gets an empty string, and the member is not
    // read.
    if (!m_pManager || !m_pManager->CheckOwnerThread("control read off its window's thread")) return member;
    return CDuiString();
}

void CControlUI::SetName(LPCWSTR pstrName)
{
    CDuiString name(pstrName);
    if (RunOnOwner([this, name] { SetName(name.c_str()); })) return;
    m_sName = name;
}

CDuiString CControlUI::GetText() const { return ReadOnOwner(m_sText); }

void CControlUI::SetText(LPCWSTR pstrText)
{
    // Copied before the thread check, since the posted closure outlives the caller's pointer.
    CDuiString text(pstrText);
    if (RunOnOwner([this, text] { SetText(text.c_str()); })) return;
    // Setting the same text again costs no repaint.
    if (m_sText == text) return;
    m_sText = text;
    Invalidate();
}

CDuiString CControlUI::GetToolTip() const { return ReadOnOwner(m_sToolTip); }

void CControlUI::SetToolTip(LPCWSTR pstrText)
{
    CDuiString text(pstrText);
    if (RunOnOwner([this, text] { SetToolTip(text.c_str()); })) return;
    m_sToolTip = text;
}

void CControlUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    if (RunOnOwner([this, rc, bNeedInvalidate] { SetPos(rc, bNeedInvalidate); })) return;
    // An inverted rectangle collapses to zero size at its left or top edge.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    if (m_bFloat && m_pParent) {
        // Kept relative to the parent, so that the next layout puts it back here.
        RECT parent = m_pParent->GetPos();
        // With the parent at 100,50 a move to 130,70,180,90 stores the offset 30,20 and the size
        // 50 by 20, which is what CContainerUI::SetFloatPos reads back.
        m_cXY = {rc.left - parent.left, rc.top - parent.top};
        m_cxyFixed = {rc.right - rc.left, rc.bottom - rc.top};
    }
    // What was drawn where the control was goes too (a fill that shrinks, a control that moves).
    if (bNeedInvalidate && !EqualRect(&m_rcItem, &rc)) Invalidate();
    // Invalidate works on m_rcItem, so the old area has to be reported before this assignment and
    // the new one after it.
    m_rcItem = rc;
    if (bNeedInvalidate) Invalidate();
}

void CControlUI::SetPadding(RECT rcPadding)
{
    if (RunOnOwner([this, rcPadding] { SetPadding(rcPadding); })) return;
    m_rcPadding = rcPadding;
    NeedParentUpdate();
}

void CControlUI::SetFixedXY(SIZE szXY)
{
    if (RunOnOwner([this, szXY] { SetFixedXY(szXY); })) return;
    m_cXY = szXY;
    NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx)
{
    if (RunOnOwner([this, cx] { SetFixedWidth(cx); })) return;
    // Negative widths become 0, which the container layouts read as "no width of its own".
    m_cxyFixed.cx = cx < 0 ? 0 : cx;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy)
{
    if (RunOnOwner([this, cy] { SetFixedHeight(cy); })) return;
    m_cxyFixed.cy = cy < 0 ? 0 : cy;
    NeedParentUpdate();
}

void CControlUI::SetFloat(bool bFloat)
{
    if (RunOnOwner([this, bFloat] { SetFloat(bFloat); })) return;
    m_bFloat = bFloat;
    NeedParentUpdate();
}

// The offered room is ignored here; an override can use it to fit its content. A 0 in either
// direction leaves that extent to the layout.
SIZE CControlUI::EstimateSize(SIZE) { return m_cxyFixed; }

void CControlUI::SetBkColor(DWORD dwBackColor) { SetAndInvalidate(m_dwBackColor, dwBackColor); }

CDuiString CControlUI::GetBkImage() const { return ReadOnOwner(m_sBkImage); }

void CControlUI::SetBkImage(LPCWSTR pStrImage) { SetAndInvalidate(m_sBkImage, pStrImage); }

void CControlUI::SetBorderColor(DWORD dwBorderColor) { SetAndInvalidate(m_dwBorderColor, dwBorderColor); }

void CControlUI::SetBorderSize(int nSize) { SetAndInvalidate(m_nBorderSize, nSize); }

void CControlUI::SetBorderRound(SIZE cxyRound) { SetAndInvalidate(m_cxyBorderRound, cxyRound); }

void CControlUI::SetImageScaledOnce(bool bScaledOnce) { SetAndInvalidate(m_bImageScaledOnce, bScaledOnce); }

void CControlUI::SetVisible(bool bVisible)
{
    if (RunOnOwner([this, bVisible] { SetVisible(bVisible); })) return;
    if (m_bVisible == bVisible) return;
    m_bVisible = bVisible;
    if (!bVisible && m_pManager && m_pManager->GetFocus()) {
        // A hidden control (or one inside it) gives the focus up.
        for (CControlUI* p = m_pManager->GetFocus(); p; p = p->GetParent()) {
            if (p == this) {
                m_pManager->SetFocus(nullptr);
                break;
            }
        }
    }
    // Invalidate does nothing for a hidden control, so hiding relies on this update to get the old
    // picture replaced.
    NeedParentUpdate();
}

void CControlUI::SetEnabled(bool bEnable)
{
    if (RunOnOwner([this, bEnable] { SetEnabled(bEnable); })) return;
    if (m_bEnabled == bEnable) return;
    m_bEnabled = bEnable;
    Invalidate();
}

bool CControlUI::IsFocused() const { return m_pManager && m_pManager->GetFocus() == this; }

void CControlUI::SetFocus()
{
    if (RunOnOwner([this] { SetFocus(); })) return;
    if (m_pManager) m_pManager->SetFocus(this);
}

// Only tells whether the control may be activated; derived classes add the action.
bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool)
{
    if (m_pManager != pManager) {
        // The old manager lets go before the new one takes over, so the control is not registered
        // with both. A null pManager detaches it.
        if (m_pManager) m_pManager->UnregisterControl(this);
        if (pManager) pManager->RegisterControl(this);
    } else if (pManager) {
        pManager->RegisterControl(this);
    }
    m_pManager = pManager;
    m_pParent = pParent;
}

CControlUI* CControlUI::FindControlByName(LPCWSTR pstrName)
{
    if (pstrName && m_sName == pstrName) return this;
    return nullptr;
}

CControlUI* CControlUI::FindControlAt(POINT pt)
{
    // The enabled state is not checked, so a disabled control is still found. PtInRect leaves out
    // the right and bottom edges.
    if (!m_bVisible || !m_bMouseEnabled || !PtInRect(&m_rcItem, pt)) return nullptr;
    return this;
}

void CControlUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    // The null checks come first because the hand-over copies both strings. Derived classes deal
    // with their own names and pass the rest here, where an unknown name has no effect.
    if (!pstrName || !pstrValue || RunAttributeOnOwner(pstrName, pstrValue)) return;
    const std::wstring n = pstrName;
    DWORD color = 0;
    RECT rc{};
    if (n == L"pos") {
        CRenderEngine::ParseRect(pstrValue, rc);
        // The rectangle is kept as offset and size: 10,20,110,50 becomes offset 10,20 and size 100
        // by 30. The container layouts use the offset only for floating controls, the size for the
        // others as well.
        m_cXY = {rc.left, rc.top};
        m_cxyFixed = {rc.right - rc.left < 0 ? 0 : rc.right - rc.left,
                      rc.bottom - rc.top < 0 ? 0 : rc.bottom - rc.top};
        if (m_bFloat && m_pParent) {
            RECT parent = m_pParent->GetPos();
            // A floating control gets its new rectangle at once, so code that reads it before the
            // next layout sees the right place.
            m_rcItem = {parent.left + m_cXY.cx, parent.top + m_cXY.cy, parent.left + m_cXY.cx + m_cxyFixed.cx,
                        parent.top + m_cXY.cy + m_cxyFixed.cy};
        }
        NeedParentUpdate();
    } else if (n == L"width") {
        SetFixedWidth(_wtoi(pstrValue));
    } else if (n == L"height") {
        SetFixedHeight(_wtoi(pstrValue));
    } else if (n == L"padding") {
        CRenderEngine::ParseRect(pstrValue, rc);
        SetPadding(rc);
    } else if (n == L"float") {
        SetFloat(CRenderEngine::ParseBool(pstrValue));
    } else if (n == L"bkcolor" || n == L"bkcolor1") {
        // A colour that does not parse leaves the current one in place.
        if (CRenderEngine::ParseColor(pstrValue, color)) SetBkColor(color);
    } else if (n == L"bordercolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) SetBorderColor(color);
    } else if (n == L"bordersize") {
        SetBorderSize(_wtoi(pstrValue));
    } else if (n == L"borderround") {
        SIZE sz{};
        CRenderEngine::ParseSize(pstrValue, sz);
        SetBorderRound(sz);
    } else if (n == L"bkimage") {
        SetBkImage(pstrValue);
    } else if (n == L"scaleonce") {
        SetImageScaledOnce(CRenderEngine::ParseBool(pstrValue));
    } else if (n == L"name") {
        SetName(pstrValue);
    } else if (n == L"text") {
        SetText(pstrValue);
    } else if (n == L"tooltip") {
        SetToolTip(pstrValue);
    } else if (n == L"userdata") {
        SetUserData(pstrValue);
    } else if (n == L"visible") {
        SetVisible(CRenderEngine::ParseBool(pstrValue));
    } else if (n == L"enabled") {
        SetEnabled(CRenderEngine::ParseBool(pstrValue));
    } else if (n == L"mouse") {
        SetMouseEnabled(CRenderEngine::ParseBool(pstrValue));
    }
}

void CControlUI::ApplyAttributeList(LPCWSTR pstrList)
{
    if (!pstrList) return;
    CDuiString list(pstrList);
    if (RunOnOwner([this, list] { ApplyAttributeList(list.c_str()); })) return;
    // name="value" pairs separated by one blank; anything else ends the list.
    const wchar_t* p = list.c_str();
    while (*p) {
        const wchar_t* nameStart = p;
        while (*p && *p != L'=') ++p;
        // A malformed pair stops the parsing, but the pairs before it have already been applied.
        if (*p != L'=') return;
        std::wstring name(nameStart, p);
        ++p;
        if (*p != L'"') return;
        ++p;
        const wchar_t* valueStart = p;
        while (*p && *p != L'"') ++p;
        // The next quote ends the value, whatever precedes it, so a value cannot contain one.
        // Blanks inside the quotes are kept: text="b c" sets "b c".
        if (*p != L'"') return;
        std::wstring value(valueStart, p);
        ++p;
        SetAttribute(name.c_str(), value.c_str());
        if (*p == 0) return;
        if (*p != L' ') return;
        ++p;
    }
}

void CControlUI::Invalidate()
{
    // Without a manager, or while hidden, there is nothing on screen to refresh.
    if (m_pManager && m_bVisible) m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate()
{
    if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate()
{
    if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::DoEvent(TEventUI&) {}

bool CControlUI::TrackHot(const TEventUI& event, UINT& uState, bool bEnabledOnly)
{
    if (event.Type == UIEVENT_MOUSEENTER) {
        // Entering a disabled control with bEnabledOnly set leaves the flag alone, yet still
        // returns true because the event has been dealt with.
        if (!bEnabledOnly || IsEnabled()) {
            uState |= UISTATE_HOT;
            Invalidate();
        }
        return true;
    }
    if (event.Type == UIEVENT_MOUSELEAVE) {
        // Cleared whether or not the control is enabled, so one that was disabled under the mouse
        // does not stay hot.
        uState &= ~UISTATE_HOT;
        Invalidate();
        return true;
    }
    return false;
}

void CControlUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    // The overlap is stored in m_rcPaint, which the two-argument DrawImage uses as its clip, so
    // the Paint steps depend on this line having run. Later steps draw over earlier ones.
    if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return;
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
}

void CControlUI::PaintBkColor(HDC hDC)
{
    COLORREF key = 0;
    // The comparison requires a non-zero alpha byte: 0xFF112233 passes, 0x00112233 does not.
    // Transparent backgrounds thus take the ordinary path even if their colour equals the key.
    if (m_pManager && m_dwBackColor > 0x00FFFFFF && m_pManager->GetLayeredColorKey(&key) &&
        CRenderEngine::ToColorRef(m_dwBackColor) == key) {
        // Smoothed edges would leave a fringe of near-key pixels that the key does not clear.
        CRenderEngine::DrawSolidColor(hDC, m_rcItem, m_dwBackColor, m_cxyBorderRound);
        return;
    }
    CRenderEngine::DrawColor(hDC, m_rcItem, m_dwBackColor, m_cxyBorderRound);
}

void CControlUI::PaintBkImage(HDC hDC)
{
    if (!m_sBkImage.empty()) DrawImage(hDC, m_sBkImage.c_str());
}

void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC)
{
    CRenderEngine::DrawBorder(hDC, m_rcItem, m_nBorderSize, m_dwBorderColor, m_cxyBorderRound);
}

bool CControlUI::HandleNativeMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

// Meant for use inside DoPaint, while m_rcPaint describes the current repaint; elsewhere pass a
// clip yourself.
bool CControlUI::DrawImage(HDC hDC, LPCWSTR pStrImage) { return DrawImage(hDC, pStrImage, m_rcPaint); }

bool CControlUI::DrawImage(HDC hDC, LPCWSTR pStrImage, const RECT& rcClip)
{
    // A null or empty image string draws nothing and returns false, so callers need not test for
    // an unset image.
    if (!pStrImage || !*pStrImage) return false;
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, rcClip, pStrImage, m_cxyBorderRound,
                                          m_bImageScaledOnce);
}

}  // namespace DuiLib
