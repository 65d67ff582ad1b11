#include "macos/platform/ManualClock.h"

#include "macos/platform/DispatchEngine.h"

namespace mk {

using detail::DispatchEngine;

ManualClock::ManualClock(uint64_t startMs, int64_t wallStartMs)
    : nowMs_(startMs), wallOffsetMs_(wallStartMs - static_cast<int64_t>(startMs))
{
    KMBSetClockSource(this);
    DispatchEngine::instance().setManualClock(true);
}

ManualClock::~ManualClock()
{
    // Sleepers go first for good: retiring waits for every thread inside the clock but those parked.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    KMBRetireClockSource(this);
    DispatchEngine::instance().setManualClock(false);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return sleepers_.empty(); });
}

uint64_t ManualClock::NowMs()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return nowMs_;
}

int64_t ManualClock::WallMs()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int64_t>(nowMs_) + wallOffsetMs_;
}

void ManualClock::setWallMs(int64_t wallMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    wallOffsetMs_ = wallMs - static_cast<int64_t>(nowMs_);
}

void ManualClock::SleepMs(uint32_t ms)
{
    SleepMsUnless(ms, [] { return false; });
}

bool ManualClock::SleepMsUnless(uint32_t ms, const std::function<bool()>& done)
{
    auto& engine = DispatchEngine::instance();
    if (engine.isMainThread()) {
        if (done()) return true;
        if (!released()) moveTo(NowMs() + ms, false);
        return done();
    }
    const bool counted = DispatchEngine::currentThreadCounted();
    uint64_t deadline;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (done()) return true;
        if (released_) return false;
        deadline = nowMs_ + ms;
        sleepers_.insert(deadline);
        // In sleepers_ now, which the destructor waits for.
        KMBClockSleeperParked(this);
    }
    if (counted) engine.markBlocked(deadline);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return released_ || nowMs_ >= deadline || done(); });
        sleepers_.erase(sleepers_.find(deadline));
        changed_.notify_all();
    }
    // The engine still sees the run-out deadline until this, so it cannot look idle meanwhile.
    if (counted) engine.markUnblocked(deadline);
    return done();
}

bool ManualClock::released()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return released_;
}

void ManualClock::WakeSleepers()
{
    // Under the lock, so a sleeper between its test of done() and its wait cannot miss it.
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
}

std::optional<uint64_t> ManualClock::nextSleeper()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (uint64_t d : sleepers_) {
        if (d > nowMs_) return d;
    }
    return std::nullopt;
}

void ManualClock::advance(uint64_t ms) { moveTo(NowMs() + ms, DispatchEngine::instance().isMainThread()); }

void ManualClock::moveTo(uint64_t target, bool runMain)
{
    auto& engine = DispatchEngine::instance();
    for (;;) {
        std::optional<uint64_t> step = engine.nextTimerDeadline();
        if (auto s = nextSleeper(); s && (!step || *s < *step)) step = s;
        const uint64_t now = NowMs();
        const uint64_t to = step && *step <= target ? std::max(*step, now) : target;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            nowMs_ = to;
        }
        changed_.notify_all();
        engine.fireDueTimers();
        if (runMain) engine.runUntilIdle();
        if (to >= target) break;
    }
}

}  // namespace mk
