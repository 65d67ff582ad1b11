// The annotation function (id 5): freezes the last display and draws free-hand lines on the frozen
// picture with the remote's motion while Do is held. Motion is queued (at most 5 points; more are
// dropped) and drawn by the annotation's own move thread, so the move dispatcher never waits for the
// drawing. Releasing Do leaves it on screen; a forced stop (Fun, a right click) hides it.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "core/BlockingQueue.h"
#include "core/CriticalSection.h"
#include "core/MovePool.h"
#include "core/OSThread.h"
#include "windows/app/functions/CPostilWnd.h"
#include "windows/app/functions/IPresenterFunction.h"

class CPresenterPostil : public IPresenterFunction {
public:
    static constexpr int kQueueCapacity = 5;

    // stop is what a right click on the overlay calls (the function manager's StopFunction).
    explicit CPresenterPostil(PostilStopCallback stop = {});
    // Ends the move thread; the windows go on their own thread.
    ~CPresenterPostil() override;
    CPresenterPostil(const CPresenterPostil&) = delete;
    CPresenterPostil& operator=(const CPresenterPostil&) = delete;

    void Release() override;
    // On the thread whose message loop the windows will live on.
    void Create() override;
    bool Show(POINT point) override;
    void Move(POINT point) override;
    bool Hide(bool force) override;
    bool IsShow() override;
    void SetDoAndUp(POINT point) override;
    void SetDoAndDown(POINT point) override;
    void MoveNoDraw(POINT point) override;

    // Null before Create.
    CPostilWnd* GetWnd() { return m_wnd.get(); }
    int QueuedMoves() { return m_queue.size(); }

private:
    class MoveThread : public OSThread {
    public:
        explicit MoveThread(CPresenterPostil* owner) : OSThread("PostilMove"), m_owner(owner) {}
        void Run() override
        {
            RunLoop([this] { return m_owner->PostilMove(); });
        }

    private:
        CPresenterPostil* m_owner;
    };

    // One step of the move thread; false ends it.
    bool PostilMove();
    void StepLineSize(bool up);

    PostilStopCallback m_stop;
    std::atomic<bool> m_bShow{false};
    std::unique_ptr<CPostilWnd> m_wnd;
    CriticalSection m_lock;
    MovePool m_pool;
    BlockingQueue<MoveRecord> m_queue{kQueueCapacity};
    MoveThread m_thread{this};
    std::atomic<bool> m_run{false};
};
