// Test clocks come and go while the kit's timer thread and the device library's threads read the
// time: none of them may be inside a clock as it is freed (the sanitizer trees report it if one is).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "core/KMBClock.h"
#include "core/KMBProtocol.h"
#include "macos/device/tests/DeviceTestSupport.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/DispatchTimer.h"
#include "testing/FakeClock.h"

namespace {

int StressScale()
{
    const char* text = std::getenv("NELVA_STRESS_SCALE");
    const int scale = text ? std::atoi(text) : 1;
    return scale > 0 ? scale : 1;
}

}  // namespace

TEST_F(DeviceLinkTest, ClocksSwappedUnderTheTimerAndTheLibraryThreads)
{
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_PRESENTER);
    Start();
    ASSERT_TRUE(receiver.WaitForWrites(1));

    // Shared: a fire already running when the timer is cancelled may still count.
    auto fires = std::make_shared<std::atomic<int>>(0);
    mk::DispatchTimer timer(mk::DispatchQueue::serial("clock-swap"));
    timer.setEventHandler([fires] { fires->fetch_add(1); });
    timer.setTimer(0, 1);
    timer.resume();
    // Cancelled on every way out, so no fire of this test runs into the next one.
    struct Cancel {
        mk::DispatchTimer& timer;
        ~Cancel() { timer.cancel(); }
    } cancel{timer};

    const int rounds = 300 * StressScale();
    for (int round = 0; round < rounds; ++round) {
        // Each clock starts later than the last, so the timer falls due on it at once.
        FakeClock clock(FakeClock::Mode::Blocking, 1000000 + static_cast<uint64_t>(round) * 1000);
        clock.Install();
        const int before = fires->load();
        timer.setTimer(0, 1);
        // Once it has fired here, the timer thread reads this clock every millisecond for the next
        // deadline, and goes on doing so while the clock goes away; the library's threads sleep on it.
        ASSERT_TRUE(WaitUntil([&] { return fires->load() > before; }));
        clock.Advance(5);
    }
    EXPECT_TRUE(KMBClockIsReal());

    // The library is still alive on the real clock.
    const size_t writes = receiver.Writes().size();
    EXPECT_TRUE(receiver.WaitForWrites(writes + 1));
}
