/*
 * Runs the laser dot through a command queue: public calls such as Show, Move and Hide put a
 * record with a point into it, and CircleActionThread takes one record per call and posts the
 * matching work to the window's thread. The lock guards the window pointer, its link, the pending
 * move record and the state, which runs from requested to done for both show and hide. Create
 * makes the window and Release removes it; without one, commands are still taken and freed. The
 * destructor stops the worker before it deletes the window.
 */
#include "windows/app/functions/CPresenterDigitalLaser.h"

#include <thread>
#include <utility>

#include "windows/app/functions/LaserActionThread.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr DWORD kWindowStyle = 0x96C80000;  // pop-up, visible, clip siblings and children, caption, menu
constexpr int kUnit = kDigitalLaserUnit;
constexpr int kWideStep = 56;
constexpr int kMaxSize = 280;
// The dot grows only while it is narrower than this.
constexpr int kGrowBelow = 253;

}  // namespace

// Growth is capped: on a wide desktop 252 + 56 = 308 becomes 280, while 253 or more stays as it
// is. Shrinking never leaves a width between one and two units: three units become two, but two
// and a half become one.
int DigitalLaserStep(int width, bool bigger, bool wideDesktop)
{
    if (bigger) {
        if (width >= kGrowBelow) return width;
        return std::min(width + (wideDesktop ? kWideStep : kUnit), kMaxSize);
    }
    if (width <= kUnit) return width;
    const int smaller = width - kUnit;
    return smaller < 2 * kUnit ? kUnit : smaller;
}

CPresenterDigitalLaser::CPresenterDigitalLaser(StopFunctionCallback stopFunction,
                                               CursorPointSource cursorPoint, bool startWorker)
    : m_stopFunction(std::move(stopFunction)), m_cursorPoint(std::move(cursorPoint))
{
    // Without a worker nothing here takes the commands; they wait until CircleActionThread is
    // called from elsewhere.
    if (startWorker) {
        m_worker = std::make_unique<LaserActionThread>(this);
        m_worker->Start();
    }
}

CPresenterDigitalLaser::~CPresenterDigitalLaser()
{
    if (m_worker) {
        // The exit record makes CircleActionThread return false. The worker has to end first,
        // because it still reads the window and the link.
        QueueExit();
        m_worker->Stop();
    }
    DeleteOnWindowThread(m_link, m_pWindow);
}

void CPresenterDigitalLaser::QueueExit()
{
    CmdInfo* exitCmd = nullptr;
    // Every record out means the worker still holds some: it hands one back soon.
    while ((exitCmd = m_cmds.newObj(0)) == nullptr) std::this_thread::yield();
    exitCmd->exit_tag = 1;
    m_cmds.putObj(exitCmd);
}

void CPresenterDigitalLaser::Release()
{
    CLockGuard guard(m_lock);
    WriteLog(KMB_LOG_INFO, "CPresenterDigitalLaser::Release()");
    DigitalLaser_UI* window = m_pWindow;
    if (!window) return;
    // Pointer and link are cleared under one hold of the lock, since the worker copies them as a
    // pair.
    m_pWindow = nullptr;
    // Closed and deleted on its own thread; work posted before this is dropped with it.
    DeleteOnWindowThread(m_link, window);
    m_link = DuiLib::CWindowLink();
}

// Call it on the thread whose message loop will serve the window. A second call keeps the existing
// window; after a failure m_pWindow stays null and a later call may try again.
void CPresenterDigitalLaser::Create()
{
    CLockGuard guard(m_lock);
    if (m_pWindow) return;
    auto* window = new (std::nothrow) DigitalLaser_UI(m_stopFunction);
    if (!window) {
        WriteLog(KMB_LOG_ERROR, "CPresenterDigitalLaser::Create New Object Failed");
        return;
    }
    if (!window->Create(nullptr, L"", kWindowStyle, 0, 0, 0, 0, 0)) {
        delete window;
        return;
    }
    window->ShowWindow(true, false);
    m_pWindow = window;
    m_link = window->m_pm.GetLink();
    // A start posted to the window before may have been dropped with it: a new window, a new record.
    m_move = std::make_shared<PendingMove>();
}

DuiLib::CWindowLink CPresenterDigitalLaser::GetLink()
{
    CLockGuard guard(m_lock);
    return m_link;
}

int CPresenterDigitalLaser::GetState()
{
    CLockGuard guard(m_lock);
    return m_state;
}

bool CPresenterDigitalLaser::Show(POINT point)
{
    {
        CLockGuard guard(m_lock);
        // Repeated play commands of one press queue one show.
        if (m_state == KMB_LASER_SHOW_REQUESTED || m_state == KMB_LASER_SHOWN) return true;
        // Set before the command is queued, so IsShow is true at once and a repeated call stops
        // above.
        m_state = KMB_LASER_SHOW_REQUESTED;
    }
    PushLaserCmd(KMB_LASER_CMD_SHOW, point);
    return true;
}

void CPresenterDigitalLaser::Move(POINT point) { PushLaserCmd(KMB_LASER_CMD_MOVE, point); }

bool CPresenterDigitalLaser::Hide(bool force)
{
    // With the setting on, an unforced hide is refused: false is returned, nothing is queued and
    // the state stays.
    if (!force && CPresenterConfig::GetInstance()->GetDigitalLaserSaveStatu()) return false;
    {
        CLockGuard guard(m_lock);
        m_state = KMB_LASER_HIDE_REQUESTED;
    }
    PushLaserCmd(KMB_LASER_CMD_HIDE, {0, 0});
    return true;
}

bool CPresenterDigitalLaser::IsShow()
{
    CLockGuard guard(m_lock);
    return m_state == KMB_LASER_SHOW_REQUESTED || m_state == KMB_LASER_SHOWN;
}

