/*
 * Exercises queues, timers, groups and semaphores on a clock that the test moves by hand, so that
 * exact firing times can be checked without real waiting. Work is posted first, and then
 * MainLoop::runUntilIdle() or ManualClock::advance() carries it out, including blocks on worker
 * threads. A worker blocked on a timed wait or a sleep counts as idle and goes on when the clock
 * reaches its deadline. The last test leaves the manual clock out and runs against real time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "core/KMBClock.h"
#include "macos/platform/DispatchGroup.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/DispatchSemaphore.h"
#include "macos/platform/DispatchTimer.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/Timer.h"

using namespace mk;

namespace {

// Handlers may run on worker threads, so the list of ticks is guarded by a mutex and handed out as
// a copy.
class DispatchTest : public ::testing::Test {
protected:
    // Times of the calls, relative to the start of the test.
    std::vector<uint64_t> Ticks() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ticks_;
    }
    void Tick()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ticks_.push_back(KMBNowMs() - start_);
    }

    ManualClock clock_;
    // Members are initialised in the order they are declared, so this reads the manual clock.
    // Placed above clock_ it would take the real time and the ticks would no longer count from
    // zero.
    const uint64_t start_ = KMBNowMs();
    mutable std::mutex mutex_;
    std::vector<uint64_t> ticks_;
};

using Ms = std::vector<uint64_t>;

}  // namespace

TEST_F(DispatchTest, OneShotTimerFiresOnceAtItsTime)
{
    DispatchTimer timer(DispatchQueue::main());
    timer.setEventHandler([this] { Tick(); });
    // An interval of 0 means a single shot. The time counts from this call and not from resume():
    // resumed at 499, the timer still fires at 500.
    timer.setTimer(500, 0);
    clock_.advance(499);
    EXPECT_EQ(Ticks(), Ms{});
    timer.resume();  // made suspended: nothing ran before this
    clock_.advance(1);
    EXPECT_EQ(Ticks(), Ms{500});
    clock_.advance(10000);
    EXPECT_EQ(Ticks(), Ms{500});
}

TEST_F(DispatchTest, RepeatingTimerStepsThroughEveryTickAndSuspends)
{
    DispatchTimer timer(DispatchQueue::main());
    timer.setEventHandler([this] { Tick(); });
    timer.setTimer(100, 100);
    timer.resume();
    clock_.advance(350);
    // Each call sees the time of its own tick, although a single advance went straight to 350.
    EXPECT_EQ(Ticks(), (Ms{100, 200, 300}));

    timer.suspend();
    // Suspending does not nest, so the single resume() below undoes both calls.
    timer.suspend();
    clock_.advance(500);
    EXPECT_EQ(Ticks().size(), 3u);

    // Resumed after its moment passed: one fire at once, then back on the original beat.
    timer.resume();
    // The clock stands at 350 + 500 = 850. The missed ticks from 400 to 800 merge into one call at
    // 850, and the next beat, 900, is 50 ms away.
    MainLoop::runUntilIdle();
    clock_.advance(50);
    EXPECT_EQ(Ticks(), (Ms{100, 200, 300, 850, 900}));
    timer.cancel();
}

TEST_F(DispatchTest, HandlerSeesItsOwnTimeAndCanStopTheTimer)
{
    // A handler that suspends its timer on the third tick: a long advance must not queue the rest.
    DispatchTimer timer(DispatchQueue::main());
    int count = 0;
    timer.setEventHandler([&] {
        Tick();
        if (++count == 3) timer.suspend();
    });
    timer.setTimer(0, 1000);
    timer.resume();
    // This stretch has room for eleven ticks, from 0 to 10000; only the three before the
    // suspension may appear.
    clock_.advance(10000);
    EXPECT_EQ(Ticks(), (Ms{0, 1000, 2000}));
    timer.cancel();
}

TEST_F(DispatchTest, CancelStopsFiringAndReleasesTheHandler)
{
    auto captured = std::make_shared<int>(0);
    DispatchTimer timer(DispatchQueue::global());
    timer.setEventHandler([captured] { ++*captured; });
    timer.setTimer(10, 10);
    timer.resume();
    clock_.advance(30);
    // The calls at 10, 20 and 30 run on a global queue, yet they are finished when advance()
    // returns, so the plain int can be read here.
    EXPECT_EQ(*captured, 3);
    timer.cancel();
    EXPECT_TRUE(timer.isCancelled());
    // Only the test's own pointer is left: cancelling destroys the handler at once, along with
    // what it captured, and does not wait for the timer to be destroyed.
    EXPECT_EQ(captured.use_count(), 1);
    clock_.advance(100);
    EXPECT_EQ(*captured, 3);
}

TEST_F(DispatchTest, AsyncAfterRunsOnItsQueueAtTheTime)
{
    std::string label;
    DispatchQueue::main().asyncAfter(100, [&] {
        Tick();
        label = DispatchQueue::currentLabel();
    });
    clock_.advance(99);
    EXPECT_EQ(Ticks(), Ms{});
    clock_.advance(1);
    EXPECT_EQ(Ticks(), Ms{100});
    EXPECT_EQ(label, DispatchQueue::main().label());
}

TEST_F(DispatchTest, RunUntilIdleFollowsWorkAcrossQueues)
{
    // global -> main -> global -> ... : one call sees the whole chain through.
    std::vector<std::string> trail;
    // The blocks refer to hop and trail, so both must stay alive until the chain has run out. n is
    // copied because each step needs its own number.
    std::function<void(int)> hop = [&](int n) {
        if (n == 0) return;
        DispatchQueue::global().async([&, n] {
            DispatchQueue::main().async([&, n] {
                trail.push_back(std::to_string(n));
                hop(n - 1);
            });
        });
    };
    hop(5);
    const size_t ran = MainLoop::runUntilIdle();
    // Ten blocks ran, five on each queue, but the result counts only those of the main queue.
    EXPECT_EQ(ran, 5u);
    EXPECT_EQ(trail, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(MainLoop::runUntilIdle(), 0u);
}

TEST_F(DispatchTest, SerialQueueRunsBlocksOneAtATimeInOrder)
{
    DispatchQueue queue = DispatchQueue::serial("com.nelva.test.serial");
    // Not locked: the serial queue itself keeps the blocks from touching it at the same time.
    std::vector<int> order;
    std::atomic<int> inFlight{0};
    std::atomic<int> maxInFlight{0};
    std::atomic<bool> labelOk{true};
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            const int now = ++inFlight;
            maxInFlight = std::max(maxInFlight.load(), now);
            if (DispatchQueue::currentLabel() != "com.nelva.test.serial") labelOk = false;
            order.push_back(i);
            // Invites another thread to cut in while this block is still counted, so that
            // overlapping blocks would push the maximum above 1.
            std::this_thread::yield();
            --inFlight;
        });
    }
    MainLoop::runUntilIdle();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(maxInFlight.load(), 1);
    EXPECT_TRUE(labelOk.load());
}

TEST_F(DispatchTest, GroupWaitAndNotify)
{
    DispatchGroup group;
    std::atomic<int> done{0};
    for (int i = 0; i < 10; ++i) group.async(DispatchQueue::global(), [&] { ++done; });
    bool notified = false;
    group.notify(DispatchQueue::main(), [&] { notified = done.load() == 10; });
    group.wait();
    EXPECT_EQ(done.load(), 10);
    MainLoop::runUntilIdle();
    EXPECT_TRUE(notified);

    // A timed wait on a worker runs out only when the clock moves.
    group.enter();
    // -1 stands for still waiting, 0 for timed out and 1 for an emptied group.
    std::atomic<int> result{-1};
    // Waits on a worker because the test's own thread has to stay free to move the clock.
    DispatchQueue::global().async([&] { result = group.waitFor(100) ? 1 : 0; });
    MainLoop::runUntilIdle();
    EXPECT_EQ(result.load(), -1);
    clock_.advance(100);
    EXPECT_EQ(result.load(), 0);
    group.leave();
    EXPECT_TRUE(group.waitFor(0));
}

TEST_F(DispatchTest, SemaphoreSerialisesRequestsThatFinishOnTheMainQueue)
{
    // One request at a time: taken on a global queue, given back by a main-queue step through a
    // global queue, as the function windows do it.
    DispatchSemaphore gate(1);
    std::atomic<int> holders{0};
    std::atomic<int> maxHolders{0};
    std::vector<int> served;
    for (int i = 0; i < 6; ++i) {
        DispatchQueue::global().async([&, i] {
            // Waiting blocks only a worker, so the main queue stays free for the step that leads
            // to the signal. Waiting on the main queue would hold up that very step.
            gate.wait();
            const int now = ++holders;
            maxHolders = std::max(maxHolders.load(), now);
            DispatchQueue::main().async([&, i] {
                served.push_back(i);
                --holders;
                DispatchQueue::global().async([&] { gate.signal(); });
            });
        });
    }
    MainLoop::runUntilIdle();
    // Only the number is checked, since the order in which the waiting workers get the semaphore
    // is not fixed.
    EXPECT_EQ(served.size(), 6u);
    EXPECT_EQ(maxHolders.load(), 1);
    EXPECT_EQ(gate.value(), 1);
}

TEST_F(DispatchTest, SemaphoreTimedWaitAndSignal)
{
    DispatchSemaphore sem(0);
    EXPECT_FALSE(sem.waitFor(0));
    EXPECT_FALSE(sem.signal());  // nobody waits: the count goes up
    EXPECT_TRUE(sem.waitFor(0));

    std::atomic<int> result{-1};
    DispatchQueue::global().async([&] { result = sem.waitFor(500) ? 1 : 0; });
    // Lets the worker start its wait at time 0. If the clock moved first, the 500 ms would begin
    // later.
    MainLoop::runUntilIdle();
    clock_.advance(200);
    EXPECT_EQ(result.load(), -1);
    // True because a waiter was woken, after 200 of its 500 ms, so the wait ends with 1 and not
    // with a timeout.
    EXPECT_TRUE(sem.signal());
    MainLoop::runUntilIdle();
    EXPECT_EQ(result.load(), 1);
}

TEST_F(DispatchTest, SleepOnAWorkerWaitsForTheClock)
{
    std::atomic<bool> woke{false};
    DispatchQueue::global().async([&] {
        KMBSleepMs(1000);
        woke = true;
    });
    // Brings the worker into its sleep at time 0, which is why it must still sleep at 999 and be
    // awake at 1000.
    MainLoop::runUntilIdle();
    EXPECT_FALSE(woke.load());
    clock_.advance(999);
    EXPECT_FALSE(woke.load());
    clock_.advance(1);
    EXPECT_TRUE(woke.load());
}

TEST_F(DispatchTest, RunLoopTimerRepeatsUntilInvalidated)
{
    auto timer = Timer::scheduled(1000, true, [this](Timer& t) {
        Tick();
        // Tick() has released the mutex by now, so Ticks() can lock it again.
        if (Ticks().size() == 3) t.invalidate();
    });
    timer.reset();  // the run loop keeps it
    clock_.advance(10000);
    EXPECT_EQ(Ticks(), (Ms{1000, 2000, 3000}));

    auto once = Timer::scheduled(250, false, [this](Timer&) { Tick(); });
    clock_.advance(1000);
    // The second timer starts at 10000, where the first advance ended, and fires at 10000 + 250.
    EXPECT_EQ(Ticks().back(), 10250u);
    // A timer that does not repeat invalidates itself after its one call.
    EXPECT_FALSE(once->isValid());
}

// A plain TEST, because the fixture would put the manual clock in place.
TEST(DispatchRealTimeTest, TimersAndTheMainLoopRunOnTheRealClock)
{
    // The program's path: no hand-driven clock, a timer thread and a blocking main loop.
    DispatchSemaphore fired(0);
    DispatchTimer timer(DispatchQueue::global());
    timer.setEventHandler([&] { fired.signal(); });
    timer.setTimer(5, 0);
    timer.resume();
    // 5000 is an upper limit and not a delay: the wait ends as soon as the handler signals.
    EXPECT_TRUE(fired.waitFor(5000));

    bool ranOnMain = false;
    DispatchQueue::main().async([&] { ranOnMain = MainLoop::isMainThread(); });
    // Stopping is itself a block on the main queue, posted after the loop's first piece of work.
    // Without it run() would not return.
    DispatchQueue::global().asyncAfter(10, [] { DispatchQueue::main().async([] { MainLoop::stop(); }); });
    MainLoop::run();
    EXPECT_TRUE(ranOnMain);
}
