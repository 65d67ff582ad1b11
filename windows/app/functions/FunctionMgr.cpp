/*
 * Turns device keys and motion into actions on the presentation functions. Callers on other
 * threads only queue commands. One worker thread takes play and stop records through
 * RunPlayOrStopProc, which hides, switches and shows functions, parks the cursor and tells the
 * receiver its mouse mode and heart-ban flag; a second takes desktop commands through RunCmdProc.
 * Motion skips the queues: Move shifts the shared function point and hands it straight to the
 * current function, but only while the showing state is KMB_SHOWING_SHOWN. Both queues drop
 * commands while a screenshot is being saved.
 */
#include "windows/app/functions/FunctionMgr.h"

#include <thread>

#include "core/KMBProtocol.h"
#include "windows/app/functions/AppActions.h"
#include "windows/app/functions/MirrorScreen.h"
#include "windows/app/functions/PlayOrStopThread.h"
#include "windows/app/functions/PresentationControl.h"
#include "windows/app/functions/RunCmdProcThread.h"
#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/InputSeam.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBLog.h"
#include "windows/device/KMBOperationsManager.h"

namespace {

// Length of the order and enable texts. NextFunction reads this many characters from each without
// looking for a terminator, so both must hold at least six.
constexpr int kDigits = 6;

// A range test, so it relies on the ids from searchlight (2) to annotation (5) staying
// consecutive. Mouse (1) and screenshot (6) fall outside it, and callers treat them separately.
bool IsWindowFunction(int id) { return id >= KMB_FUNCTION_SEARCHLIGHT && id <= KMB_FUNCTION_POSTIL; }

}  // namespace

FunctionMgr::FunctionMgr(PresenterFunctions functions, RunCommands commands)
    : m_functions(std::move(functions)), m_commands(std::move(commands))
{
    // Gives RestoreCursor a real position to return to even if it runs before HideCursor has saved
    // one.
    KMBGetCursor()->GetPos(&m_lastCursorPos);
    InitScreenRect();
    // The threads come last because their steps use the point, the screen and the saved cursor
    // position set above.
    m_playOrStopThread = std::make_unique<PlayOrStopThread>(this);
    m_runCmdThread = std::make_unique<RunCmdProcThread>(this);
    m_playOrStopThread->Start();
    m_runCmdThread->Start();
}

FunctionMgr::~FunctionMgr()
{
    // Each loop is told to end through its own queue before its thread is stopped, and both are
    // stopped while the functions and queues they use still exist.
    QueueExit(m_playOrStopCmds);
    m_playOrStopThread->Stop();
    QueueExit(m_runCmds);
    m_runCmdThread->Stop();
}

void FunctionMgr::QueueExit(ObjectManager<CmdInfo>& queue)
{
    CmdInfo* exitCmd = nullptr;
    // Every record out means the consumer still holds some: it hands one back soon.
    while ((exitCmd = queue.newObj(0)) == nullptr) {
        std::this_thread::yield();
    }
    // Both consumers test exit_tag before they look at the command id or the payload, so the other
    // fields need no values here.
    exitCmd->exit_tag = 1;
    queue.putObj(exitCmd);
}

// The manager does not own the pointer. Each user loads it once into a local and tests that for
// null, so a rebinding in the middle of a method cannot switch the device it works with. The
// device manager must outlive any call that has already loaded it.
void FunctionMgr::BindDeviceMgr(DeviceMgr* deviceMgr) { m_deviceMgr.store(deviceMgr); }

void FunctionMgr::CreateFunctions()
{
    IPresenterFunction* order[] = {m_functions.postil.get(), m_functions.magnify.get(),
                                   m_functions.searchlight.get(), m_functions.laser.get(),
                                   m_functions.screenshot.get()};
    // Creation follows the array above, not the id order, and skips functions that were not
    // supplied.
    for (IPresenterFunction* function : order) {
        if (function) function->Create();
    }
}

// The pointer stays owned by m_functions. The mouse function has no object, so id 1 gives null
// like an unknown id, and callers must test for it.
IPresenterFunction* FunctionMgr::GetFunction(int id)
{
    switch (id) {
        case KMB_FUNCTION_SEARCHLIGHT:
            return m_functions.searchlight.get();
        case KMB_FUNCTION_LASER:
            return m_functions.laser.get();
        case KMB_FUNCTION_MAGNIFY:
            return m_functions.magnify.get();
        case KMB_FUNCTION_POSTIL:
            return m_functions.postil.get();
        case KMB_FUNCTION_SCREENSHOT:
            return m_functions.screenshot.get();
        default:
            return nullptr;
    }
}

