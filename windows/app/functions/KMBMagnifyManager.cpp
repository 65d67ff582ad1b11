/*
 * Runs the magnifier window from two worker threads, so that callers need not wait for window
 * work. Show and hide requests pass through one queue to CircleActionThread, moves and size steps
 * through another to MoveStep. Both end by posting to the window's own thread through m_link, the
 * only way the dialog is driven once created. The requested and reached state, the settings and
 * the dialog pointer are shared under m_lock, and moves and size steps take effect only in the
 * shown state.
 */
#include "windows/app/functions/KMBMagnifyManager.h"

#include <cstring>
#include <thread>
#include <utility>

#include "windows/app/functions/MagnifyActionThread.h"
#include "windows/app/functions/MagnifyMoveThread.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/SettingRanges.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"

namespace {

// Pixels added to or taken from both width and height in one size step; the wide desktop uses the
// second value.
constexpr int kStep = 15;
constexpr int kWideStep = 30;
// The magnifier shrinks no further once it is this narrow.
constexpr int kMinShrinkWidth = 213;
// type, x, y as int32, padded to 16 bytes.
constexpr int kMoveRecordSize = 16;

}  // namespace

// Refuses a show that is already requested or done. After a hide request it is accepted again, so
// a quick hide and show is not lost.
bool KMBMagnifyManager::State::RequestShow()
{
    if (m_value == kShowRequested || m_value == kShown) return false;
    m_value = kShowRequested;
    return true;
}

// The limits are tested before the step, so one step may pass them. On a 1920 wide display a width
// of 950 grows to 965 and then stops, as 960 is no longer greater; 214 shrinks to 199 and then
// stays.
KMBMagnifyManager::SizeStep KMBMagnifyManager::StepSize(int width, int height, bool bigger, int displayWidth,
                                                        bool wideDesktop)
{
    const int step = wideDesktop ? kWideStep : kStep;
    if (bigger && displayWidth / 2 > width) return {width + step, height + step};
    if (!bigger && width > kMinShrinkWidth) return {width - step, height - step};
    return {width, height};
}

KMBMagnifyManager::KMBMagnifyManager(ZoomStopCallback stopFunction, ZoomPointSource pointSource)
    : m_stopFunction(std::move(stopFunction)), m_pointSource(std::move(pointSource))
{
    m_actionThread = std::make_unique<MagnifyActionThread>(this);
    m_moveThread = std::make_unique<MagnifyMoveThread>(this);
    m_actionThread->Start();
    // Started here rather than at Create: a size step waits for room in the move queue, and without
    // its consumer it would wait for ever.
    m_moveThread->Start();
}

KMBMagnifyManager::~KMBMagnifyManager()
{
    CmdInfo* exitCmd = nullptr;
    // Every record out means the worker holds some: it hands one back soon.
    while ((exitCmd = m_cmds.newObj(0)) == nullptr) std::this_thread::yield();
    // The action thread ends first, while the dialog it posts to still exists.
    exitCmd->exit_tag = 1;
    m_cmds.putObj(exitCmd);
    m_actionThread->Stop();

    // Queued while the move thread still takes records, so the put cannot wait for ever.
    if (MoveRecord* exitMove = m_movePool.takeObj(kMoveRecordSize)) {
        exitMove->exit_tag = 1;
        m_moveQueue.put(exitMove);
    }
    // Everything queued before the exit record is still taken; the flag only ends a loop left running.
    m_moveThread->Stop();
    m_moveRun.store(false);
    while (MoveRecord* left = m_moveQueue.poll(0)) m_movePool.giveBack(left);

    // Reached once both workers have been stopped, so no lock is taken. The dialog is handed to
    // its window's thread because Windows lets only the creating thread destroy a window.
    ZoomDialog* dialog = m_pDialog;
    m_pDialog = nullptr;
    DeleteOnWindowThread(m_link, dialog);
}

void KMBMagnifyManager::Release() { CLockGuard guard(m_lock); }

// A second call does nothing. If the window cannot be made the dialog is freed and m_pDialog stays
// null; later shows and moves then skip their window work.
void KMBMagnifyManager::Create()
{
    CLockGuard guard(m_lock);
    if (m_pDialog) return;
    auto dialog = std::make_unique<ZoomDialog>(m_stopFunction);
    if (!dialog->Create()) return;
    m_link = dialog->GetLink();
    m_pDialog = dialog.release();
}

DuiLib::CWindowLink KMBMagnifyManager::GetLink()
{
    CLockGuard guard(m_lock);
    return m_link;
}

int KMBMagnifyManager::GetState()
{
    CLockGuard guard(m_lock);
    return m_state.Get();
}

