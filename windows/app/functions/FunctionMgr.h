// Owns the presentation functions: which one is current, showing, moving, resizing and hiding it,
// parking the cursor, the receiver's mouse mode and heart-ban flag, and the two command queues of the
// service layer with their threads.
//
// Locks: every state field has its own lock, taken for one read or write at a time. No lock of the
// manager is held while a function, the tool tip or another program is called, so a function that
// waits on its window's thread can never close a circle through the manager.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "core/CmdInfo.h"
#include "core/CriticalSection.h"
#include "core/OSMutex.h"
#include "core/ObjectManager.h"
#include "core/RWLock.h"
#include "windows/app/functions/IPresenterFunction.h"
#include "windows/app/functions/KeyCmdInfo.h"
#include "windows/device/IFunctionMgr.h"

class DeviceMgr;
class PlayOrStopThread;
class RunCmdProcThread;

// The five functions with windows; a missing one shows nothing.
struct PresenterFunctions {
    std::unique_ptr<IPresenterFunction> searchlight;
    std::unique_ptr<IPresenterFunction> laser;
    std::unique_ptr<IPresenterFunction> magnify;
    std::unique_ptr<IPresenterFunction> postil;
    std::unique_ptr<IPresenterFunction> screenshot;
};

// What the run-command thread does to other programs; empty members run the program's own actions
// (MirrorScreen, OnPPT, GotoDesktop).
struct RunCommands {
    std::function<void()> mirrorScreen;
    std::function<void()> pptFullScreen;
    std::function<void()> gotoDesktop;
};

// Showing states.
constexpr int KMB_SHOWING_NONE = 0;
constexpr int KMB_SHOWING_SHOWN = 1;
constexpr int KMB_SHOWING_CHANGING = 2;

class FunctionMgr : public IFunctionMgr {
public:
    // Starts both threads at once.
    explicit FunctionMgr(PresenterFunctions functions = {}, RunCommands commands = {});
    // Ends both threads with exit records.
    ~FunctionMgr() override;
    FunctionMgr(const FunctionMgr&) = delete;
    FunctionMgr& operator=(const FunctionMgr&) = delete;

    void BindDeviceMgr(DeviceMgr* deviceMgr) override;
    void CreateFunctions() override;
    void StopFunction(int force) override;

    // Any thread. Without a free record the key record is deleted.
    void PushPlayOrStopCmd(int cmdId, int devType, KeyCmdInfo* info);
    void PushCmd(int devType, int cmdId);
    // One step of each thread; false ends it.
    bool RunPlayOrStopProc();
    bool RunCmdProc();

    int GetSwitchFunction();
    void SetSwitchFunction(int id);
    int GetShowing();
    void SetShowing(int showing);

    // Motion from the move dispatcher.
    void Move(int devType, int key, int dx, int dy);
    bool IsFunctionShow(int id);
    void HideCursor(int id);
    void RestoreCursor(int id);

    // The function on the Fun key, from the settings model's order and enable texts.
    int NextFunction();
    // The same over given texts (six digits each).
    static int NextFunction(int current, const char* order, const char* enable);

    void InitScreenRect();
    // Clamped into the function screen.
    void SetCursorPoint(int x, int y);
    POINT GetCursorPoint();
    RECT GetScreenRect();

    bool ShowFunction(int id);
    bool HideFunction(int id, bool force);
    void SetDoUpDown(int id, int direction);
    bool SwitchMouseMode(int mode);
    bool IsDeviceHeartBan(int flag);
    void SendHeart();
    void PrepareKey(const KeyCmdInfo& info);

    IPresenterFunction* GetFunction(int id);

private:
    bool IsScreenShotSaving();
    bool IsScreenShotShown();
    // Puts an exit record into the queue, waiting for a free one.
    static void QueueExit(ObjectManager<CmdInfo>& queue);

    PresenterFunctions m_functions;
    RunCommands m_commands;
    std::atomic<DeviceMgr*> m_deviceMgr{nullptr};

    ObjectManager<CmdInfo> m_playOrStopCmds{512};
    ObjectManager<CmdInfo> m_runCmds{512};
    std::unique_ptr<PlayOrStopThread> m_playOrStopThread;
    std::unique_ptr<RunCmdProcThread> m_runCmdThread;

    RWLock m_switchLock;
    int m_switchFunction = KMB_FUNCTION_MOUSE;
    CriticalSection m_showingLock;
    int m_showing = KMB_SHOWING_NONE;
    // The function point and the function screen it is clamped into.
    RWLock m_pointLock;
    POINT m_point{};
    RECT m_screen{};
    // Serialises parking and restoring the cursor.
    OSMutex m_cursorLock;
    POINT m_lastCursorPos{};
};
