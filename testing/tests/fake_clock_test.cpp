#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/KMBClock.h"
#include "testing/FakeClock.h"

namespace {

TEST(FakeClock, InstalledClockDrivesTheLibraryTime)
{
    {
        FakeClock clock(FakeClock::Mode::Blocking, 5000);
        clock.Install();
        EXPECT_EQ(KMBNowMs(), 5000u);
        clock.Advance(250);
        EXPECT_EQ(KMBNowMs(), 5250u);

        clock.SetWallMs(1700000000123);
        clock.Advance(1000);
        EXPECT_EQ(KMBWallMs(), 1700000001123);
    }
    // Gone with the fake: the real clock is back.
    const uint64_t real = KMBRealClock()->NowMs();
    const uint64_t now = KMBNowMs();
    EXPECT_LE(real, now);
    EXPECT_LT(now - real, 60000u);
}

TEST(FakeClock, AutoAdvanceSleepsMoveTimeAtOnce)
{
    FakeClock clock(FakeClock::Mode::AutoAdvance, 0);
    clock.SleepMs(100);
    clock.SleepMs(30);
    EXPECT_EQ(clock.NowMs(), 130u);
    EXPECT_EQ(clock.SleepCallCount(), 2u);
}

TEST(FakeClock, SleeperWakesOnlyWhenTimeReachesItsDeadline)
{
    FakeClock clock(FakeClock::Mode::Blocking, 0);
    std::atomic<int> steps{0};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            clock.SleepMs(100);
            ++steps;
        }
    });

    ASSERT_TRUE(clock.WaitForSleepCalls(1));
    clock.Advance(99);
    EXPECT_EQ(steps.load(), 0);

    // The next sleep call shows the woken thread has finished its step.
    clock.Advance(1);
    ASSERT_TRUE(clock.WaitForSleepCalls(2));
    EXPECT_EQ(steps.load(), 1);

    // One long jump wakes one sleep at a time: the second sleep started at 100, so 250 wakes it.
    clock.Advance(150);
    ASSERT_TRUE(clock.WaitForSleepCalls(3));
    EXPECT_EQ(steps.load(), 2);
    EXPECT_TRUE(clock.WaitForSleepers(1));

    clock.ReleaseSleepers();
    worker.join();
    EXPECT_EQ(steps.load(), 3);
    EXPECT_EQ(clock.SleeperCount(), 0);
}

TEST(FakeClock, DestructionReleasesAParkedThread)
{
    std::thread worker;
    {
        FakeClock clock(FakeClock::Mode::Blocking, 0);
        worker = std::thread([&] { clock.SleepMs(1000000); });
        ASSERT_TRUE(clock.WaitForSleepers(1));
    }
    worker.join();
}

TEST(FakeClock, NestedClocksComeAndGoWhileAThreadSleepsOnTheOuterOne)
{
    FakeClock outer(FakeClock::Mode::Blocking, 0);
    outer.Install();
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        KMBSleepMs(1000);
        woke = true;
    });
    ASSERT_TRUE(outer.WaitForSleepers(1));

    // Swapping in another clock and retiring it must not wait for the thread parked in the outer one.
    {
        FakeClock inner(FakeClock::Mode::Blocking, 50);
        inner.Install();
        EXPECT_EQ(KMBNowMs(), 50u);
    }
    EXPECT_TRUE(KMBClockIsReal());
    EXPECT_FALSE(woke.load());

    // An outer clock that goes while another is installed leaves that one in place.
    {
        FakeClock later(FakeClock::Mode::Blocking, 7000);
        later.Install();
        outer.Advance(1000);
        sleeper.join();
        EXPECT_TRUE(woke.load());
        EXPECT_EQ(KMBNowMs(), 7000u);
    }
    EXPECT_TRUE(KMBClockIsReal());
}

}  // namespace

#ifdef _WIN32
// Local time is the system's, as GetLocalTime gives it, whatever the C library makes of a TZ variable
// (under Wine the variable holds a zone name, which the C library takes for UTC): day logs are named and
// dated by it, and a crash report finds the day's log by GetLocalTime.
TEST(LocalTime, FollowsTheSystemsZoneNotTheCLibrarys)
{
    char previous[256] = {};
    size_t length = 0;
    const bool had = getenv_s(&length, previous, sizeof(previous), "TZ") == 0 && length > 0;
    // A zone the C library understands and the system is unlikely to be in.
    _putenv_s("TZ", "QQQ-13:45");
    _tzset();
    SYSTEMTIME system{};
    GetLocalTime(&system);
    const KMBLocalTime ours = KMBLocalNow();
    _putenv_s("TZ", had ? previous : "");
    _tzset();
    const auto minutes = [](int day, int hour, int minute) { return (day * 24 + hour) * 60 + minute; };
    const int apart = minutes(ours.day, ours.hour, ours.minute) - minutes(system.wDay, system.wHour, system.wMinute);
    // The same minute, or the next when the call crossed into it (a month's end reads as far apart).
    EXPECT_TRUE(apart == 0 || apart == 1) << ours.day << " " << ours.hour << ":" << ours.minute << " against "
                                          << system.wDay << " " << system.wHour << ":" << system.wMinute;
}
#endif