// Only queues the stop; the hiding happens later on the play/stop thread. The force value travels
// in stopCurrent, which RunPlayOrStopProc passes on to HideFunction. Without a bound device the
// device type is 0.
void FunctionMgr::StopFunction(int force)
{
    WriteLog(KMB_LOG_INFO, "FunctionMgr::StopFunction() Stop");
    auto* info = new KeyCmdInfo;
    info->mouseMode = 0;
    info->hideBlankScreen = 1;
    info->stopCurrent = force;
    DeviceMgr* deviceMgr = m_deviceMgr.load();
    PushPlayOrStopCmd(CMD_STOP_FUNCTION, deviceMgr ? deviceMgr->GetDevType() : 0, info);
}

// Takes ownership of the key record on every path: a queued record is deleted by
// RunPlayOrStopProc, a dropped one here. The caller must not touch it after the call.
void FunctionMgr::PushPlayOrStopCmd(int cmdId, int devType, KeyCmdInfo* info)
{
    CmdInfo* cmd = m_playOrStopCmds.newObj(0);
    if (cmd == nullptr) {
        delete info;
        return;
    }
    cmd->cmdId = cmdId;
    cmd->devType = devType;
    cmd->obj = info;
    // The key thread never waits for window work: a full queue drops the command.
    if (m_playOrStopCmds.offerObj(cmd) != 0) delete info;
}

// A command that finds no free record or no room is dropped without a word to the caller, so the
// calling thread is not held up.
void FunctionMgr::PushCmd(int devType, int cmdId)
{
    CmdInfo* cmd = m_runCmds.newObj(0);
    if (cmd == nullptr) return;
    cmd->cmdId = cmdId;
    cmd->devType = devType;
    m_runCmds.offerObj(cmd);
}

int FunctionMgr::GetSwitchFunction()
{
    ReadLockGuard guard(m_switchLock);
    return m_switchFunction;
}

void FunctionMgr::SetSwitchFunction(int id)
{
    WriteLockGuard guard(m_switchLock);
    m_switchFunction = id;
}

int FunctionMgr::GetShowing()
{
    CLockGuard guard(m_showingLock);
    return m_showing;
}

void FunctionMgr::SetShowing(int showing)
{
    CLockGuard guard(m_showingLock);
    m_showing = showing;
}

// Also moves the function point back to the middle. A 1920 by 1080 monitor whose left edge is at
// 1920 gives a screen from 1920 to 3840 and the point 2880, 540.
void FunctionMgr::InitScreenRect()
{
    MonitorRect rect;
    int width = 0;
    int height = 0;
    GetExtendedMonitorRect(&rect, &width, &height);
    // The monitor is queried before the lock is taken. Screen and point then change under one
    // write lock, so SetCursorPoint cannot clamp against a half-written rectangle.
    WriteLockGuard guard(m_pointLock);
    m_screen = {rect.x, rect.y, rect.x + width, rect.y + height};
    m_point.x = static_cast<LONG>(rect.x + width * 0.5);
    m_point.y = static_cast<LONG>(rect.y + height * 0.5);
}

// The right and bottom edges are themselves allowed: on a screen from 0 to 1920, x 2000 becomes
// 1920 and x -5 becomes 0.
void FunctionMgr::SetCursorPoint(int x, int y)
{
    WriteLockGuard guard(m_pointLock);
    m_point.x = x < m_screen.left ? m_screen.left : (x > m_screen.right ? m_screen.right : x);
    m_point.y = y < m_screen.top ? m_screen.top : (y > m_screen.bottom ? m_screen.bottom : y);
}

POINT FunctionMgr::GetCursorPoint()
{
    ReadLockGuard guard(m_pointLock);
    return m_point;
}

RECT FunctionMgr::GetScreenRect()
{
    ReadLockGuard guard(m_pointLock);
    return m_screen;
}

// Answers for the four functions with ids 2 to 5 only. Mouse and screenshot give false even while
// a screenshot is up; IsScreenShotShown covers that case.
bool FunctionMgr::IsFunctionShow(int id)
{
    if (!IsWindowFunction(id)) return false;
    IPresenterFunction* function = GetFunction(id);
    return function != nullptr && function->IsShow();
}

