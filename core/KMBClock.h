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

uint64_t KMBNowMs();
int64_t KMBWallMs();
void KMBSleepMs(uint32_t ms);
// The installed source (the real clock unless a test installed another).
KMBClockSource* KMBClockNow();
// Local time of the wall clock.
KMBLocalTime KMBLocalNow();
KMBLocalTime KMBToLocal(int64_t wallMs);

// Null restores the real clock.
void KMBSetClockSource(KMBClockSource* source);
KMBClockSource* KMBRealClock();
