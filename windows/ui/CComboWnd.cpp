/*
 * Runs the drop-down list as a window of its own. Open measures and places it and takes the mouse
 * capture; from then on HandleMessage drives highlighting, scrolling, choosing and closing.
 * Entries are read straight from the combo's children. Paint and ItemAt both walk the visible
 * entries from m_iFirst with the same heights and must stay in step, or a click would hit another
 * row than the one drawn. OnFinalMessage deletes the object, so code that destroys the window must
 * not touch members afterwards.
 */
#include "windows/ui/CComboWnd.h"

#include <windowsx.h>

#include "windows/ui/CComboUI.h"
#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/CRenderEngine.h"

namespace DuiLib {

CComboWnd::CComboWnd(CComboUI* pOwner) : m_pOwner(pOwner) {}

LPCWSTR CComboWnd::GetWindowClassName() const { return L"DuiKitComboWnd"; }

int CComboWnd::ContentHeight() const
{
    int height = 0;
    for (int i = 0; i < m_pOwner->GetCount(); ++i) {
        if (m_pOwner->GetItemAt(i)->IsVisible()) height += m_pOwner->GetItemHeight(i);
    }
    return height;
}

bool CComboWnd::Open()
{
    CPaintManagerUI* pm = m_pOwner->GetManager();
    // The combo's rectangle is in client coordinates of the paint window, so without that window
    // the list cannot be placed.
    if (!pm || !pm->GetPaintWindow()) return false;
    HWND host = pm->GetPaintWindow();
    const RECT combo = m_pOwner->GetPos();
    POINT below = {combo.left, combo.bottom};
    POINT above = {combo.left, combo.top};
    ClientToScreen(host, &below);
    ClientToScreen(host, &above);
    const SIZE box = m_pOwner->GetDropBoxSize();
    const int width = box.cx > 0 ? box.cx : combo.right - combo.left;
    // The 2 pixels make up for the top and bottom border, since the height given to Create covers
    // the whole window. Ten entries of 24 pixels need 242, which a box height of 150 cuts to 150.
    int height = ContentHeight() + 2;
    if (box.cy > 0 && height > box.cy) height = box.cy;

    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(host, MONITOR_DEFAULTTONEAREST), &info);
    POINT at = below;
    // The list flips above the combo only if it overflows below and fits above; otherwise it stays
    // below. With a work area from 0 to 1040, a combo from 976 to 1000 and a height of 150, 1150
    // is too low, so the list starts at 826.
    if (below.y + height > info.rcWork.bottom && above.y - height >= info.rcWork.top) {
        at = {above.x, above.y - height};
    }
    Create(host, nullptr, WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, at.x,
           at.y, width, height);
    if (!m_hWnd) return false;
    // Start with the selected entry in view.
    const int selected = m_pOwner->GetCurSel();
    // m_iFirst is still 0 here, so the delta acts as an absolute index, and Scroll limits it.
    if (selected > 0) Scroll(selected);
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    // With the capture, clicks elsewhere in the host window arrive here too, which is how the list
    // learns that it should close.
    SetCapture(m_hWnd);
    return true;
}

void CComboWnd::Scroll(int delta)
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    int first = m_iFirst + delta;
    // Not past the point where the last entry reaches the bottom.
    int lastFirst = m_pOwner->GetCount() - 1;
    int fill = 0;
    // Walks up from the last entry while one more still fits. With ten entries of 24 pixels and a
    // client height of 148, six rows take 144 and a seventh would need 168, so the loop stops at 4
    // and entries 4 to 9 fill the last view.
    while (lastFirst > 0) {
        fill += m_pOwner->GetItemHeight(lastFirst);
        if (fill + m_pOwner->GetItemHeight(lastFirst - 1) > client.bottom) break;
        --lastFirst;
    }
    if (first > lastFirst) first = lastFirst;
    if (first < 0) first = 0;
    if (first != m_iFirst) {
        m_iFirst = first;
        InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

int CComboWnd::ItemAt(POINT pt) const
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    // While the mouse is captured, points outside the window come in as well; they belong to no
    // entry.
    if (!PtInRect(&client, pt)) return -1;
    int y = 0;
    for (int i = m_iFirst; i < m_pOwner->GetCount(); ++i) {
        if (!m_pOwner->GetItemAt(i)->IsVisible()) continue;
        const int h = m_pOwner->GetItemHeight(i);
        if (pt.y >= y && pt.y < y + h) return i;
        y += h;
    }
    return -1;
}