bool FunctionMgr::IsScreenShotSaving()
{
    IPresenterFunction* screenshot = m_functions.screenshot.get();
    return screenshot != nullptr && screenshot->IsScreenShotSaving();
}

bool FunctionMgr::IsScreenShotShown()
{
    IPresenterFunction* screenshot = m_functions.screenshot.get();
    return screenshot != nullptr && screenshot->IsShow();
}

bool FunctionMgr::ShowFunction(int id)
{
    // While the state is CHANGING, Move ignores motion, so the function gets no new points halfway
    // through its show.
    SetShowing(KMB_SHOWING_CHANGING);
    bool shown = false;
    IPresenterFunction* function = GetFunction(id);
    if (IsWindowFunction(id)) {
        shown = function != nullptr && function->Show(GetCursorPoint());
    } else if (id == KMB_FUNCTION_SCREENSHOT) {
        // The result of the screenshot's Show is not used: the state becomes SHOWN even when the
        // function is missing.
        if (function) function->Show(GetCursorPoint());
        shown = true;
    }
    SetShowing(shown ? KMB_SHOWING_SHOWN : KMB_SHOWING_NONE);
    return shown;
}

// True only when the function really hid. Without force it may refuse because of its keep setting,
// and callers use the result to decide whether to bring the cursor back.
bool FunctionMgr::HideFunction(int id, bool force)
{
    SetShowing(KMB_SHOWING_CHANGING);
    bool hid = false;
    if (IsWindowFunction(id)) {
        IPresenterFunction* function = GetFunction(id);
        hid = function != nullptr && function->Hide(force);
    }
    SetShowing(KMB_SHOWING_NONE);
    return hid;
}

// Direction 1 is the up step and 2 the down step; any other value does nothing. The step is taken
// around the function point, not the system cursor.
void FunctionMgr::SetDoUpDown(int id, int direction)
{
    if (!IsWindowFunction(id)) return;
    IPresenterFunction* function = GetFunction(id);
    if (!function) return;
    const POINT point = GetCursorPoint();
    if (direction == 1) {
        function->SetDoAndUp(point);
    } else if (direction == 2) {
        function->SetDoAndDown(point);
    }
}

void FunctionMgr::HideCursor(int id)
{
    // These two functions leave the system cursor where it is. RestoreCursor has the same test, so
    // the two stay paired.
    if (id == KMB_FUNCTION_MOUSE || id == KMB_FUNCTION_SCREENSHOT) return;
    // Held from reading the position to moving it, so a restore on another thread cannot slip
    // between the two and leave a parked position saved as the real one.
    CAutoLock guard(&m_cursorLock);
    MonitorRect rect;
    int width = 0;
    int height = 0;
    GetExtendedMonitorRect(&rect, &width, &height);
    // The parking place is the middle of the monitor's right edge: 1920, 540 for a 1920 by 1080
    // monitor at the origin.
    const POINT target{rect.x + width, rect.y + height / 2};
    POINT cursor{};
    IKMBCursor* system = KMBGetCursor();
    system->GetPos(&cursor);
    WriteLog(KMB_LOG_DEBUG,
             "FunctionMgr::HideCursor SwitchFunction:%d point.x:%d point.y:%d m_LastCursorPos.x:%d "
             "m_LastCursorPos.y:%d",
             id, static_cast<int>(cursor.x), static_cast<int>(cursor.y), static_cast<int>(m_lastCursorPos.x),
             static_cast<int>(m_lastCursorPos.y));
    if (cursor.x != target.x && cursor.y != target.y) {
        // Saved before the move, since afterwards the system only knows the parking place. A
        // cursor already parked there is not saved, which keeps the earlier position for
        // RestoreCursor.
        m_lastCursorPos = cursor;
        system->SetPos(target.x, target.y);
    }
}

