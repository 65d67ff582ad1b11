// A hand-driven clock for the time seam that the kit's timers follow: while one exists it is the
// clock of KMBNowMs, and time moves only through advance (or a sleep on the main thread).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

#include "core/KMBClock.h"

namespace mk {

class ManualClock final : public KMBClockSource {
public:
    // Installs itself; the destructor puts the real clock back. One at a time.
    explicit ManualClock(uint64_t startMs = 1000000, int64_t wallStartMs = 1704067200000);
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    uint64_t NowMs() override;
    int64_t WallMs() override;
    // Off the main thread: parks the caller until the clock has moved past the time. On the main
    // thread, which has nobody to wait for: moves the clock itself (due timers fire into their
    // queues; the main queue is not run).
    void SleepMs(uint32_t ms) override;
    // As SleepMs, but a sleeper off the main thread also leaves as soon as done() holds (checked again
    // on WakeSleepers), so a stopped thread is not held until the test moves the clock.
    bool SleepMsUnless(uint32_t ms, const std::function<bool()>& done) override;
    void WakeSleepers() override;

    // Moves time forward step by step, stopping at every timer and sleeper that falls due on the way.
    // Called on the main thread, it runs the main loop until idle after each step, so a handler
    // sees the time at which it fired.
    void advance(uint64_t ms);
    void setWallMs(int64_t wallMs);

private:
    void moveTo(uint64_t target, bool runMain);
    std::optional<uint64_t> nextSleeper();
    bool released();

    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t nowMs_;
    int64_t wallOffsetMs_;
    std::multiset<uint64_t> sleepers_;
    // Going away: sleeps return at once.
    bool released_ = false;
};

}  // namespace mk
