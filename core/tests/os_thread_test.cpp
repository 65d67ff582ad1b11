/*
 * Exercises the worker thread base class with small owners whose step function is called in a loop
 * until it returns false or a stop is requested. The cases follow a thread through start, repeated
 * start, stop from outside, stop from inside its own step, and a timed stop that gives up waiting.
 * Stop normally returns after the thread has ended, so the tests read results only after it. The
 * last case runs a queue-fed worker that ends on a special record.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/CmdInfo.h"
#include "core/KMBSync.h"
#include "core/OSThread.h"
#include "core/ObjectManager.h"
#include "testing/TestWait.h"

namespace {

// An owner with a step function, driven by its thread as the program's workers are.
class CountingOwner {
public:
    // A negative stopAfter means the step never ends the loop itself. With 5, calls 1 to 4 return
    // true and the fifth returns false.
    explicit CountingOwner(int stopAfter) : m_stopAfter(stopAfter) {}
    bool Step()
    {
        // If two threads were in here together, the count would reach 2. The sleep below keeps
        // each call open long enough for such an overlap to happen.
        int active = ++m_active;
        if (active > m_maxActive) m_maxActive = active;
        int n = ++m_calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --m_active;
        return m_stopAfter < 0 || n < m_stopAfter;
    }
    std::atomic<int> m_calls{0};
    std::atomic<int> m_active{0};
    std::atomic<int> m_maxActive{0};

private:
    int m_stopAfter;
};

class CountingThread : public OSThread {
public:
    explicit CountingThread(CountingOwner* owner) : OSThread("CountingThread"), m_owner(owner) {}
    void Run() override
    {
        RunLoop([this] { return m_owner->Step(); });
    }

private:
    CountingOwner* m_owner;
};

void WaitForCalls(const CountingOwner& owner, int calls)
{
    while (owner.m_calls < calls) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(OSThreadTest, Names)
{
    struct Plain : OSThread {
        using OSThread::OSThread;
        void Run() override {}
    };
    // A missing or null name falls back to the default one.
    EXPECT_EQ(Plain().GetName(), "KMB_Thread");
    EXPECT_EQ(Plain(nullptr).GetName(), "KMB_Thread");
    EXPECT_EQ(Plain("DeviceStatusThread").GetName(), "DeviceStatusThread");
}

TEST(OSThreadTest, StopOnNeverStartedThreadOnlySetsFlag)
{
    CountingOwner owner(-1);
    CountingThread thread(&owner);
    // A thread that was never started counts as stopped, so the flag alone does not tell whether
    // it ever ran.
    EXPECT_TRUE(thread.IsStopped());
    thread.Stop();
    thread.Stop();
    EXPECT_TRUE(thread.IsStopped());
    EXPECT_EQ(owner.m_calls, 0);
}

TEST(OSThreadTest, LoopEndsWhenStepReturnsFalse)
{
    CountingOwner owner(5);
    CountingThread thread(&owner);
    thread.Start();
    EXPECT_FALSE(thread.IsStopped());
    // The fifth call is counted before it returns false, so the loop may still be finishing here;
    // Stop waits for the rest.
    WaitForCalls(owner, 5);
    thread.Stop();
    EXPECT_EQ(owner.m_calls, 5);
}

TEST(OSThreadTest, StopEndsRunningLoopAndThreadCanStartAgain)
{
    CountingOwner owner(-1);
    CountingThread thread(&owner);
    for (int round = 1; round <= 2; ++round) {
        thread.Start();
        // A second Start while the loop runs does not start a second thread.
        thread.Start();
        // The target is worked out once, at the call, so this waits for three more steps. In the
        // second round, that proves the restarted loop is running.
        WaitForCalls(owner, owner.m_calls + 3);
        thread.Stop();
        EXPECT_TRUE(thread.IsStopped());
        // Stop returned: the thread has ended, so no further step can come.
        EXPECT_FALSE(thread.IsRunning());
    }
    // Stays at 1 if neither the doubled Start nor the restart ever had two threads stepping
    // together.
    EXPECT_EQ(owner.m_maxActive, 1);
}

// A step may stop its own thread: the loop ends without the thread waiting for itself. Stopping at the
// first step races with Start still returning on the other thread.
TEST(OSThreadTest, StopFromInsideRunEndsTheLoop)
{
    struct SelfStopping : OSThread {
        explicit SelfStopping(int stopAt) : stopAt(stopAt) {}
        const int stopAt;
        std::atomic<int> steps{0};
        void Run() override
        {
            RunLoop([this] {
                // The step goes on to return true, so it is the stop request alone that ends the
                // loop after this pass.
                if (++steps == stopAt) Stop();
                return true;
            });
        }
    };
    for (int stopAt : {1, 3}) {
        SelfStopping thread(stopAt);
        thread.Start();
        // Waits with a time limit, so a thread that hangs waiting for itself fails the test here
        // and does not block it in the Stop below.
        ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); })) << stopAt;
        thread.Stop();
        EXPECT_EQ(thread.steps, stopAt);
        EXPECT_TRUE(thread.IsStopped());
    }
}

TEST(OSThreadTest, BoundedStopLetsAStuckThreadGoAndCountsIt)
{
    struct Stuck : OSThread {
        KMBEvent release{true};
        // Waits on the event and not in RunLoop, so a stop request can't end it; only setting the
        // event can.
        void Run() override { release.Wait(); }
    };
    // The count is shared by all threads of the process, so the test compares it with its value at
    // the start and not with 0.
    const int before = KMBThread::NotStoppedCount();
    Stuck thread;
    thread.Start();
    // With a wait of 0 and the thread still blocked, Stop reports false, yet the stop flag is set.
    EXPECT_FALSE(thread.Stop(0));
    EXPECT_TRUE(thread.IsStopped());
    EXPECT_EQ(KMBThread::NotStoppedCount(), before + 1);
    // Lets Run return. The thread then takes itself off the count, which happens some time later
    // on that thread, so the test has to wait for it.
    thread.release.Set();
    EXPECT_TRUE(WaitUntil([&] { return KMBThread::NotStoppedCount() == before; }));
    // Never started, or already ended: nothing to wait for.
    EXPECT_TRUE(thread.Stop(0));
}

TEST(OSThreadTest, StopCutsTheThreadsPauseShort)
{
    struct Pausing : OSThread {
        std::atomic<int> passes{0};
        void Run() override
        {
            RunLoop([this] {
                ++passes;
                // The pause is far longer than the 10000 given to Stop below, so Stop can return
                // true only if the request wakes the thread.
                return !WaitStopFor(600000);
            });
        }
    };
    Pausing thread;
    thread.Start();
    ASSERT_TRUE(WaitUntil([&] { return thread.passes == 1; }));
    EXPECT_TRUE(thread.Stop(10000));
    EXPECT_EQ(thread.passes, 1);
}

// The program's command workers: take a record, stop on an exit record.
class CommandOwner {
public:
    ObjectManager<CmdInfo> m_cmds{5};
    int m_sum = 0;
    std::atomic<bool> m_exited{false};

    bool Step()
    {
        // This blocks while the queue is empty, so the worker looks at its stop request only
        // between records; the exit record is what wakes it for good.
        CmdInfo* cmd = m_cmds.takeObj();
        if (!cmd) return true;
        if (cmd->exit_tag == 1) {
            m_cmds.recycleObj(cmd);
            m_exited = true;
            return false;
        }
        m_sum += *static_cast<int*>(cmd->obj);
        // The receiver owns the heap value and frees it before recycling the record, because
        // afterwards another thread may take and refill that record.
        delete static_cast<int*>(cmd->obj);
        m_cmds.recycleObj(cmd);
        return true;
    }
};

class CommandThread : public OSThread {
public:
    explicit CommandThread(CommandOwner* owner) : OSThread("RunCmdProcThread"), m_owner(owner) {}
    void Run() override
    {
        RunLoop([this] { return m_owner->Step(); });
    }

private:
    CommandOwner* m_owner;
};

TEST(OSThreadTest, CommandWorkerEndsOnExitRecord)
{
    CommandOwner owner;
    CommandThread thread(&owner);
    thread.Start();
    for (int i = 1; i <= 100; ++i) {
        // A capacity of 5 allows 9 records, so with 100 commands to send, this loop gets null and
        // retries whenever the worker falls behind.
        CmdInfo* cmd = nullptr;
        while (!(cmd = owner.m_cmds.newObj())) std::this_thread::yield();
        cmd->cmdId = 10002;
        cmd->obj = new int(i);
        owner.m_cmds.putObj(cmd);
    }
    CmdInfo* exit = nullptr;
    while (!(exit = owner.m_cmds.newObj())) std::this_thread::yield();
    exit->exit_tag = 1;
    owner.m_cmds.putObj(exit);
    // Stop itself would end the loop before the queue drains.
    while (!owner.m_exited) std::this_thread::yield();
    thread.Stop();
    // 1 to 100 add up to 5050. m_sum is a plain int, and reading it is sound because Stop has
    // already waited for the worker to end.
    EXPECT_EQ(owner.m_sum, 5050);
}

}  // namespace