void FunctionMgr::RestoreCursor(int id)
{
    if (id == KMB_FUNCTION_MOUSE || id == KMB_FUNCTION_SCREENSHOT) return;
    CAutoLock guard(&m_cursorLock);
    POINT cursor{};
    IKMBCursor* system = KMBGetCursor();
    system->GetPos(&cursor);
    WriteLog(KMB_LOG_DEBUG,
             "FunctionMgr::RestoreCursor SwitchFunction:%d point.x:%d point.y:%d m_LastCursorPos.x:%d "
             "m_LastCursorPos.y:%d",
             id, static_cast<int>(cursor.x), static_cast<int>(cursor.y), static_cast<int>(m_lastCursorPos.x),
             static_cast<int>(m_lastCursorPos.y));
    if (cursor.x != m_lastCursorPos.x && cursor.y != m_lastCursorPos.y) {
        system->SetPos(m_lastCursorPos.x, m_lastCursorPos.y);
    }
}

void FunctionMgr::Move(int devType, int key, int dx, int dy)
{
    if (GetShowing() != KMB_SHOWING_SHOWN) return;
    DeviceMgr* deviceMgr = m_deviceMgr.load();
    // Motion from a device of another type than the bound one is ignored, and so is all motion
    // while the screenshot is up.
    if (deviceMgr == nullptr || devType != deviceMgr->GetDevType() || IsScreenShotShown()) return;
    if (dx == 0 && dy == 0) {
        WriteLog(KMB_LOG_DEBUG, "FunctionMgr::Move x=0 y=0");
        return;
    }
    POINT point = GetCursorPoint();
    SetCursorPoint(point.x + dx, point.y + dy);
    // Read back because the point may have been clamped: the function must get the point that was
    // stored, not the raw sum.
    point = GetCursorPoint();
    const int id = GetSwitchFunction();
    IPresenterFunction* function = GetFunction(id);
    if (!function) return;
    if (id == KMB_FUNCTION_SEARCHLIGHT || id == KMB_FUNCTION_LASER || id == KMB_FUNCTION_MAGNIFY) {
        function->Move(point);
    } else if (id == KMB_FUNCTION_POSTIL) {
        // With a key held the annotation draws a stroke to the point; with none the pen only
        // travels there.
        if (key != 0) {
            function->Move(point);
        } else {
            function->MoveNoDraw(point);
        }
    }
}

// Finds the next enabled position after the current function and wraps round. The enable text is
// indexed by position in the order text, not by function id. With order "132456" and enable
// "110001", current 3 stands at position 1, the search passes 2 to 4 and stops at 5, giving 6;
// from 6 it wraps to position 0 and gives 1.
int FunctionMgr::NextFunction(int current, const char* order, const char* enable)
{
    auto enabled = [enable](int position) { return enable[position] == '1'; };
    int taken = -1;
    // No current function: the first enabled position wins.
    if (current == 0) {
        for (int p = 0; p < kDigits && taken < 0; ++p) {
            if (enabled(p)) taken = p;
        }
    } else {
        int at = -1;
        for (int p = 0; p < kDigits && at < 0; ++p) {
            if (order[p] - '0' == current) at = p;
        }
        // A function that is not in the order text stays current, as there is no place to search
        // from.
        if (at < 0) return current;
        for (int p = at + 1; p < kDigits && taken < 0; ++p) {
            if (enabled(p)) taken = p;
        }
        for (int p = 0; p < at && taken < 0; ++p) {
            if (enabled(p)) taken = p;
        }
    }
    // The current position itself is never tried, so when nothing else is enabled the function
    // stays as it is.
    return taken < 0 ? current : order[taken] - '0';
}

int FunctionMgr::NextFunction()
{
    // Room for six digits and a terminating zero. A text left all zero enables nothing, and the
    // current function then stays.
    char order[7] = {};
    char enable[7] = {};
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    config->GetSelValue(order);
    config->GetIsUsed(enable);
    return NextFunction(GetSwitchFunction(), order, enable);
}

// True means the device manager was given a mode and the caller should send it; this method sends
// nothing itself. While the mouse is the current function the stored mode is 0 whatever was asked
// for.
bool FunctionMgr::SwitchMouseMode(int mode)
{
    DeviceMgr* deviceMgr = m_deviceMgr.load();
    if (deviceMgr == nullptr || mode == deviceMgr->GetMouseMode()) return false;
    deviceMgr->SetMouseMode(GetSwitchFunction() == KMB_FUNCTION_MOUSE ? 0 : mode);
    return true;
}

