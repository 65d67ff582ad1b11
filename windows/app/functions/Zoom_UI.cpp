/*
 * Runs a click-through layered window that dims the last monitor, and keeps one shared record of
 * it for other threads. CreateZoomWindow builds the window and then fills the record, GetZoomVeil
 * hands out copies under its lock, and CloseZoomWindow sends the teardown through the stored link.
 * The window waits at no size until PlaceTopmost spreads it over the monitor.
 */
#include "windows/app/functions/Zoom_UI.h"

#include <mutex>

#include "core/KMBSync.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr DWORD kWindowStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
constexpr UINT_PTR kVeilTimer = 1;

struct VeilHolder {
    KMBMutex lock;
    ZoomVeil veil;
};

VeilHolder& Holder()
{
    static VeilHolder holder;
    return holder;
}

// Clears the record only if it still names this window, so an older veil going away cannot erase a
// later one. In a normal close the second call, from OnFinalMessage, finds nothing to clear.
void ForgetVeil(Zoom_UI* window)
{
    VeilHolder& holder = Holder();
    std::lock_guard<KMBMutex> guard(holder.lock);
    if (holder.veil.window == window) holder.veil = ZoomVeil{};
}

}  // namespace

void Zoom_UI::InitWindow()
{
    CenterWindow();
    m_pBackground = m_pm.FindControl(L"windowbackground");
    m_alpha = CPresenterConfig::GetInstance()->GetZoomAlpha();
    // Clicks go to the presentation under the veil.
    const LONG_PTR exStyle = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    // The layered style has to be on before ApplyAlpha, since Windows takes a colour key and alpha
    // only for a layered window.
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    ApplyAlpha();
    m_bAlive = true;
    ToggleToolWindowStyle(m_hWnd);
    Collapse();
}

LRESULT Zoom_UI::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = TRUE;
    return 0;
}

void Zoom_UI::ApplyAlpha()
{
    // Pixels in the key colour vanish and the rest is blended: alpha 100 of 255 is about 39
    // percent opaque.
    m_pm.SetLayeredAttributes(kZoomVeilColorKey, static_cast<BYTE>(m_alpha), LWA_COLORKEY | LWA_ALPHA);
}

void Zoom_UI::PlaceTopmost()
{
    m_alpha = CPresenterConfig::GetInstance()->GetZoomAlpha();
    ApplyAlpha();
    MonitorRect monitor;
    int width = 0;
    int height = 0;
    GetExtendedMonitorRect(&monitor, &width, &height);
    SetWindowPos(m_hWnd, HWND_TOPMOST, monitor.x, monitor.y, monitor.width, monitor.height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void Zoom_UI::Collapse() { SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE); }

void Zoom_UI::CloseProcedure()
{
    WriteLog(KMB_LOG_INFO, "Zoom_UI::CloseProcedure()");
    ::KillTimer(m_hWnd, kVeilTimer);
    m_bAlive = false;
    // Out of the record before the window is destroyed, so no thread fetches a veil that is about
    // to go.
    ForgetVeil(this);
    SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, SPIF_SENDCHANGE);
    ShowCursor(TRUE);
    // Not Close: the window refuses a close; the object goes with the window.
    DestroyWindow(m_hWnd);
}

void Zoom_UI::Notify(DuiLib::TNotifyUI&) {}

LRESULT Zoom_UI::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    return 0;
}

void Zoom_UI::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    ForgetVeil(this);
    delete this;
}

void CreateZoomWindow()
{
    if (GetZoomVeil().window) return;
    auto* veil = new Zoom_UI;
    if (!veil->Create(nullptr, L"", kWindowStyle, 0, 0, 0, 500, 500)) {
        delete veil;
        return;
    }
    veil->ShowWindow(true, false);
    VeilHolder& holder = Holder();
    std::lock_guard<KMBMutex> guard(holder.lock);
    holder.veil.window = veil;
    holder.veil.link = veil->m_pm.GetLink();
}

void CloseZoomWindow()
{
    const ZoomVeil veil = GetZoomVeil();
    if (!veil.window) return;
    Zoom_UI* window = veil.window;
    veil.link.Call([window] { window->CloseProcedure(); });
}

ZoomVeil GetZoomVeil()
{
    VeilHolder& holder = Holder();
    std::lock_guard<KMBMutex> guard(holder.lock);
    return holder.veil;
}
