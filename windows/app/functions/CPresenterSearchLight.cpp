/*
 * Controls the spotlight window and keeps its shown flag and stored size. Work for the window is
 * sent through m_link as a lambda with copied values, under m_lock, so requests from several
 * threads are posted one at a time. Create has to succeed first; before that Show fails and Move
 * does nothing. Motion takes its own path: points go into the shared m_moves, and a take is posted
 * only when none is pending, so fast motion does not pile up work.
 */
#include "windows/app/functions/CPresenterSearchLight.h"

#include <utility>

#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr DWORD kWindowStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
constexpr int kStep = 15;
constexpr int kWideStep = 30;
// The spotlight shrinks no further once it is this narrow.
constexpr int kMinShrinkWidth = 213;

}  // namespace

CPresenterSearchLight::CPresenterSearchLight(StopFunctionCallback stopFunction,
                                             SearchlightMoveObserver moveObserver)
    : m_stopFunction(std::move(stopFunction)), m_moveObserver(std::move(moveObserver))
{
}

CPresenterSearchLight::~CPresenterSearchLight() { DeleteOnWindowThread(m_link, m_pWindow); }

void CPresenterSearchLight::Release() { CLockGuard guard(m_lock); }

void CPresenterSearchLight::Create()
{
    CLockGuard guard(m_lock);
    // A second call keeps the existing window and its link.
    if (m_pWindow) return;
    auto* window = new Searchlight_UI(m_stopFunction, m_moveObserver);
    // Until this succeeds the window is known only here, so a failure can delete it directly and
    // leave m_pWindow null.
    if (!window->Create(nullptr, L"", kWindowStyle, 0, 0, 0, 500, 500)) {
        delete window;
        return;
    }
    // m_bShow stays false: the window exists from now on, but the function counts as shown only
    // after Show.
    window->ShowWindow(true, false);
    m_pWindow = window;
    m_link = window->m_pm.GetLink();
}

DuiLib::CWindowLink CPresenterSearchLight::GetLink()
{
    CLockGuard guard(m_lock);
    return m_link;
}

bool CPresenterSearchLight::Show(POINT point)
{
    CLockGuard guard(m_lock);
    Searchlight_UI* window = m_pWindow;
    // The flag changes only after the link has accepted the work; a failed call leaves it as it
    // was.
    if (!window || !m_link.Call([window, point] { window->Show(point); })) return false;
    m_bShow = true;
    return true;
}

void CPresenterSearchLight::Move(POINT point)
{
    CLockGuard guard(m_lock);
    Searchlight_UI* window = m_pWindow;
    if (!window) return;
    // A take still queued or held by the window draws this point when its turn comes.
    if (!m_moves->Store(point)) return;
    // The lambda holds its own reference, so the points stay valid even if this object is gone
    // when the take runs.
    const std::shared_ptr<SearchlightMoves> moves = m_moves;
    // When the call fails no take will come to clear the flag. Left set, it would make later moves
    // believe one is pending, and they would never be drawn.
    if (!m_link.Call([window, moves] { window->TakeMoves(moves); })) moves->queued.store(false);
}

bool CPresenterSearchLight::Hide(bool force)
{
    CLockGuard guard(m_lock);
    // With the save setting on, an ordinary hide leaves the spotlight on screen and returns false;
    // a forced one goes ahead.
    if (!force && CPresenterConfig::GetInstance()->GetSearchlightSaveStatu()) return false;
    m_bShow = false;
    Searchlight_UI* window = m_pWindow;
    if (window) m_link.Call([window] { window->HideWindow(); });
    return true;
}

bool CPresenterSearchLight::IsShow() { return m_bShow; }

void CPresenterSearchLight::SetDoAndUp(POINT point) { StepSize(point, true); }

void CPresenterSearchLight::SetDoAndDown(POINT point) { StepSize(point, false); }

// Steps from the size in the configuration, not from the window's, then stores the result and
// sends it to the window.
void CPresenterSearchLight::StepSize(POINT point, bool up)
{
    CLockGuard guard(m_lock);
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    int width = config->GetSearchlightWidth();
    int height = config->GetSearchlightHeight();
    MonitorRect monitor;
    int monitorWidth = 0;
    int monitorHeight = 0;
    GetExtendedMonitorRect(&monitor, &monitorWidth, &monitorHeight);
    Searchlight_UI* window = m_pWindow;
    if (!window) return;
    // The collapsed window is not visible to anyone: nothing to resize.
    if (!m_bShow) {
        WriteLog(KMB_LOG_INFO, up ? "CPresenterSearchLight::SetDoAndUp() SearchLight not visible"
                                  : "CPresenterSearchLight::SetDoAndDown() SearchLight not visible");
        return;
    }
    const int step = IsWideDesktop() ? kWideStep : kStep;
    // The limits are tested before the step, so the result can pass them. On a 1920 wide monitor
    // with a step of 15, width 959 still grows to 974, while 960 stays. Downwards, 214 becomes 199
    // and 213 stays. Height has no limit of its own and follows the width's decision.
    if (up && monitorWidth / 2 > width) {
        width += step;
        height += step;
        WriteLog(KMB_LOG_INFO, "CPresenterSearchLight::SetDoAndUp() SearchLight width:%d height:%d", width,
                 height);
    } else if (!up && width > kMinShrinkWidth) {
        width -= step;
        height -= step;
        WriteLog(KMB_LOG_INFO, "CPresenterSearchLight::SetDoAndDown() SearchLight width:%d height:%d", width,
                 height);
    }
    config->SetSearchlightWidth(width);
    config->SetSearchlightHeight(height);
    // Sent at a limit as well, with the size unchanged, so the window still gets the point.
    m_link.Call([window, width, height, point] { window->SetSize(width, height, point); });
}