// Changes the flag rather than testing it: a new value is stored and sent at once with the current
// mouse mode. False means there is no device or the value was already set.
bool FunctionMgr::IsDeviceHeartBan(int flag)
{
    DeviceMgr* deviceMgr = m_deviceMgr.load();
    if (deviceMgr == nullptr || flag == deviceMgr->GetHeartBan()) return false;
    deviceMgr->SetHeartBan(static_cast<uint8_t>(flag));
    SendHeartCommand(deviceMgr->GetMouseMode(), flag);
    WriteLog(KMB_LOG_DEBUG, "FunctionMgr::IsDeviceHeartBan:%d", flag);
    return true;
}

void FunctionMgr::SendHeart()
{
    DeviceMgr* deviceMgr = m_deviceMgr.load();
    if (deviceMgr == nullptr) return;
    SendHeartCommand(deviceMgr->GetMouseMode(), deviceMgr->GetHeartBan());
}

// The steps depend on their order: the old function is hidden before the switch, and the tool tip
// and size step come after it so that they apply to the new one.
void FunctionMgr::PrepareKey(const KeyCmdInfo& info)
{
    if (info.hideBlankScreen) GetAppActions()->HideBlankScreen();
    if (info.hideMainWindow) HideMainWindow();
    // Null only once the program is ending.
    ToolTip_Fun* tip = ToolTip_Fun::GetInstance();
    if (!info.showToolTip && tip) tip->Hide();
    if (info.stopCurrent) {
        // The screenshot is never the target of HideFunction, which accepts only ids 2 to 5, so it
        // is closed on its own here.
        if (IsScreenShotShown()) m_functions.screenshot->Hide(true);
        const int current = GetSwitchFunction();
        if (HideFunction(current, true)) RestoreCursor(current);
    }
    // Key 8 moves on to the next enabled function. The screen is read again, which also centres
    // the point for the new function.
    if (info.key == 8) {
        SetShowing(KMB_SHOWING_NONE);
        SetSwitchFunction(NextFunction());
        InitScreenRect();
    }
    if (tip && info.showToolTip) {
        tip->SetToolTipMode(GetSwitchFunction());
    } else if (tip) {
        tip->Hide();
    }
    if (info.setDoDirection != 0) SetDoUpDown(GetSwitchFunction(), info.setDoDirection);
}

