#include "core/KMBClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "core/KMBSync.h"

namespace {

class RealClock final : public KMBClockSource {
public:
    uint64_t NowMs() override
    {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    int64_t WallMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    void SleepMs(uint32_t ms) override { KMBNativeSleepMs(ms); }
};

RealClock g_realClock;
std::atomic<KMBClockSource*> g_source{&g_realClock};

}  // namespace

bool KMBClockSource::SleepMsUnless(uint32_t ms, const std::function<bool()>& done)
{
    constexpr uint32_t kStepMs = 10;
    while (!done() && ms > 0) {
        uint32_t step = std::min(ms, kStepMs);
        SleepMs(step);
        ms -= step;
    }
    return done();
}

KMBClockSource* KMBClockNow() { return g_source.load(); }

uint64_t KMBNowMs() { return g_source.load()->NowMs(); }
int64_t KMBWallMs() { return g_source.load()->WallMs(); }
void KMBSleepMs(uint32_t ms) { g_source.load()->SleepMs(ms); }

KMBLocalTime KMBToLocal(int64_t wallMs)
{
    time_t secs = static_cast<time_t>(wallMs / 1000);
    struct tm parts {};
#ifdef _WIN32
    localtime_s(&parts, &secs);
#else
    localtime_r(&secs, &parts);
#endif
    return KMBLocalTime{parts.tm_year + 1900,
                        parts.tm_mon + 1,
                        parts.tm_mday,
                        parts.tm_hour,
                        parts.tm_min,
                        parts.tm_sec,
                        static_cast<int>(wallMs % 1000)};
}

KMBLocalTime KMBLocalNow() { return KMBToLocal(KMBWallMs()); }

void KMBSetClockSource(KMBClockSource* source) { g_source.store(source ? source : &g_realClock); }

KMBClockSource* KMBRealClock() { return &g_realClock; }
