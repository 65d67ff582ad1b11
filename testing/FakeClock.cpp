/*
 * Holds a time that tests move by hand and parks sleeping threads until it reaches their
 * deadlines. One mutex guards the state and one condition variable carries every change of it, so
 * sleepers and the test's own waits wake together and re-test what they wait for. Wall time is the
 * same counter plus an offset, so both advance as one.
 */
#include "testing/FakeClock.h"

#include <chrono>
#include <functional>

namespace {
// 2024-01-01 00:00:00 UTC: a fixed wall time keeps dated file names stable across runs.
constexpr int64_t kDefaultWallMs = 1704067200000;
}  // namespace

FakeClock::FakeClock(Mode mode, uint64_t startMs)
    : mode_(mode), nowMs_(startMs), wallOffsetMs_(kDefaultWallMs - static_cast<int64_t>(startMs))
{
}

FakeClock::~FakeClock()
{
    // Sleepers first: retiring waits for every thread inside this clock, and a parked one would
    // never come out.
    ReleaseSleepers();
    KMBRetireClockSource(this);
    // A released sleeper still needs the mutex and the condition variable to leave, so they must
    // not be destroyed before the count reaches zero.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return sleepers_ == 0; });
}

void FakeClock::Install() { KMBSetClockSource(this); }

uint64_t FakeClock::NowMs()
{
    // Without the lock: a sleeper's done() may read the time while the clock holds it.
    return nowMs_.load();
}

int64_t FakeClock::WallMs()
{
    std::lock_guard lock(mutex_);
    return static_cast<int64_t>(nowMs_) + wallOffsetMs_;
}

void FakeClock::SleepMs(uint32_t ms)
{
    SleepMsUnless(ms, [] { return false; });
}

bool FakeClock::SleepMsUnless(uint32_t ms, const std::function<bool()>& done)
{
    std::unique_lock lock(mutex_);
    // Counted before done() is tested, so a sleep that ends at once still shows in the call count.
    ++sleepCalls_;
    if (done()) {
        changed_.notify_all();
        return true;
    }
    if (mode_ == Mode::AutoAdvance || released_) {
        // A released clock stands still; otherwise the sleep itself moves time by its full length.
        nowMs_ += released_ ? 0 : ms;
        changed_.notify_all();
        return done();
    }
    const uint64_t deadline = nowMs_ + ms;
    ++sleepers_;
    // Counted in sleepers_ now, which the destructor waits for.
    KMBClockSleeperParked(this);
    changed_.notify_all();
    bool ended = false;
    changed_.wait(lock, [&] {
        ended = done();
        return ended || nowMs_ >= deadline || released_ || mode_ == Mode::AutoAdvance;
    });
    // Reached when SetMode(AutoAdvance) ends a parked sleep early: a sleep of 50 begun at 1000
    // moves time to 1050, and a time already past that is left alone.
    if (!ended && !released_ && nowMs_ < deadline) {
        nowMs_ = deadline;
    }
    --sleepers_;
    changed_.notify_all();
    return ended || done();
}

void FakeClock::WakeSleepers()
{
    // The lock keeps the wake from falling between a sleeper's test of done() and its wait, where
    // it would be lost.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

void FakeClock::Advance(uint64_t ms)
{
    std::lock_guard lock(mutex_);
    nowMs_ += ms;
    changed_.notify_all();
}

void FakeClock::SetWallMs(int64_t wallMs)
{
    std::lock_guard lock(mutex_);
    wallOffsetMs_ = wallMs - static_cast<int64_t>(nowMs_);
}

void FakeClock::SetMode(Mode mode)
{
    std::lock_guard lock(mutex_);
    mode_ = mode;
    changed_.notify_all();
}

void FakeClock::ReleaseSleepers()
{
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

int FakeClock::SleeperCount()
{
    std::lock_guard lock(mutex_);
    return sleepers_;
}

bool FakeClock::WaitForSleepers(int count, uint32_t realTimeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                             [&] { return sleepers_ >= count; });
}

uint64_t FakeClock::SleepCallCount()
{
    std::lock_guard lock(mutex_);
    return sleepCalls_;
}

bool FakeClock::WaitForSleepCalls(uint64_t count, uint32_t realTimeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                             [&] { return sleepCalls_ >= count; });
}
