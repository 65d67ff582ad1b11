/*
 * Checks the waiting helpers on both outcomes: the awaited thing happens, or the bound passes
 * first. Short bounds of 30 ms keep the failing cases quick.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "testing/TestGate.h"
#include "testing/TestWait.h"

namespace {

TEST(WaitUntil, TrueOnceTheConditionHoldsFalseWhenTheTimeIsUp)
{
    std::atomic<bool> set{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        set = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return set.load(); }));
    setter.join();

    int calls = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitUntil(
        [&] {
            ++calls;
            return false;
        },
        std::chrono::milliseconds(30)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    // More than one call shows that the condition was polled again rather than tested once.
    EXPECT_GT(calls, 1);
}

// A thread that ends is joined; one that does not is let go within the bound, and ends on its own
// with what it owns.
TEST(JoinWithin, JoinsAThreadThatEndsAndLetsGoOneThatDoesNot)
{
    KMBThread quick;
    ASSERT_TRUE(quick.Start("quick", [](KMBThread&) {}));
    EXPECT_TRUE(JoinWithin(quick));
    EXPECT_FALSE(quick.Running());

    // The count is shared by the whole program, so the test compares against its value at the
    // start.
    const int notStopped = KMBThread::NotStoppedCount();
    // The thread's body holds its own share of the gate, which therefore outlives this test's
    // frame if the thread does.
    auto gate = std::make_shared<TestGate>();
    KMBThread held;
    ASSERT_TRUE(held.Start("held", [gate](KMBThread&) { gate->Enter(); }));
    ASSERT_TRUE(gate->WaitEntered());
    EXPECT_FALSE(JoinWithin(held, std::chrono::milliseconds(30)));
    EXPECT_EQ(KMBThread::NotStoppedCount(), notStopped + 1);
    gate->Release();
    // The detached thread ends in its own time after Release, so the count is polled until it
    // drops back.
    EXPECT_TRUE(WaitUntil([&] { return KMBThread::NotStoppedCount() == notStopped; }));
}

}  // namespace
