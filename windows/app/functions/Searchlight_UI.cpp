#include "windows/app/functions/Searchlight_UI.h"

#include <utility>

#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/SettingRanges.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/PendingMove.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr DWORD kBackgroundColor = 0xFF000000;
// Half the side of the centre mark.
constexpr int kMouseCenterHalf = 14;
// Under Wine each paint of the keyed window costs about a millisecond whatever its size (the key's
// shape is recomputed over the whole monitor), so moves paint at most once per display frame.
constexpr UINT_PTR kFrameTimerId = 0x5EA1;

}  // namespace

bool SearchlightMoves::Store(POINT p)
{
    point.store(PackPoint(p));
    count.fetch_add(1);
    // Whoever clears the flag loads the point afterwards, so a point stored while it is set is drawn.
    return !queued.exchange(true);
}

SearchlightHole ComputeSearchlightHole(POINT client, int width, float aspectRatio, float borderRound)
{
    const int height = static_cast<int>(width * aspectRatio);
    SearchlightHole hole;
    hole.corner = {static_cast<LONG>(width * borderRound), static_cast<LONG>(height * borderRound)};
    hole.rect = {client.x - width / 2, client.y - height / 2, client.x + width / 2, client.y + height / 2};
    return hole;
}

Searchlight_UI::Searchlight_UI(StopFunctionCallback stopFunction, SearchlightMoveObserver observer)
    : m_stopFunction(std::move(stopFunction)),
      m_paintPacer(kFrameTimerId),
      m_moveObserver(std::move(observer))
{
}

void Searchlight_UI::InitWindow()
{
    m_pBackground = m_pm.FindControl(L"windowbackground");
    if (m_pBackground) m_pBackground->SetBkColor(kBackgroundColor);
    m_pHole = m_pm.FindControl(L"tanzhaodeng");
    if (m_pHole) m_pHole->SetVisible(false);
    m_pMouseCenter = m_pm.FindControl(L"SearchLight_Mouse_Center");
    LoadSettings();

    // Clicks pass through to whatever is under the spotlight.
    const LONG_PTR exStyle = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    ApplyAlpha();
    HideWindow();
    ToggleToolWindowStyle(m_hWnd);
}

LRESULT Searchlight_UI::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = TRUE;
    return 0;
}

void Searchlight_UI::LoadSettings()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_width = config->GetSearchlightWidth();
    m_height = config->GetSearchlightHeight();
    m_showMouse = config->GetSearchlightShowMouse();
    m_saveStatu = config->GetSearchlightSaveStatu();
    // A hand-edited config.ini may hold any number: the hole is shaped as the page could have set it.
    m_aspectRatio = static_cast<float>(ClampAspectRatio(config->GetSearchlightAspectRatio()));
    m_borderRound = static_cast<float>(ClampBorderRound(config->GetSearchlightBorderRound()));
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
        m_appliedAlpha = m_alpha;
        PostMessageW(m_hWnd, WM_ON_APPLY_ALPHA, 0, 0);
    }
    SetWindowPos(m_hWnd, HWND_TOPMOST, monitor.x, monitor.y, monitor.width, monitor.height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    DrawRegion(point);
    WriteLog(KMB_LOG_INFO, "Searchlight_UI::Show x:%d y:%d", static_cast<int>(point.x),
             static_cast<int>(point.y));
}

void Searchlight_UI::HideWindow()
{
    // Motion held for a hidden spotlight is stale by the next show.
    ReleaseHeldMoves(false);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE);
}

void Searchlight_UI::SetSize(int width, int height, POINT point)
{
    m_width = width;
    m_height = height;
    Show(point);
    if (CPresenterConfig::GetInstance()->IsMouseDevice()) DrawRegion(point);
}

void Searchlight_UI::DrawRegion(POINT point)
{
    PlaceHole(point);
    RequestPaint();
}

void Searchlight_UI::TakeMoves(const std::shared_ptr<SearchlightMoves>& moves)
{
    if (!moves) return;
    if (m_heldMoves) {
        DrawNewest(*moves, true);
        return;
    }
    if (!m_paintPacer.Waits()) {
        moves->queued.store(false);
        DrawNewest(*moves, true);
        return;
    }
    // The flag stays set: moves until the frame's paint only store their point, with no post and no
    // wake of this thread each.
    m_heldMoves = moves;
    DrawNewest(*moves, true);
    // No frame timer after all (the paint went out at once, or the timer was refused).
    if (!m_paintPacer.TimerSet()) ReleaseHeldMoves(true);
}