bool KMBMagnifyManager::Show(POINT point)
{
    PushMagnifyCmd(kCmdShow, point);
    return true;
}

void KMBMagnifyManager::Move(POINT point) { PushMoveCmd(kMoveMove, point.x, point.y); }

bool KMBMagnifyManager::Hide(bool force)
{
    // The setting itself, not a copy from the last show: a release right after the press must see it.
    if (!force && CPresenterConfig::GetInstance()->GetZoomSaveStatu()) return false;
    PushMagnifyCmd(kCmdHide, {0, 0});
    return true;
}

// A requested show already counts, so FunctionMgr gets true right after ShowFunction, before the
// window thread has drawn anything.
bool KMBMagnifyManager::IsShow()
{
    const int state = GetState();
    return state == kShown || state == kShowRequested;
}

void KMBMagnifyManager::SetDoAndUp(POINT point) { PushMoveCmd(kMoveBigger, point.x, point.y); }

void KMBMagnifyManager::SetDoAndDown(POINT point) { PushMoveCmd(kMoveSmaller, point.x, point.y); }

bool KMBMagnifyManager::PushMagnifyCmd(int type, POINT point)
{
    // Keeps the state change and the queueing together for each caller. Without it two threads
    // could record show then hide but queue them the other way round, leaving the state at odds
    // with the window.
    CLockGuard order(m_pushLock);
    // A repeated show is dropped before it uses a record. Hides are queued even when the magnifier
    // is already hidden.
    if (type == kCmdShow) {
        CLockGuard guard(m_lock);
        if (m_state.Get() == kShowRequested || m_state.Get() == kShown) return true;
    }
    CmdInfo* cmd = m_cmds.newObj(0);
    if (!cmd) {
        // The request is dropped whole: the state keeps telling what the magnifier does.
        WriteLog(KMB_LOG_ERROR, "KMBMagnifyManager::PushMagnifyCmd return by: (cmdInfo == NULL)");
        return false;
    }
    {
        // The state changes before the command is queued, or the worker could finish it before the
        // request was recorded. The lock is released before the put because the worker needs it to
        // finish a command.
        CLockGuard guard(m_lock);
        if (type == kCmdShow) {
            m_state.RequestShow();
        } else {
            m_state.RequestHide();
        }
    }
    cmd->cmdId = type;
    // The copy belongs to the command from here on; CircleActionThread deletes it.
    cmd->obj = new POINT(point);
    m_cmds.putObj(cmd);
    return true;
}

void KMBMagnifyManager::PushMoveCmd(int type, int x, int y)
{
    MoveRecord* record = m_movePool.takeObj(kMoveRecordSize);
    if (!record) return;
    // MoveStep reads the three values back in this order, so both sides must change together. They
    // fill 12 of the 16 bytes.
    const int32_t fields[3] = {type, x, y};
    std::memcpy(record->buffer, fields, sizeof(fields));
    record->dataLen = kMoveRecordSize;
    // A size step waits for room because each one counts. A plain move may be dropped when the
    // queue is full: it carries an absolute point, so the next one makes up for it.
    if (type != kMoveMove) {
        m_moveQueue.put(record);
        return;
    }
    if (m_moveQueue.offer(record, 0) != 0) {
        m_movePool.giveBack(record);
        WriteLog(KMB_LOG_INFO, "****** CPresenterPostil offer size:%d", m_moveQueue.size());
    }
}

// Handles one command and frees its point. False, given only for the exit record, ends the
// thread's loop.
bool KMBMagnifyManager::CircleActionThread()
{
    CmdInfo* cmd = m_cmds.takeObj();
    if (!cmd) {
        WriteLog(KMB_LOG_ERROR, "KMBMagnifyManager::CircleActionThread() return by: (cmdInfo == NULL)");
        return true;
    }
    if (cmd->exit_tag == 1) {
        m_cmds.recycleObj(cmd);
        WriteLog(KMB_LOG_INFO, "KMBMagnifyManager::CircleActionThread() return by: (1 == cmdInfo.exit_tag).");
        return false;
    }
    auto* point = static_cast<POINT*>(cmd->obj);
    cmd->obj = nullptr;
    if (!point) {
        WriteLog(KMB_LOG_ERROR, "KMBMagnifyManager::CircleActionThread() return by: (cmdInfo->obj == NULL)");
        m_cmds.recycleObj(cmd);
        return true;
    }
    if (cmd->cmdId == kCmdHide) {
        ZoomHide();
    } else if (cmd->cmdId == kCmdShow) {
        ZoomShow(*point);
    }
    delete point;
    m_cmds.recycleObj(cmd);
    return true;
}

