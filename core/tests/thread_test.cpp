/*
 * Checks the contracts of the thread, event and condition variable wrappers by running real
 * threads against them. A thread body gets its own KMBThread reference and ends either by seeing a
 * stop request in WaitStopFor or by being let through an event the test holds, so the test decides
 * when it finishes. Results go into locals captured by reference, so each test makes sure the body
 * has ended before those locals are read for the last time or go out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/KMBClock.h"
#include "core/KMBSync.h"
#include "core/KMBThread.h"
#include "testing/FakeClock.h"
#include "testing/TestWait.h"

#ifndef _WIN32
#include <pthread.h>
#endif

namespace {

// Upper limit for joins that should succeed: a hang becomes a failed assertion, and a passing run
// does not wait it out.
constexpr uint32_t kSafetyMs = 10000;

TEST(KMBThreadTest, RunsOnceAtATimeAndStartsAgainAfterItsEnd)
{
    KMBThread thread;
    EXPECT_FALSE(thread.Running());
    EXPECT_TRUE(thread.Join(0));

    // Manual reset, so the single Set below also lets the second run of the body straight through.
    KMBEvent release(true);
    std::atomic<int> runs{0};
    auto body = [&](KMBThread& self) {
        EXPECT_TRUE(self.IsCurrentThread());
        // The thread cannot wait for itself.
        EXPECT_FALSE(self.Join(0));
        ++runs;
        release.Wait();
    };
    ASSERT_TRUE(thread.Start("Runs", body));
    EXPECT_TRUE(thread.Running());
    EXPECT_FALSE(thread.IsCurrentThread());
    EXPECT_FALSE(thread.Start("Runs", body));
    EXPECT_FALSE(thread.Join(0));
    release.Set();
    ASSERT_TRUE(thread.Join(kSafetyMs));
    EXPECT_FALSE(thread.Running());

    ASSERT_TRUE(thread.Start("Runs", body));
    ASSERT_TRUE(thread.Join(kSafetyMs));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(thread.Start("Empty", nullptr));
}

TEST(KMBThreadTest, StopRequestCutsTheRealTimePauseShort)
{
    KMBThread thread;
    std::atomic<int> pauses{0};
    // WaitStopFor returns true on a stop request and false when the full time has passed, so
    // pauses counts only completed ten-minute waits.
    ASSERT_TRUE(thread.Start("Pauses", [&](KMBThread& self) {
        while (!self.WaitStopFor(600000)) ++pauses;
    }));
    EXPECT_FALSE(thread.StopRequested());
    thread.RequestStop();
    EXPECT_TRUE(thread.StopRequested());
    ASSERT_TRUE(thread.Join(kSafetyMs));
    EXPECT_EQ(pauses, 0);
}

TEST(KMBThreadTest, PauseFollowsTheFakeClockAndStopWakesIt)
{
    FakeClock clock;
    clock.Install();
    KMBThread thread;
    std::vector<uint64_t> woke;
    ASSERT_TRUE(thread.Start("Ticks", [&](KMBThread& self) {
        while (!self.WaitStopFor(1000)) woke.push_back(KMBNowMs());
    }));
    // The thread must be asleep before time moves, or its 1000 ms would count from a later start.
    // The clock begins at 1000: after 999 it reads 1999, still short, and one more wakes the
    // thread at 2000.
    ASSERT_TRUE(clock.WaitForSleepCalls(1));
    clock.Advance(999);
    clock.Advance(1);
    ASSERT_TRUE(clock.WaitForSleepCalls(2));
    // Parked again, with time not moving: only the request ends it.
    thread.RequestStop();
    ASSERT_TRUE(thread.Join(kSafetyMs));
    EXPECT_EQ(woke, (std::vector<uint64_t>{2000}));
}

TEST(KMBThreadTest, AThreadThatWillNotStopIsLetGoAndCountedUntilItEnds)
{
    // The count is shared by all threads of the process, so it is compared with its earlier value,
    // not with zero.
    const int before = KMBThread::NotStoppedCount();
    KMBEvent release(true);
    std::atomic<bool> selfUsable{false};
    auto thread = std::make_unique<KMBThread>();
    ASSERT_TRUE(thread->Start("Stuck", [&](KMBThread& self) {
        // A stop request does not end this wait, which is why Join(0) fails and Detach has a
        // running thread to count.
        release.Wait();
        // Its own view outlives the owning object.
        selfUsable = self.StopRequested() && self.WaitStopFor(600000) && self.IsCurrentThread();
    }));
    thread->RequestStop();
    EXPECT_FALSE(thread->Join(0));
    thread->Detach();
    EXPECT_EQ(KMBThread::NotStoppedCount(), before + 1);
    thread.reset();

    release.Set();
    // The count falls back only once the thread has ended, so selfUsable is final and the captured
    // locals may go.
    EXPECT_TRUE(WaitUntil([&] { return KMBThread::NotStoppedCount() == before; }));
    EXPECT_TRUE(selfUsable);
}

TEST(KMBThreadTest, DetachOfAnEndedThreadJoinsItAndCountsNothing)
{
    const int before = KMBThread::NotStoppedCount();
    KMBThread thread;
    std::atomic<bool> done{false};
    ASSERT_TRUE(thread.Start("Quick", [&](KMBThread&) { done = true; }));
    // Waits without joining, so that Detach meets a thread that has ended but is still unjoined.
    ASSERT_TRUE(WaitUntil([&] { return !thread.Running(); }));
    thread.Detach();
    EXPECT_EQ(KMBThread::NotStoppedCount(), before);
    EXPECT_TRUE(done);
}

TEST(KMBThreadTest, DestructorStopsAPausingThread)
{
    const int before = KMBThread::NotStoppedCount();
    std::atomic<bool> ended{false};
    {
        KMBThread thread;
        ASSERT_TRUE(thread.Start("Pauses", [&](KMBThread& self) {
            while (!self.WaitStopFor(600000)) {
            }
            ended = true;
        }));
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(KMBThread::NotStoppedCount(), before);
}

TEST(KMBThreadTest, CapturesAreGoneOnceJoined)
{
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    KMBThread thread;
    // The move leaves the closure with the only strong reference, so watch expires only when the
    // closure itself is destroyed, while the thread object still lives.
    ASSERT_TRUE(thread.Start("Holds", [token = std::move(token)](KMBThread&) {}));
    ASSERT_TRUE(thread.Join(kSafetyMs));
    EXPECT_TRUE(watch.expired());
}

#ifndef _WIN32
TEST(KMBThreadTest, LongNamesAreCutToWhatTheSystemTakes)
{
    KMBThread thread;
    std::string seen;
    ASSERT_TRUE(thread.Start("DeviceStatusThread", [&](KMBThread&) {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        seen = name;
    }));
    ASSERT_TRUE(thread.Join(kSafetyMs));
    // Linux allows 15 characters plus the terminator, so the 18 of the full name lose their last
    // three.
    EXPECT_EQ(seen, "DeviceStatusThr");
}
#endif

TEST(KMBEventTest, AutoResetLetsOneWaiterThroughPerSet)
{
    KMBEvent event;
    std::atomic<int> through{0};
    KMBThread a, b;
    auto waiter = [&](KMBThread&) {
        event.Wait();
        ++through;
    };
    ASSERT_TRUE(a.Start("WaiterA", waiter));
    ASSERT_TRUE(b.Start("WaiterB", waiter));
    event.Set();
    ASSERT_TRUE(WaitUntil([&] { return through == 1; }));
    // The waiter that got through consumed the set; the second Set comes only now, so the two
    // cannot merge into one.
    EXPECT_FALSE(event.IsSet());
    event.Set();
    ASSERT_TRUE(a.Join(kSafetyMs));
    ASSERT_TRUE(b.Join(kSafetyMs));
    EXPECT_EQ(through, 2);
    EXPECT_FALSE(event.WaitMs(0));
}

TEST(KMBEventTest, ManualResetStaysSetUntilReset)
{
    KMBEvent event(true, true);
    EXPECT_TRUE(event.WaitMs(0));
    EXPECT_TRUE(event.WaitMs(0));
    event.Reset();
    EXPECT_FALSE(event.WaitMs(0));
    EXPECT_FALSE(event.WaitMs(5));
    event.Set();
    event.Wait();
    EXPECT_TRUE(event.IsSet());
}

TEST(KMBCondVarTest, TimedWaitReportsThePredicate)
{
    KMBMutex mutex;
    KMBCondVar cv;
    bool ready = false;
    {
        std::unique_lock<KMBMutex> lock(mutex);
        EXPECT_FALSE(cv.wait_for(lock, 5, [&] { return ready; }));
        // A largest finite limit is not mistaken for "no limit" once the predicate holds.
        ready = true;
        EXPECT_TRUE(cv.wait_for(lock, UINT32_MAX, [&] { return ready; }));
        ready = false;
    }
    KMBThread setter;
    ASSERT_TRUE(setter.Start("Setter", [&](KMBThread&) {
        std::lock_guard<KMBMutex> guard(mutex);
        ready = true;
        cv.notify_all();
    }));
    std::unique_lock<KMBMutex> lock(mutex);
    // The setter may finish before this lock is taken; the predicate is checked first, so a
    // notification already sent is not missed.
    EXPECT_TRUE(cv.wait_for(lock, kSafetyMs, [&] { return ready; }));
    lock.unlock();
    ASSERT_TRUE(setter.Join(kSafetyMs));
}

}  // namespace