void Searchlight_UI::DrawNewest(SearchlightMoves& moves, bool requestPaint)
{
    // Counted before the point is loaded: every move counted is in the point drawn, or older.
    const uint64_t covered = moves.count.load();
    const POINT point = UnpackPoint(moves.point.load());
    if (requestPaint) {
        DrawRegion(point);
    } else {
        PlaceHole(point);
    }
    m_drawnMoves = covered;
    if (m_moveObserver) m_moveObserver(covered);
}

void Searchlight_UI::ReleaseHeldMoves(bool draw)
{
    const std::shared_ptr<SearchlightMoves> moves = std::move(m_heldMoves);
    m_heldMoves.reset();
    if (!moves) return;
    moves->queued.store(false);
    if (draw && moves->count.load() != m_drawnMoves) DrawNewest(*moves, true);
}

void Searchlight_UI::PlaceHole(POINT point)
{
    if (!m_pHole || !m_pMouseCenter) return;
    POINT client = point;
    ScreenToClient(m_hWnd, &client);
    const SearchlightHole hole = ComputeSearchlightHole(client, m_width, m_aspectRatio, m_borderRound);
    const RECT mark = {client.x - kMouseCenterHalf, client.y - kMouseCenterHalf, client.x + kMouseCenterHalf,
                       client.y + kMouseCenterHalf};
    // Motion pressed against a monitor edge keeps arriving at the same point: a paint would rebuild the
    // key shape of the whole surface for identical pixels.
    const RECT holeNow = m_pHole->GetPos();
    const RECT markNow = m_pMouseCenter->GetPos();
    const SIZE cornerNow = m_pHole->GetBorderRound();
    if (m_pHole->IsVisible() && EqualRect(&holeNow, &hole.rect) && cornerNow.cx == hole.corner.cx &&
        cornerNow.cy == hole.corner.cy &&
        (m_showMouse ? m_pMouseCenter->IsVisible() && EqualRect(&markNow, &mark)
                     : !m_pMouseCenter->IsVisible()))
        return;
    // Old and new places are repainted together, once per frame; a control's own setters would each
    // ask for a paint.
    AddDirty(m_pHole);
    AddDirty(m_pMouseCenter);
    if (cornerNow.cx != hole.corner.cx || cornerNow.cy != hole.corner.cy)
        m_pHole->SetBorderRound(hole.corner);
    m_pHole->SetPos(hole.rect, false);
    m_pHole->SetVisible(true);
    AddDirty(m_pHole);

    if (!m_showMouse) {
        m_pMouseCenter->SetVisible(false);
    } else {
        m_pMouseCenter->SetPos(mark, false);
        m_pMouseCenter->SetVisible(true);
        AddDirty(m_pMouseCenter);
    }
}

void Searchlight_UI::AddDirty(DuiLib::CControlUI* control)
{
    if (!control->IsVisible()) return;
    const RECT rc = control->GetPos();
    UnionRect(&m_dirty, &m_dirty, &rc);
}

void Searchlight_UI::RequestPaint()
{
    // Nothing changed: the frame stays free for the next change.
    if (IsRectEmpty(&m_dirty)) return;
    if (m_paintPacer.MayGoNow(m_hWnd)) FlushDirty();
}

void Searchlight_UI::FlushDirty()
{
    m_paintPacer.Went();
    if (IsRectEmpty(&m_dirty)) return;
    m_pm.Invalidate(m_dirty);
    SetRectEmpty(&m_dirty);
}

void Searchlight_UI::Notify(DuiLib::TNotifyUI& msg)
{
    // The window takes no clicks of its own.
    if (msg.sType == L"click") return;
}

LRESULT Searchlight_UI::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (uMsg == WM_RBUTTONUP) {
        WriteLog(KMB_LOG_INFO, "Searchlight_UI::HandleCustomMessage WM_RBUTTONUP StopFunction()");
        if (m_stopFunction) m_stopFunction(1);
    } else if (m_paintPacer.IsFrameEnd(m_hWnd, uMsg, wParam)) {
        // The frame's paint carries the newest motion held for it.
        if (const std::shared_ptr<SearchlightMoves> moves = std::move(m_heldMoves)) {
            m_heldMoves.reset();
            moves->queued.store(false);
            DrawNewest(*moves, false);
        }
        FlushDirty();
        bHandled = TRUE;
    } else if (uMsg == WM_ON_APPLY_ALPHA) {
        m_pm.SetLayeredAttributes(kSearchlightColorKey, static_cast<BYTE>(m_appliedAlpha),
                                  LWA_COLORKEY | LWA_ALPHA);
        bHandled = TRUE;
    }
    return 0;
}
