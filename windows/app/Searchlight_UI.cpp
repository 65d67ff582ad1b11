/*
 * Covers a monitor area with a black layered window and moves a rounded hole control about on it.
 * InitWindow finds the controls and sets up the layering; Show then reloads the settings, spreads
 * the window over the monitor and calls DrawRegion, which places the hole and the centre mark
 * round a screen point. The colour key makes matching pixels see-through, and alpha sets how dark
 * the rest is. A change of alpha is posted as WM_ON_APPLY_ALPHA, so the window's own thread
 * applies it.
 */
#include "windows/app/Searchlight_UI.h"

#include <utility>

#include "windows/app/CPresenterConfig.h"
#include "windows/app/MonitorUtils.h"
#include "windows/app/WindowUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr DWORD kBackgroundColor = 0xFF000000;
// Half the side of the centre mark.
constexpr int kMouseCenterHalf = 14;

}  // namespace

// The hole's height comes from the width. For client (500,400), width 200, ratio 0.5 and rounding
// 0.25, the height is 100, the corner 50 by 25 and the rect 400,350,600,450. Halves are cut to
// whole pixels, so a width of 201 also spans 200.
SearchlightHole ComputeSearchlightHole(POINT client, int width, float aspectRatio, float borderRound)
{
    const int height = static_cast<int>(width * aspectRatio);
    SearchlightHole hole;
    hole.corner = {static_cast<LONG>(width * borderRound), static_cast<LONG>(height * borderRound)};
    hole.rect = {client.x - width / 2, client.y - height / 2, client.x + width / 2, client.y + height / 2};
    return hole;
}

Searchlight_UI::Searchlight_UI(StopFunctionCallback stopFunction) : m_stopFunction(std::move(stopFunction)) {}

void Searchlight_UI::InitWindow()
{
    m_pBackground = m_pm.FindControl(L"windowbackground");
    if (m_pBackground) m_pBackground->SetBkColor(kBackgroundColor);
    m_pHole = m_pm.FindControl(L"tanzhaodeng");
    // Stays hidden until DrawRegion has a place for it.
    if (m_pHole) m_pHole->SetVisible(false);
    m_pMouseCenter = m_pm.FindControl(L"SearchLight_Mouse_Center");
    LoadSettings();

    // Clicks pass through to whatever is under the spotlight.
    const LONG_PTR exStyle = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    // Comes after the style change, since Windows refuses layered attributes on a window without
    // WS_EX_LAYERED.
    ApplyAlpha();
    HideWindow();
    ToggleToolWindowStyle(m_hWnd);
}

void Searchlight_UI::LoadSettings()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_width = config->GetSearchlightWidth();
    m_height = config->GetSearchlightHeight();
    m_showMouse = config->GetSearchlightShowMouse();
    m_saveStatu = config->GetSearchlightSaveStatu();
    m_aspectRatio = config->GetSearchlightAspectRatio();
    m_borderRound = config->GetSearchlightBorderRound();
    m_alpha = config->GetSearchlightAlpha();
}

void Searchlight_UI::ApplyAlpha()
{
    m_appliedAlpha = m_alpha;
    m_pm.SetLayeredAttributes(kSearchlightColorKey, static_cast<BYTE>(m_alpha), LWA_COLORKEY | LWA_ALPHA);
}

void Searchlight_UI::Show(POINT point)
{
    MonitorRect monitor;
    int monitorWidth = 0;
    int monitorHeight = 0;
    GetExtendedMonitorRect(&monitor, &monitorWidth, &monitorHeight);
    LoadSettings();
    if (m_alpha != m_appliedAlpha) {
        // Recorded before posting, so a second Show with the same alpha posts nothing and the
        // handler finds the value it has to apply.
        m_appliedAlpha = m_alpha;
        PostMessageW(m_hWnd, WM_ON_APPLY_ALPHA, 0, 0);
    }
    // Placed before DrawRegion, whose ScreenToClient depends on where the window is.
    SetWindowPos(m_hWnd, HWND_TOPMOST, monitor.x, monitor.y, monitor.width, monitor.height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    DrawRegion(point);
    WriteLog(KMB_LOG_INFO, "Searchlight_UI::Show x:%d y:%d", static_cast<int>(point.x),
             static_cast<int>(point.y));
}

void Searchlight_UI::HideWindow() { SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE); }

void Searchlight_UI::SetSize(int width, int height, POINT point)
{
    m_width = width;
    m_height = height;
    Show(point);
    if (CPresenterConfig::GetInstance()->IsMouseDevice()) DrawRegion(point);
}

void Searchlight_UI::DrawRegion(POINT point)
{
    if (!m_pHole || !m_pMouseCenter) return;
    POINT client = point;
    ScreenToClient(m_hWnd, &client);
    const SearchlightHole hole = ComputeSearchlightHole(client, m_width, m_aspectRatio, m_borderRound);
    // The old place goes back to dark: a moved control repaints only where it is now.
    m_pHole->Invalidate();
    m_pHole->SetBorderRound(hole.corner);
    m_pHole->SetPos(hole.rect);
    m_pHole->SetVisible(true);
    m_pHole->Invalidate();

    // Marks the old place of the centre mark for repainting, whether it is hidden or moved next.
    m_pMouseCenter->Invalidate();
    if (!m_showMouse) {
        m_pMouseCenter->SetVisible(false);
        return;
    }
    // A square of 28 pixels: client (500,400) gives 486,386,514,414.
    m_pMouseCenter->SetPos({client.x - kMouseCenterHalf, client.y - kMouseCenterHalf,
                            client.x + kMouseCenterHalf, client.y + kMouseCenterHalf});
    m_pMouseCenter->SetVisible(true);
    m_pMouseCenter->Invalidate();
}

void Searchlight_UI::Notify(DuiLib::TNotifyUI& msg)
{
    // The window takes no clicks of its own.
    if (msg.sType == L"click") return;
}

LRESULT Searchlight_UI::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (uMsg == WM_RBUTTONUP) {
        WriteLog(KMB_LOG_INFO, "Searchlight_UI::HandleCustomMessage WM_RBUTTONUP StopFunction()");
        // The callback may be empty; bHandled stays FALSE here, so the message is not claimed.
        if (m_stopFunction) m_stopFunction(1);
    } else if (uMsg == WM_ON_APPLY_ALPHA) {
        m_pm.SetLayeredAttributes(kSearchlightColorKey, static_cast<BYTE>(m_appliedAlpha),
                                  LWA_COLORKEY | LWA_ALPHA);
        bHandled = TRUE;
    }
    return 0;
}
