/*
 * Keeps the entries as child controls, remembers the chosen one by index and shows the list in a
 * separate pop-up window. Activate creates that window and CloseDropDown detaches and ends it; a
 * non-null m_pDropWnd means the list is open. AddAt, RemoveAt and RemoveAll adjust m_iCurSel
 * whenever entries move, and SelectItem is where a choice is checked and announced. Layout, hit
 * testing and painting go past the container to CControlUI, so the entries take no part in them
 * inside the combo.
 */
#include "windows/ui/CComboUI.h"

#include <cwchar>

#include "windows/ui/CComboWnd.h"
#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/CRenderEngine.h"

namespace DuiLib {

CComboUI::CComboUI() = default;

// Cuts the open list loose from the combo before the combo's memory goes.
CComboUI::~CComboUI() { CloseDropDown(); }

LPCWSTR CComboUI::GetClass() const { return L"ComboUI"; }

void* CComboUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Combo") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

UINT CComboUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : 0; }

// Gives the chosen entry's text, or the combo's own text when nothing is chosen. A call that
// CheckOwnerThread reports gets an empty string.
CDuiString CComboUI::GetText() const
{
    if (m_pManager && m_pManager->CheckOwnerThread("control read off its window's thread"))
        return CDuiString();
    CControlUI* item = GetItemAt(m_iCurSel);
    return item ? item->GetText() : m_sText;
}

// True from a call passed to the owner thread says only that it was passed on, not that the index
// was valid. Choosing the current index again succeeds without an event. With an entry chosen, -1
// is refused, so this cannot clear the selection; removing entries can.
bool CComboUI::SelectItem(int iIndex, bool bTakeFocus, bool bTriggerEvent)
{
    if (RunOnOwner(
            [this, iIndex, bTakeFocus, bTriggerEvent] { SelectItem(iIndex, bTakeFocus, bTriggerEvent); }))
        return true;
    if (iIndex == m_iCurSel) return true;
    if (iIndex < 0 || iIndex >= GetCount()) return false;
    const int old = m_iCurSel;
    m_iCurSel = iIndex;
    if (bTakeFocus) SetFocus();
    Invalidate();
    // The open list is a window of its own, which the Invalidate above does not cover.
    if (m_pDropWnd && m_pDropWnd->GetHWND()) InvalidateRect(m_pDropWnd->GetHWND(), nullptr, FALSE);
    if (bTriggerEvent && m_pManager) {
        // WPARAM carries the new index and LPARAM the old one, -1 if nothing was chosen. m_iCurSel
        // already holds the new index when the handler runs.
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(iIndex),
                               static_cast<LPARAM>(old));
    }
    return true;
}

bool CComboUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl) return false;
    if (PostAddAt(pControl, iIndex)) return true;
    if (!CContainerUI::AddAt(pControl, iIndex)) return false;
    // Keeps the same entry chosen: with 2 selected, inserting at 1 or 2 makes it 3, while
    // inserting at 3 leaves it at 2.
    if (m_iCurSel >= iIndex) ++m_iCurSel;
    return true;
}

bool CComboUI::RemoveAt(int iIndex)
{
    if (RunOnOwner([this, iIndex] { RemoveAt(iIndex); })) return true;
    // The list is closed before the entry goes away, and it closes even if the index then proves
    // to be invalid.
    CloseDropDown();
    if (!CContainerUI::RemoveAt(iIndex)) return false;
    // With entry 2 chosen, removing 2 clears the selection, removing 0 moves it to 1 and removing
    // 3 changes nothing. No selection event is sent.
    if (iIndex == m_iCurSel) {
        m_iCurSel = -1;
    } else if (iIndex < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CComboUI::RemoveAll()
{
    if (RunOnOwner([this] { RemoveAll(); })) return;
    CloseDropDown();
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

// Opening a list that is already open succeeds without a second window or notification. If Open
// fails, the object is deleted and the pointer cleared, so the combo counts as closed again.
bool CComboUI::Activate()
{
    if (!CContainerUI::Activate()) return false;
    if (m_pDropWnd) return true;
    m_pDropWnd = new CComboWnd(this);
    if (!m_pDropWnd->Open()) {
        delete m_pDropWnd;
        m_pDropWnd = nullptr;
        return false;
    }
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_DROPDOWN);
    // PaintStatusImage shows the pushed picture while the list exists, so the combo has to be
    // redrawn.
    Invalidate();
    return true;
}

void CComboUI::CloseDropDown()
{
    if (!m_pDropWnd) return;
    CComboWnd* drop = m_pDropWnd;
    // Cleared before anything else, so that a call coming back in while the window is being
    // destroyed returns at the first line.
    m_pDropWnd = nullptr;
    drop->Detach();
    HWND hWnd = drop->GetHWND();
    if (hWnd && IsWindow(hWnd)) {
        // DestroyWindow works only on the thread that created the window; from another thread the
        // window is asked to close by message instead.
        if (GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId()) {
            DestroyWindow(hWnd);
        } else {
            PostMessageW(hWnd, WM_CLOSE, 0, 0);
        }
    }
}

HWND CComboUI::GetDropWindow() const { return m_pDropWnd ? m_pDropWnd->GetHWND() : nullptr; }

void CComboUI::SetDropBoxSize(SIZE szDropBox)
{
    if (RunOnOwner([this, szDropBox] { SetDropBoxSize(szDropBox); })) return;
    m_szDropBox = szDropBox;
}

void CComboUI::SetNormalImage(LPCWSTR pStrImage) { SetAndInvalidate(m_sNormalImage, pStrImage); }
void CComboUI::SetHotImage(LPCWSTR pStrImage) { SetAndInvalidate(m_sHotImage, pStrImage); }
void CComboUI::SetPushedImage(LPCWSTR pStrImage) { SetAndInvalidate(m_sPushedImage, pStrImage); }
void CComboUI::SetDisabledImage(LPCWSTR pStrImage) { SetAndInvalidate(m_sDisabledImage, pStrImage); }

void CComboUI::SetTextColor(DWORD dwColor) { SetAndInvalidate(m_dwTextColor, dwColor); }

void CComboUI::SetFont(int index) { SetAndInvalidate(m_iFont, index); }

// An entry's own fixed height wins if it is above 0; otherwise the common item height applies.
int CComboUI::GetItemHeight(int iIndex) const
{
    CControlUI* item = GetItemAt(iIndex);
    if (item && item->GetFixedHeight() > 0) return item->GetFixedHeight();
    return m_nItemHeight;
}

void CComboUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    // The entries live in the pop-up list, not inside the combo.
    CControlUI::SetPos(rc, bNeedInvalidate);
}

// A hit gives the combo itself, not one of its entries.
CControlUI* CComboUI::FindControlAt(POINT pt) { return CControlUI::FindControlAt(pt); }

void CComboUI::DoEvent(TEventUI& event)
{
    if (TrackHot(event, m_uButtonState, false)) return;
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (IsEnabled()) Activate();
            return;
        case UIEVENT_KEYDOWN:
            if (!IsEnabled()) return;
            if (event.chKey == VK_UP || event.chKey == VK_LEFT) {
                // With the first entry chosen, or none, there is nothing above to move to.
                if (m_iCurSel > 0) SelectItem(m_iCurSel - 1);
            } else if (event.chKey == VK_DOWN || event.chKey == VK_RIGHT) {
                // From no selection (-1) this picks entry 0. At the end it relies on the range
                // check in SelectItem: with three entries, 3 is refused and 2 stays.
                SelectItem(m_iCurSel + 1);
            } else if (event.chKey == VK_ESCAPE || event.chKey == VK_RETURN) {
                CloseDropDown();
            }
            return;
        default:
            CContainerUI::DoEvent(event);
    }
}

void CComboUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue || RunAttributeOnOwner(pstrName, pstrValue)) return;
    const std::wstring name = pstrName;
    DWORD color = 0;
    RECT rc{};
    SIZE sz{};
    if (name == L"dropboxsize") {
        CRenderEngine::ParseSize(pstrValue, sz);
        SetDropBoxSize(sz);
    } else if (name == L"normalimage") {
        SetNormalImage(pstrValue);
    } else if (name == L"hotimage") {
        SetHotImage(pstrValue);
    } else if (name == L"pushedimage") {
        SetPushedImage(pstrValue);
    } else if (name == L"disabledimage") {
        SetDisabledImage(pstrValue);
    } else if (name == L"textcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) SetTextColor(color);
    } else if (name == L"font") {
        // A negative index makes PaintText use the item font.
        SetFont(_wtoi(pstrValue));
    } else if (name == L"textpadding") {
        CRenderEngine::ParseRect(pstrValue, rc);
        m_rcTextPadding = rc;
    } else if (name == L"itemtextcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) m_dwItemTextColor = color;
    } else if (name == L"itembkcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) m_dwItemBkColor = color;
    } else if (name == L"itemselectedtextcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) m_dwItemSelectedTextColor = color;
    } else if (name == L"itemselectedbkcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) m_dwItemSelectedBkColor = color;
    } else if (name == L"itemhottextcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) m_dwItemHotTextColor = color;
    } else if (name == L"itemhotbkcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) m_dwItemHotBkColor = color;
    } else if (name == L"itemfont") {
        m_iItemFont = _wtoi(pstrValue);
    } else if (name == L"itemtextpadding") {
        CRenderEngine::ParseRect(pstrValue, rc);
        m_rcItemTextPadding = rc;
    } else if (name == L"itemheight") {
        // _wtoi gives 0 for text that is not a number, so "24" sets 24 while "0" or "abc" keeps
        // the previous height.
        m_nItemHeight = _wtoi(pstrValue) > 0 ? _wtoi(pstrValue) : m_nItemHeight;
    } else {
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }
}

void CComboUI::DoPaint(HDC hDC, const RECT& rcPaint) { CControlUI::DoPaint(hDC, rcPaint); }

// Each state whose picture does not draw falls through to the next test, down to the normal
// picture. Pushed here means that the list is open, not that the mouse button is held.
void CComboUI::PaintStatusImage(HDC hDC)
{
    if (!IsEnabled() && DrawImage(hDC, m_sDisabledImage.c_str())) return;
    if (m_pDropWnd && DrawImage(hDC, m_sPushedImage.c_str())) return;
    if ((m_uButtonState & UISTATE_HOT) && DrawImage(hDC, m_sHotImage.c_str())) return;
    DrawImage(hDC, m_sNormalImage.c_str());
}

// Draws the chosen entry's text inside the combo's padding. With nothing chosen it draws nothing,
// even if GetText would return the combo's own text.
void CComboUI::PaintText(HDC hDC)
{
    CControlUI* item = GetItemAt(m_iCurSel);
    if (!item) return;
    // 0 counts as not set, so the entries' colour stands in. The disabled colour on the next line
    // overrides both.
    DWORD color = m_dwTextColor ? m_dwTextColor : m_dwItemTextColor;
    if (!IsEnabled()) color = m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA;
    RECT rc = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
               m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    CRenderEngine::DrawTextString(hDC, m_pManager, rc, item->GetText().c_str(), color,
                                  m_iFont >= 0 ? m_iFont : m_iItemFont,
                                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

}  // namespace DuiLib
