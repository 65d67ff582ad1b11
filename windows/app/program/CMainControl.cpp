/*
 * Hosts the main page in a skinned window and moves that window by hand, since it has no system
 * caption. InitWindow creates the page, after which notifications and custom messages are
 * forwarded to it. A press in the top band starts a drag, mouse moves shift the window and the
 * release ends it; closing only hides the window.
 */
#include "windows/app/program/CMainControl.h"

#include <windowsx.h>

#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"

CMainControl::CMainControl(LPCWSTR skinFile) : m_strSkinFile(skinFile) {}

CMainControl::~CMainControl() = default;

void CMainControl::InitWindow()
{
    CenterWindowOnFirstMonitor(m_hWnd);
    SetMainWindowHandle(m_hWnd);
    // The page looks up its controls in m_pm while it is constructed, so the skin must already be
    // loaded. Init then loads the settings and language texts that Show reads.
    m_pMainPage = std::make_unique<CMainPageUI>(m_pm, m_hWnd);
    m_pMainPage->Init();
    m_pMainPage->Show(true);
    ToggleToolWindowStyle(m_hWnd);
}

void CMainControl::Notify(DuiLib::TNotifyUI& msg)
{
    if (m_pMainPage) m_pMainPage->Notify(msg);
}

LRESULT CMainControl::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
{
    // Left unhandled, as in the two other mouse handlers, so the skin's controls still receive the
    // message.
    bHandled = FALSE;
    WriteLog(KMB_LOG_DEBUG, "OnLButtonDown");
    const POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (client.y < kDragBandHeight) {
        GetCursorPos(&m_ptDragStart);
        GetWindowRect(m_hWnd, &m_rcDragStart);
        m_bDragging = true;
        // Capture keeps the moves and the release coming when the cursor leaves the window.
        SetCapture(m_hWnd);
    }
    return 0;
}

LRESULT CMainControl::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    WriteLog(KMB_LOG_DEBUG, "OnLButtonUp");
    if (m_bDragging) {
        m_bDragging = false;
        ReleaseCapture();
    }
    return 0;
}

LRESULT CMainControl::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (!m_bDragging) return 0;
    // Screen coordinates: the client origin moves with the window.
    POINT cursor{};
    GetCursorPos(&cursor);
    // Offsets the starting rectangle by the whole cursor travel, so rounding or lost moves cannot
    // add up: a window begun at 200,100 with the cursor gone 30 right and 10 up lands at 230,90.
    RECT rc = m_rcDragStart;
    OffsetRect(&rc, cursor.x - m_ptDragStart.x, cursor.y - m_ptDragStart.y);
    SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PostMessageW(m_hWnd, WM_ON_UPDATE_FLOATING_LAYER, 0, 0);
    return 0;
}

LRESULT CMainControl::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Alt+F4 or the system menu: only the tray's close entry ends the program, and in order.
    bHandled = TRUE;
    if (m_pMainPage) {
        m_pMainPage->HideToTray();
    } else {
        ShowWindow(m_hWnd, SW_HIDE);
    }
    return 0;
}

LRESULT CMainControl::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // Messages can arrive before InitWindow has created the page.
    if (!m_pMainPage) {
        bHandled = FALSE;
        return 0;
    }
    return m_pMainPage->HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}
