// The digital laser (id 3): a coloured dot that follows the remote's motion. Every request becomes a
// command record for the laser's own worker, "LaserActionThread", which takes them in order and posts
// the window work, with the values it needs, to the window's thread. Callers never wait for the
// window; a full queue drops only moves.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/CmdInfo.h"
#include "core/CriticalSection.h"
#include "core/ObjectManager.h"
#include "windows/app/functions/DigitalLaser_UI.h"
#include "windows/app/functions/IPresenterFunction.h"
#include "windows/app/util/PendingMove.h"
#include "windows/ui/UIlib.h"

class LaserActionThread;

// Where the function manager's point is now: a show goes there, not to where the key was pressed.
using CursorPointSource = std::function<POINT()>;

// Laser states.
constexpr int KMB_LASER_HIDE_REQUESTED = 0;
constexpr int KMB_LASER_HIDDEN = 1;
constexpr int KMB_LASER_SHOW_REQUESTED = 2;
constexpr int KMB_LASER_SHOWN = 3;

// Laser command types.
constexpr int KMB_LASER_CMD_HIDE = 0;
constexpr int KMB_LASER_CMD_SHOW = 1;
constexpr int KMB_LASER_CMD_MOVE = 2;
constexpr int KMB_LASER_CMD_BIGGER = 3;
constexpr int KMB_LASER_CMD_SMALLER = 4;

// One Do+up or Do+down step of the dot's size: the new (square) size from the current width.
int DigitalLaserStep(int width, bool bigger, bool wideDesktop);

class CPresenterDigitalLaser : public IPresenterFunction {
public:
    // stopFunction is what a right click on the dot calls; cursorPoint gives the function point for a
    // show (empty: the point of the request). Without startWorker the owner runs the steps itself.
    explicit CPresenterDigitalLaser(StopFunctionCallback stopFunction = {},
                                    CursorPointSource cursorPoint = {}, bool startWorker = true);
    // Ends the worker with an exit record; the window goes on its own thread.
    ~CPresenterDigitalLaser() override;
    CPresenterDigitalLaser(const CPresenterDigitalLaser&) = delete;
    CPresenterDigitalLaser& operator=(const CPresenterDigitalLaser&) = delete;

    void Release() override;
    // On the thread whose message loop the window will live on.
    void Create() override;
    bool Show(POINT point) override;
    void Move(POINT point) override;
    bool Hide(bool force) override;
    bool IsShow() override;
    void SetDoAndUp(POINT point) override;
    void SetDoAndDown(POINT point) override;

    // One step of the worker: takes the next command (waiting) and carries it out; false ends the loop.
    bool CircleActionThread();

    int GetState();
    DuiLib::CWindowLink GetLink();
    // The window's thread only.
    DigitalLaser_UI* GetWindow() { return m_pWindow; }

private:
    struct LaserPoint {
        int32_t x;
        int32_t y;
    };

    void PushLaserCmd(int type, POINT point);
    // The state changes only from the state the step expects: a request that came in meanwhile wins.
    void MoveState(int from, int to);
    void Resize(bool bigger, POINT point);
    void QueueExit();

    CriticalSection m_lock;
    std::atomic<bool> m_bShow{false};
    int m_state = KMB_LASER_HIDDEN;
    // Used on the window's thread only; others hold the link.
    DigitalLaser_UI* m_pWindow = nullptr;
    DuiLib::CWindowLink m_link;
    StopFunctionCallback m_stopFunction;
    CursorPointSource m_cursorPoint;
    // The newest motion point of the current window (under m_lock); shared with the posted work, which
    // may run after this object is gone.
    std::shared_ptr<PendingMove> m_move = std::make_shared<PendingMove>();

    ObjectManager<CmdInfo> m_cmds{5};
    std::unique_ptr<LaserActionThread> m_worker;
};