void CComboWnd::Paint(HDC hDC)
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    // Filling the whole client area with an opaque colour makes up for the skipped background
    // erase and gives translucent entry colours a solid ground.
    CRenderEngine::DrawColor(hDC, client, m_pOwner->GetItemBkColor() | 0xFF000000);
    int y = 0;
    const RECT padding = m_pOwner->GetItemTextPadding();
    for (int i = m_iFirst; i < m_pOwner->GetCount() && y < client.bottom; ++i) {
        CControlUI* item = m_pOwner->GetItemAt(i);
        if (!item->IsVisible()) continue;
        const int h = m_pOwner->GetItemHeight(i);
        RECT rc = {client.left, y, client.right, y + h};
        DWORD bk = m_pOwner->GetItemBkColor();
        DWORD text = m_pOwner->GetItemTextColor();
        // The selected look wins over the hot one when the mouse is on the selected entry.
        if (i == m_pOwner->GetCurSel()) {
            bk = m_pOwner->GetItemSelectedBkColor();
            text = m_pOwner->GetItemSelectedTextColor();
        } else if (i == m_iHot) {
            bk = m_pOwner->GetItemHotBkColor();
            text = m_pOwner->GetItemHotTextColor();
        }
        CRenderEngine::DrawColor(hDC, rc, bk);
        RECT textRect = {rc.left + padding.left, rc.top + padding.top, rc.right - padding.right,
                         rc.bottom - padding.bottom};
        CRenderEngine::DrawTextString(hDC, m_pOwner->GetManager(), textRect, item->GetText().c_str(), text,
                                      m_pOwner->GetItemFont(), DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        y += h;
    }
}

LRESULT CComboWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Once Detach has cleared the owner, messages get default handling, because the cases below
    // use m_pOwner unchecked.
    if (!m_pOwner && uMsg != WM_NCDESTROY) return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
    switch (uMsg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(m_hWnd, &ps);
            Paint(hdc);
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        case WM_MOUSEACTIVATE:
            // Together with SW_SHOWNOACTIVATE this keeps the host window active while the list is
            // used.
            return MA_NOACTIVATE;
        case WM_MOUSEMOVE: {
            const int hot = ItemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (hot != m_iHot) {
                m_iHot = hot;
                InvalidateRect(m_hWnd, nullptr, FALSE);
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            RECT client;
            GetClientRect(m_hWnd, &client);
            // The macros keep the sign, which matters because captured clicks left of or above the
            // list have negative coordinates.
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (!PtInRect(&client, pt)) DestroyWindow(m_hWnd);
            return 0;
        }
        case WM_LBUTTONUP: {
            const int index = ItemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            // A release over no entry leaves the list open.
            if (index < 0) return 0;
            // The object is gone once the window is: keep what is needed.
            CComboUI* owner = m_pOwner;
            DestroyWindow(m_hWnd);
            owner->SelectItem(index, false, true);
            return 0;
        }
        case WM_MOUSEWHEEL:
            // Only the direction of the wheel counts: one entry per message, however large the
            // delta.
            Scroll(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -1 : 1);
            return 0;
        case WM_CAPTURECHANGED:
            // Losing the capture closes the list. The close is posted, not done here, so the
            // window and this object outlive the handler that is running.
            if (reinterpret_cast<HWND>(lParam) != m_hWnd) PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_ACTIVATEAPP:
            if (!wParam) PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
            break;
        default:
            break;
    }
    return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

void CComboWnd::OnFinalMessage(HWND)
{
    if (m_pOwner) {
        // The combo must drop its pointer before the object goes. After Detach the combo may be
        // gone already and is left alone.
        m_pOwner->m_pDropWnd = nullptr;
        m_pOwner->Invalidate();
    }
    delete this;
}

}  // namespace DuiLib
