// A hand-driven clock for the time seam.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "core/KMBClock.h"

// Blocking mode (default): SleepMs (and SleepMsUnless, the pause of a KMBThread) parks the caller until the
// test advances time past its deadline, so a worker thread moves only when the test says; AutoAdvance mode:
// SleepMs moves time itself, for code that sleeps on the test's own thread.
class FakeClock final : public KMBClockSource {
public:
    enum class Mode { Blocking, AutoAdvance };

    explicit FakeClock(Mode mode = Mode::Blocking, uint64_t startMs = 1000);
    // Wakes every sleeper for good and waits until every thread has left it; restores the real clock if
    // still installed.
    ~FakeClock() override;

    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    // Makes this the clock of the device link library until destruction.
    void Install();

    uint64_t NowMs() override;
    int64_t WallMs() override;
    void SleepMs(uint32_t ms) override;
    // Like SleepMs, but a sleeper also leaves once done() holds, re-tested on WakeSleepers.
    bool SleepMsUnless(uint32_t ms, const std::function<bool()>& done) override;
    void WakeSleepers() override;

    void Advance(uint64_t ms);
    // Sets the wall clock that corresponds to the current monotonic time.
    void SetWallMs(int64_t wallMs);
    void SetMode(Mode mode);
    // From now on every sleep returns at once (for shutting threads down).
    void ReleaseSleepers();

    int SleeperCount();
    // Waits in real time until at least count threads sleep on this clock; false on time-out.
    bool WaitForSleepers(int count, uint32_t realTimeoutMs = 5000);
    // Sleeps begun so far. A test advances time, then waits for the next sleep call to know the woken
    // thread has finished its step.
    uint64_t SleepCallCount();
    bool WaitForSleepCalls(uint64_t count, uint32_t realTimeoutMs = 5000);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Mode mode_;
    // Written under mutex_; read without it by NowMs.
    std::atomic<uint64_t> nowMs_;
    int64_t wallOffsetMs_;
    int sleepers_ = 0;
    uint64_t sleepCalls_ = 0;
    bool released_ = false;
};