void CPresenterDigitalLaser::SetDoAndUp(POINT point) { PushLaserCmd(KMB_LASER_CMD_BIGGER, point); }

void CPresenterDigitalLaser::SetDoAndDown(POINT point) { PushLaserCmd(KMB_LASER_CMD_SMALLER, point); }

void CPresenterDigitalLaser::PushLaserCmd(int type, POINT point)
{
    CmdInfo* cmd = m_cmds.newObj(0);
    if (!cmd) {
        WriteLog(KMB_LOG_ERROR, "CPresenterDigitalLaser::PushLaserCmd return by: (cmdInfo == NULL)");
        return;
    }
    cmd->cmdId = type;
    // The queued record owns this point until CircleActionThread deletes it.
    auto* copy = new LaserPoint{static_cast<int32_t>(point.x), static_cast<int32_t>(point.y)};
    cmd->obj = copy;
    if (type != KMB_LASER_CMD_MOVE) {
        // Never lost; the lock is not held here, so the worker can always make room.
        m_cmds.putObj(cmd);
        return;
    }
    // offerObj hands a refused record back to the pool itself; the point is ours again then.
    if (m_cmds.offerObj(cmd) != 0) {
        delete copy;
        WriteLog(KMB_LOG_ERROR, "CPresenterDigitalLaser::PushLaserCmd size is full");
    }
}

void CPresenterDigitalLaser::MoveState(int from, int to)
{
    CLockGuard guard(m_lock);
    // Only a state nobody changed meanwhile moves on. If Hide is called while a show is still
    // queued, the worker finishes that show but leaves KMB_LASER_HIDE_REQUESTED alone, and the
    // hide command then turns it into KMB_LASER_HIDDEN.
    if (m_state == from) m_state = to;
}

// Returns false for the exit record alone. A missing record or one without a point is logged and
// returns true, so the caller can go on.
bool CPresenterDigitalLaser::CircleActionThread()
{
    CmdInfo* cmd = m_cmds.takeObj();
    if (!cmd) {
        WriteLog(KMB_LOG_ERROR, "CPresenterDigitalLaser::CircleActionThread() return by: (cmdInfo == NULL)");
        return true;
    }
    if (cmd->exit_tag == 1) {
        m_cmds.recycleObj(cmd);
        WriteLog(KMB_LOG_INFO,
                 "CPresenterDigitalLaser::CircleActionThread() return by: (1 == cmdInfo.exit_tag).");
        return false;
    }
    auto* point = static_cast<LaserPoint*>(cmd->obj);
    if (!point) {
        WriteLog(KMB_LOG_ERROR,
                 "CPresenterDigitalLaser::CircleActionThread() return by: (cmdInfo->obj == NULL)");
        m_cmds.recycleObj(cmd);
        return true;
    }
    const POINT at = {point->x, point->y};
    DigitalLaser_UI* window = nullptr;
    DuiLib::CWindowLink link;
    std::shared_ptr<PendingMove> move;
    {
        // Copied together so that they belong to the same window. The pointer is used only inside
        // posted work, on the window's own thread, and the lock is not held while posting.
        CLockGuard guard(m_lock);
        window = m_pWindow;
        link = m_link;
        move = m_move;
    }
    switch (cmd->cmdId) {
        case KMB_LASER_CMD_HIDE:
            if (window) link.Post([window] { window->Hide(); });
            MoveState(KMB_LASER_HIDE_REQUESTED, KMB_LASER_HIDDEN);
            break;
        case KMB_LASER_CMD_SHOW: {
            WriteLog(KMB_LOG_INFO, "Zoom_Show begin");
            if (window) {
                // The cursor may have moved while the command waited, so its present place is
                // preferred to the queued point.
                const POINT showAt = m_cursorPoint ? m_cursorPoint() : at;
                link.Post([window, showAt] { window->Show(showAt); });
                m_bShow = true;
            }
            MoveState(KMB_LASER_SHOW_REQUESTED, KMB_LASER_SHOWN);
            break;
        }
        case KMB_LASER_CMD_MOVE: {
            if (!window) break;
            PostLatestPoint(link, move, at, [window](const std::shared_ptr<PendingMove>& moves) {
                window->StartMoves(moves);
            });
            break;
        }
        case KMB_LASER_CMD_BIGGER:
        case KMB_LASER_CMD_SMALLER:
            // Without a window the saved size stays unchanged too.
            if (window) Resize(cmd->cmdId == KMB_LASER_CMD_BIGGER, at);
            break;
        default:
            break;
    }
    // The point is freed and the pointer cleared before the record returns to the pool, so its
    // next use cannot meet a deleted point.
    delete point;
    cmd->obj = nullptr;
    m_cmds.recycleObj(cmd);
    return true;
}

void CPresenterDigitalLaser::Resize(bool bigger, POINT point)
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    // The step starts from the saved width, not the window's, and the result is saved before it is
    // posted, so several quick presses add up even if the window has not caught up.
    const int width = DigitalLaserStep(config->GetDigitalLaserWidth(), bigger, IsWideDesktop());
    const int height = width;
    config->SetDigitalLaserWidth(width);
    config->SetDigitalLaserHeight(height);
    config->SetDigitalLaserScale(DigitalLaserScale(width));
    DigitalLaser_UI* window = nullptr;
    DuiLib::CWindowLink link;
    {
        CLockGuard guard(m_lock);
        window = m_pWindow;
        link = m_link;
    }
    // Also when nothing changed: the picture is set again and the dot re-centred on the point.
    if (window)
        link.Post(
            [window, width, height, point] { window->SetWidthAndHeight(width, height, point.x, point.y); });
}
