// The magnifier function (id 4): freezes the screen when shown and shows an enlarged part of it in a
// rounded window centred on the function point, over a veil that dims the presentation monitor.
// Show and hide go in order through "MagnifyActionThread", motion and size steps through the move
// thread; both only post the window work to the dialog's thread, with the values it needs, and wait
// for nothing.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/BlockingQueue.h"
#include "core/CmdInfo.h"
#include "core/CriticalSection.h"
#include "core/MovePool.h"
#include "core/ObjectManager.h"
#include "windows/app/functions/IPresenterFunction.h"
#include "windows/app/functions/ZoomDialog.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/PendingMove.h"
#include "windows/ui/UIlib.h"

class MagnifyActionThread;
class MagnifyMoveThread;

// Where a show puts the magnifier: the function manager's point when the command runs.
using ZoomPointSource = std::function<POINT()>;

class KMBMagnifyManager : public IPresenterFunction {
public:
    static constexpr int kHideRequested = 0;
    static constexpr int kHidden = 1;
    static constexpr int kShowRequested = 2;
    static constexpr int kShown = 3;

    // Command types and move record types.
    static constexpr int kCmdHide = 0;
    static constexpr int kCmdShow = 1;
    static constexpr int kMoveMove = 2;
    static constexpr int kMoveBigger = 3;
    static constexpr int kMoveSmaller = 4;

    // The request states. A finished command moves the state on only from the state its request left,
    // so a show finishing after a later hide request (or a hide after a later show request) leaves
    // that later request standing.
    class State {
    public:
        // False (nothing to do) while a show is requested or done.
        bool RequestShow();
        void RequestHide() { m_value = kHideRequested; }
        void ShowDone()
        {
            if (m_value == kShowRequested) m_value = kShown;
        }
        void HideDone()
        {
            if (m_value == kHideRequested) m_value = kHidden;
        }
        int Get() const { return m_value; }

    private:
        int m_value = kHidden;
    };

    // One Do+up or Do+down step: 15 pixels (30 on a wide desktop) on both sides, bigger only while half
    // the display's width is above the width, smaller only while the width is above 213.
    struct SizeStep {
        int width;
        int height;
    };
    static SizeStep StepSize(int width, int height, bool bigger, int displayWidth, bool wideDesktop);

    // stopFunction is what a right click on the magnifier calls; pointSource gives the point a show
    // centres on (without one, the point Show was given).
    explicit KMBMagnifyManager(ZoomStopCallback stopFunction = {}, ZoomPointSource pointSource = {});
    // Ends both workers; the dialog goes on its own thread.
    ~KMBMagnifyManager() override;
    KMBMagnifyManager(const KMBMagnifyManager&) = delete;
    KMBMagnifyManager& operator=(const KMBMagnifyManager&) = delete;

    void Release() override;
    // On the thread whose message loop the dialog will live on.
    void Create() override;
    bool Show(POINT point) override;
    void Move(POINT point) override;
    bool Hide(bool force) override;
    bool IsShow() override;
    void SetDoAndUp(POINT point) override;
    void SetDoAndDown(POINT point) override;

    int GetState();
    // What other threads (and tests) reach the dialog through; empty before Create.
    DuiLib::CWindowLink GetLink();
    // The dialog's thread only.
    ZoomDialog* GetDialog() { return m_pDialog; }

    // One step of each worker; false ends it.
    bool CircleActionThread();
    bool MoveStep();

private:
    // Show and hide requests: the state changes in the order the commands are queued.
    bool PushMagnifyCmd(int type, POINT point);
    void PushMoveCmd(int type, int x, int y);
    // Under the lock.
    void LoadSettings();
    void ZoomShow(POINT point);
    void ZoomHide();
    void DoMove(int type, POINT point);

    // The newest motion point; shared with the queued work, which may run after this object is gone.
    std::shared_ptr<PendingMove> m_pending = std::make_shared<PendingMove>();

    CriticalSection m_lock;
    State m_state;
    // Orders a request's state change with its place in the command queue.
    CriticalSection m_pushLock;

    MovePool m_movePool;
    BlockingQueue<MoveRecord> m_moveQueue{2};
    std::atomic<bool> m_moveRun{true};

    // What the last show took from the settings (the veil reads its alpha itself).
    MonitorRect m_captureRect;
    ZoomSettings m_settings;
    int m_width = 0;
    int m_height = 0;
    float m_aspectRatio = 0.5f;

    ZoomStopCallback m_stopFunction;
    ZoomPointSource m_pointSource;
    // Used on the dialog's thread only; other threads hold the link.
    ZoomDialog* m_pDialog = nullptr;
    DuiLib::CWindowLink m_link;

    ObjectManager<CmdInfo> m_cmds{5};
    std::unique_ptr<MagnifyActionThread> m_actionThread;
    std::unique_ptr<MagnifyMoveThread> m_moveThread;
};
