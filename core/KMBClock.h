// The time seam: every timed decision of the device link library reads this clock,
// so tests can drive time by hand instead of sleeping.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

struct KMBLocalTime {
    int year;
    int month;  // 1-12
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
};

class KMBClockSource {
public:
    virtual ~KMBClockSource() = default;
    // Monotonic milliseconds.
    virtual uint64_t NowMs() = 0;
    // Wall clock, seconds since the epoch plus milliseconds.
    virtual int64_t WallMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    // Sleeps up to ms but returns once done() holds; the result is done()'s last value. A source that
    // can park its sleepers re-tests done() on WakeSleepers. The default sleeps in short steps.
    virtual bool SleepMsUnless(uint32_t ms, const std::function<bool()>& done);
    virtual void WakeSleepers() {}
};

// Each call reaches the installed source through a reader count, so a source being retired (a
// test's clock going away) is never freed under a thread inside it.
uint64_t KMBNowMs();
int64_t KMBWallMs();
void KMBSleepMs(uint32_t ms);
bool KMBSleepMsUnless(uint32_t ms, const std::function<bool()>& done);
void KMBWakeSleepers();
// Whether the real clock is installed (no test's clock).
bool KMBClockIsReal();
// Local time of the wall clock.
KMBLocalTime KMBLocalNow();
KMBLocalTime KMBToLocal(int64_t wallMs);
// Wall-clock milliseconds of a local time (its millisecond field included), as KMBToLocal reads them.
int64_t KMBFromLocal(const KMBLocalTime& local);

// Null restores the real clock. Returns once no thread is inside the source it replaced, except
// sleepers that source parked (KMBClockSleeperParked): those it waits for itself.
void KMBSetClockSource(KMBClockSource* source);
// For a source's destructor: puts the real clock back if source is still installed, and returns once
// no thread is inside it but its parked sleepers. A source that parks sleepers releases them first.
void KMBRetireClockSource(KMBClockSource* source);
// A source calls this, under its own lock, as it parks the calling thread until time or a wake moves
// it on; from then until the thread leaves that lock for good the source answers for it (its
// destructor waits for it). So retiring another source never waits on a thread parked in this one.
void KMBClockSleeperParked(KMBClockSource* source);
KMBClockSource* KMBRealClock();
