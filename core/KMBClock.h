// The time seam: every timed decision of the device link library reads this clock,
// so tests can drive time by hand instead of sleeping.
#pragma once

#include <cstdint>
#include <ctime>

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
};

uint64_t KMBNowMs();
int64_t KMBWallMs();
void KMBSleepMs(uint32_t ms);
// Local time of the wall clock.
KMBLocalTime KMBLocalNow();
KMBLocalTime KMBToLocal(int64_t wallMs);

// Null restores the real clock.
void KMBSetClockSource(KMBClockSource* source);
KMBClockSource* KMBRealClock();
