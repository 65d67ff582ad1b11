/*
 * Keeps a top-most window that has no size until MoveTo puts it at a point, and that Shrink takes
 * back to nothing; neither call activates it.
 */
#include "windows/app/functions/CPostilPencilUI.h"

#include "windows/app/util/WindowUtils.h"

void CPostilPencilUI::InitWindow()
{
    Shrink();
    m_pBackground = m_pm.FindControl(L"windowbackground");
    ToggleToolWindowStyle(m_hWnd);
}

LRESULT CPostilPencilUI::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = TRUE;
    return 0;
}

void CPostilPencilUI::MoveTo(POINT point)
{
    SetWindowPos(m_hWnd, HWND_TOPMOST, point.x, point.y, kSize, kSize, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CPostilPencilUI::Shrink() { SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE); }