// The caller must hold m_lock. The height is derived from the width and the aspect ratio, with the
// fraction cut off: width 401 at ratio 0.5 gives 200.
void KMBMagnifyManager::LoadSettings()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    int displayWidth = 0;
    int displayHeight = 0;
    // The rectangle is kept because later size steps take the display width from it.
    GetExtendedMonitorRect(&m_captureRect, &displayWidth, &displayHeight);
    // A hand-edited config.ini may hold any number: the window is sized as the page could have set it.
    m_settings.factor = UsableZoomFactor(config->GetZoomMom());
    m_aspectRatio = static_cast<float>(ClampAspectRatio(config->GetZoomAspectRatio()));
    m_settings.borderRound = static_cast<float>(ClampBorderRound(config->GetZoomBorderRound()));
    m_width = config->GetZoomWidth();
    m_height = static_cast<int>(m_width * m_aspectRatio);
    m_settings.showMouse = config->GetZoomShowMouse();
}

void KMBMagnifyManager::ZoomShow(POINT point)
{
    WriteLog(KMB_LOG_INFO, "Zoom_Show begin");
    ZoomSettings settings;
    int width = 0;
    int height = 0;
    ZoomDialog* dialog = nullptr;
    DuiLib::CWindowLink link;
    {
        CLockGuard guard(m_lock);
        LoadSettings();
        // Copied under the lock and used after it is released, so neither the point source nor the
        // post runs with m_lock held.
        settings = m_settings;
        width = m_width;
        height = m_height;
        dialog = m_pDialog;
        link = m_link;
    }
    // The point source gives the position at this moment, which may be newer than the point queued
    // with the request.
    const POINT at = m_pointSource ? m_pointSource() : point;
    if (dialog)
        link.Post([dialog, settings, width, height, at] { dialog->Show(settings, width, height, at); });
    WriteLog(KMB_LOG_INFO, "Zoom_Show end");
    // The state advances once the show is posted, not once the window is visible. DoMove waits for
    // the shown state, so its posts follow this one.
    CLockGuard guard(m_lock);
    m_state.ShowDone();
}

void KMBMagnifyManager::ZoomHide()
{
    ZoomDialog* dialog = nullptr;
    DuiLib::CWindowLink link;
    {
        CLockGuard guard(m_lock);
        dialog = m_pDialog;
        link = m_link;
    }
    if (dialog) link.Post([dialog] { dialog->Hide(); });
    CLockGuard guard(m_lock);
    m_state.HideDone();
}

bool KMBMagnifyManager::MoveStep()
{
    MoveRecord* record = m_moveQueue.take();
    if (!record) {
        WriteLog(KMB_LOG_ERROR, "CPresenterPostil::PostilMove continue by: (p_MemNode == NULL)");
        return true;
    }
    if (record->exit_tag == 1) {
        m_movePool.giveBack(record);
        WriteLog(KMB_LOG_ERROR, "CPresenterPostil::PostilMove break, because: (1 == p_MemNode->exit_tag).");
        return false;
    }
    int32_t fields[3] = {};
    std::memcpy(fields, record->buffer, sizeof(fields));
    // The fields are copied out first, because the record may be reused as soon as it is back in
    // the pool.
    m_movePool.giveBack(record);
    DoMove(fields[0], {fields[1], fields[2]});
    return m_moveRun.load();
}

void KMBMagnifyManager::DoMove(int type, POINT point)
{
    CLockGuard guard(m_lock);
    // Moves and size steps that arrive before the show is done or after a hide request are
    // discarded, and the stored size stays untouched.
    if (m_state.Get() != kShown || !m_pDialog) return;
    ZoomDialog* dialog = m_pDialog;
    if (type == kMoveMove) {
        PostLatestPoint(m_link, m_pending, point,
                        [dialog](const std::shared_ptr<PendingMove>& moves) { dialog->StartMoves(moves); });
        return;
    }
    if (type != kMoveBigger && type != kMoveSmaller) return;
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    // The step starts from the stored size and is written back, so the next show, which reloads
    // the width, opens at the new size.
    const SizeStep size = StepSize(config->GetZoomWidth(), config->GetZoomHeight(), type == kMoveBigger,
                                   m_captureRect.width, IsWideDesktop());
    config->SetZoomWidth(size.width);
    config->SetZoomHeight(size.height);
    // The drawn height follows the aspect ratio, not the stored height.
    m_width = size.width;
    // With a stored size of 400 by 300 and ratio 0.5, a step of 15 stores 415 by 315 but draws 415
    // by 207.
    m_height = static_cast<int>(size.width * m_aspectRatio);
    // Local copies go into the posted call, which runs later without m_lock, when the members may
    // have changed.
    const int width = m_width;
    const int height = m_height;
    m_link.Post([dialog, width, height, point] { dialog->Resize(width, height, point); });
}
