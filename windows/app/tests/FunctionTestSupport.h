// Fakes at the seams the function manager and the key state machine act through: the functions'
// windows, the cursor, the synthetic keys and the actions of later pieces.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "windows/app/functions/AppActions.h"
#include "windows/app/functions/FunctionMgr.h"
#include "windows/app/functions/IPresenterFunction.h"
#include "windows/app/util/InputSeam.h"
#include "windows/device/DeviceMgr.h"

// A function without a window: counts its calls, keeps its shown state.
class FakeFunction final : public IPresenterFunction {
public:
    void Release() override {}
    void Create() override { created.fetch_add(1); }
    bool Show(POINT point) override;
    void Move(POINT point) override;
    bool Hide(bool force) override;
    bool IsShow() override { return shown.load(); }
    void SetDoAndUp(POINT point) override;
    void SetDoAndDown(POINT point) override;
    void MoveNoDraw(POINT point) override;
    // Counts the tests of the first thread that asks (the play/stop thread); its dropAt-th test answers
    // "saving".
    bool IsScreenShotSaving() override;

    POINT LastPoint();

    // Refuses an unforced hide, as a function with its keep setting on.
    std::atomic<bool> keep{false};
    std::atomic<bool> saving{false};
    std::atomic<int> savingChecks{0};
    std::atomic<int> dropAt{-1};
    std::atomic<DWORD> countedThread{0};
    std::atomic<bool> shown{false};
    std::atomic<int> created{0};
    std::atomic<int> shows{0};
    std::atomic<int> moves{0};
    std::atomic<int> movesNoDraw{0};
    std::atomic<int> hides{0};
    std::atomic<int> forcedHides{0};
    std::atomic<int> ups{0};
    std::atomic<int> downs{0};

private:
    std::mutex m_lock;
    POINT m_last{};
};

class FakeCursor final : public IKMBCursor {
public:
    explicit FakeCursor(POINT start = {100, 100}) : m_pos(start) {}
    bool GetPos(POINT* point) override;
    bool SetPos(int x, int y) override;
    POINT Pos();

private:
    std::mutex m_lock;
    POINT m_pos;
};

class RecordingKeySink final : public IKMBKeySink {
public:
    void Send(const KMBKeyEvent* events, int count) override;
    std::vector<KMBKeyEvent> Take();

private:
    std::mutex m_lock;
    std::vector<KMBKeyEvent> m_events;
};

class RecordingActions final : public IAppActions {
public:
    int OnPressPageDownKey(int variant) override;
    void SetKeyDirection(int) override { keyDirectionResets.fetch_add(1); }
    void SetHookPressFunAndUp(bool) override { funUpHooks.fetch_add(1); }
    void HideBlankScreen() override { blankHides.fetch_add(1); }
    void CollapseFloatingLayer() override {}

    std::atomic<int> presenterActions{0};
    std::atomic<int> mouseActions{0};
    std::atomic<int> keyDirectionResets{0};
    std::atomic<int> funUpHooks{0};
    std::atomic<int> blankHides{0};
};

// After a test took the program down as its shutdown does: the singletons the shutdown deleted come
// back for the tests that follow, the link's seams and log level are the defaults again and no device
// is connected.
void ResetAfterClikoraShutdown();

// Installs the fakes for one test and removes them again.
class InstalledSeams {
public:
    InstalledSeams();
    ~InstalledSeams();
    InstalledSeams(const InstalledSeams&) = delete;
    InstalledSeams& operator=(const InstalledSeams&) = delete;

    FakeCursor cursor;
    RecordingKeySink keys;
    RecordingActions actions;
};

// A function manager over fake functions, bound to its own device state.
class ManagerRig {
public:
    explicit ManagerRig(RunCommands commands = {});
    ~ManagerRig();
    ManagerRig(const ManagerRig&) = delete;
    ManagerRig& operator=(const ManagerRig&) = delete;

    // Waits until exactly `records` more play/stop records have run since the last call: the screenshot
    // drops a last record of the test's own, so everything queued before it has finished.
    bool Drain(int records);

    DeviceMgr device;
    FakeFunction* searchlight = nullptr;
    FakeFunction* laser = nullptr;
    FakeFunction* magnify = nullptr;
    FakeFunction* postil = nullptr;
    FakeFunction* screenshot = nullptr;
    std::unique_ptr<FunctionMgr> mgr;

private:
    int m_done = 0;
};

// Waits (real time) until the worker threads have made pred true.
bool Eventually(const std::function<bool()>& pred);