// One pass handles one command. The pass owns both the queue record and its key record, so each
// way out gives back the first and deletes the second where there is one. True keeps the loop
// going, even after a bad or dropped command.
bool FunctionMgr::RunPlayOrStopProc()
{
    CmdInfo* cmd = m_playOrStopCmds.takeObj();
    if (cmd == nullptr) {
        WriteLog(KMB_LOG_ERROR, "FunctionMgr::RunPlayOrStopProc() return by: (cmdInfo == NULL)");
        return true;
    }
    if (cmd->exit_tag == 1) {
        m_playOrStopCmds.recycleObj(cmd);
        WriteLog(KMB_LOG_ERROR, "FunctionMgr::RunPlayOrStopProc() return by: (1 == cmdInfo.exit_tag).");
        return false;
    }
    auto* info = static_cast<KeyCmdInfo*>(cmd->obj);
    // Cleared at once so that the pooled record does not keep a pointer to a key record deleted
    // below.
    cmd->obj = nullptr;
    if (info == nullptr) {
        WriteLog(KMB_LOG_ERROR, "FunctionMgr::RunPlayOrStopProc() return by: (cmdInfo->obj == NULL)");
        m_playOrStopCmds.recycleObj(cmd);
        return true;
    }
    const int cmdId = cmd->cmdId;
    const int devType = cmd->devType;
    WriteLog(KMB_LOG_INFO, "FunctionMgr::RunPlayOrStopProc(), cmdId=%d devType=%d begin", cmdId, devType);
    if (IsScreenShotSaving()) {
        delete info;
        WriteLog(KMB_LOG_INFO, "FunctionMgr::RunPlayOrStopProc() IsScreenShotSaving");
        m_playOrStopCmds.recycleObj(cmd);
        return true;
    }

    int function = GetSwitchFunction();
    bool modeChanged = false;
    if (cmdId == CMD_KEY_MSM || cmdId == CMD_PLAY_FUNCTION) {
        if (cmdId == CMD_KEY_MSM) {
            WriteLog(KMB_LOG_INFO, "FunctionMgr::RunPlayOrStopProc(), CMD_KEY_MSM key:%d", info->key);
        } else {
            WriteLog(KMB_LOG_INFO, "FunctionMgr::RunPlayOrStopProc(), CMD_PLAY_FUNCTION");
        }
        PrepareKey(*info);
        // Read again because PrepareKey may have switched to another function.
        function = GetSwitchFunction();
        if (cmdId == CMD_PLAY_FUNCTION && !IsScreenShotShown()) {
            if (!info->conditional) {
                // An unconditional play shows the current function. A conditional one does so
                // unless the key is 4 and the function is not already up, in which case nothing is
                // shown.
                ShowFunction(function);
                HideCursor(function);
            } else if (info->key != 4 || IsFunctionShow(function)) {
                if (info->kind == 4) {
                    // Only the local value changes: the screenshot runs over the current function
                    // without becoming the switch function, and the cursor is not parked for it.
                    function = KMB_FUNCTION_SCREENSHOT;
                    ShowFunction(function);
                } else {
                    ShowFunction(function);
                    HideCursor(function);
                }
            }
        }
        int mode = info->mouseMode;
        if (info->conditional) {
            // For conditional commands what is on screen overrides the requested mode: 0 while the
            // screenshot is up, then 1 when key 4 finds its function visible.
            if (IsScreenShotShown()) mode = 0;
            if (info->key == 4 && IsFunctionShow(function)) mode = 1;
        }
        if (function != KMB_FUNCTION_MOUSE && mode != KMB_MOUSE_MODE_UNCHANGED) {
            WriteLog(KMB_LOG_DEBUG, "FunctionMgr::DealWithKeyDown nSwtichMouseMode:%d", mode);
            modeChanged = SwitchMouseMode(mode);
        }
    } else if (cmdId == CMD_STOP_FUNCTION) {
        WriteLog(KMB_LOG_INFO, "FunctionMgr::RunPlayOrStopProc(), CMD_STOP_FUNCTION");
        // Taken before hiding, so the cursor is brought back only when this command took the
        // function from shown to hidden.
        const bool wasShown = IsFunctionShow(function);
        const bool hid = HideFunction(function, info->stopCurrent != 0);
        if (info->conditional && wasShown && hid) RestoreCursor(function);
        if (info->mouseMode != KMB_MOUSE_MODE_UNCHANGED) modeChanged = SwitchMouseMode(info->mouseMode);
    }

    int heartBan = 0;
    if (cmdId == CMD_STOP_FUNCTION && devType != KMB_WIRLESS_MOUSE && devType != KMB_WIRED_MOUSE) {
        // After a stop the ban is set unless the annotation refused to hide and is still on
        // screen. Play and key commands, and stops from the two mouse types, leave the value at 0
        // and so lift a ban.
        heartBan = (function == KMB_FUNCTION_POSTIL && IsFunctionShow(function)) ? 0 : 1;
    }
    const bool banChanged = IsDeviceHeartBan(heartBan);
    // SendHeart reads mode and flag back from the device manager, so it must come after both have
    // been stored.
    if (banChanged || modeChanged) SendHeart();

    delete info;
    WriteLog(KMB_LOG_INFO, "FunctionMgr::RunPlayOrStopProc(), cmdId=%d end", cmdId);
    m_playOrStopCmds.recycleObj(cmd);
    return true;
}

bool FunctionMgr::RunCmdProc()
{
    CmdInfo* cmd = m_runCmds.takeObj();
    if (cmd == nullptr) return true;
    if (cmd->exit_tag == 1) {
        m_runCmds.recycleObj(cmd);
        return false;
    }
    // Run commands carry no payload of their own.
    cmd->obj = nullptr;
    // During a screenshot save the command is thrown away, not postponed; its record still goes
    // back to the pool below.
    if (!IsScreenShotSaving()) {
        switch (cmd->cmdId) {
            case CMD_MIRROR_SCREEN:
                // A supplied callback replaces the built-in action; the two cases below work the
                // same way.
                if (m_commands.mirrorScreen) {
                    m_commands.mirrorScreen();
                } else {
                    MirrorScreen();
                }
                break;
            case CMD_PPT_FULLSCREEN:
                if (m_commands.pptFullScreen) {
                    m_commands.pptFullScreen();
                } else {
                    OnPPT();
                }
                break;
            case CMD_GOTO_DESKTOP:
                if (m_commands.gotoDesktop) {
                    m_commands.gotoDesktop();
                } else {
                    GotoDesktop();
                }
                break;
            default:
                break;
        }
    }
    m_runCmds.recycleObj(cmd);
    return true;
}
