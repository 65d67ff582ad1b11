#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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
    EXPECT_GT(calls, 1);
}

}  // namespace
