#include "core/KMBClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "core/KMBSync.h"

#ifdef _WIN32
#include <windows.h>
#endif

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

// Readers of a source other than the real clock count themselves in the slot of the generation they
// entered in; a swap installs the next source, moves the generation on and waits until the slot it
// left is empty. Swaps take turns, so every reader of an earlier generation has left by then.
std::atomic<uint32_t> g_generation{0};
std::atomic<int> g_readers[2];
KMBMutex g_swapLock;

struct ReaderEntry {
    KMBClockSource* source = nullptr;
    int slot = 0;
    bool counted = false;
    ReaderEntry* outer = nullptr;
};
// The innermost call of this thread into a counted source (a sleeper's test may read the time).
thread_local ReaderEntry* tl_reader = nullptr;

void LeaveSlot(int slot)
{
    if (g_readers[slot].fetch_sub(1) == 1) g_readers[slot].notify_all();
}

class Reader {
public:
    Reader()
    {
        for (;;) {
            const uint32_t generation = g_generation.load();
            entry_.slot = static_cast<int>(generation & 1);
            g_readers[entry_.slot].fetch_add(1);
            // A swap in between may already have looked at this slot: enter again in the new one.
            if (g_generation.load() == generation) break;
            LeaveSlot(entry_.slot);
        }
        entry_.counted = true;
        entry_.source = g_source.load();
        entry_.outer = tl_reader;
        tl_reader = &entry_;
    }
    ~Reader()
    {
        tl_reader = entry_.outer;
        if (entry_.counted) LeaveSlot(entry_.slot);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    KMBClockSource* Source() const { return entry_.source; }

private:
    ReaderEntry entry_;
};

template <typename Call>
auto OnSource(Call&& call)
{
    KMBClockSource* source = g_source.load();
    // The real clock is never freed.
    if (source == &g_realClock) return call(source);
    Reader reader;
    return call(reader.Source());
}

// Under g_swapLock.
void SwapLocked(KMBClockSource* next)
{
    g_source.store(next);
    std::atomic<int>& readers = g_readers[g_generation.fetch_add(1) & 1];
    for (int count = readers.load(); count != 0; count = readers.load()) readers.wait(count);
}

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

bool KMBClockIsReal() { return g_source.load() == &g_realClock; }

uint64_t KMBNowMs()
{
    return OnSource([](KMBClockSource* source) { return source->NowMs(); });
}

int64_t KMBWallMs()
{
    return OnSource([](KMBClockSource* source) { return source->WallMs(); });
}

void KMBSleepMs(uint32_t ms)
{
    OnSource([ms](KMBClockSource* source) { source->SleepMs(ms); });
}

bool KMBSleepMsUnless(uint32_t ms, const std::function<bool()>& done)
{
    return OnSource([&](KMBClockSource* source) { return source->SleepMsUnless(ms, done); });
}

void KMBWakeSleepers()
{
    OnSource([](KMBClockSource* source) { source->WakeSleepers(); });
}

void KMBClockSleeperParked(KMBClockSource* source)
{
    ReaderEntry* entry = tl_reader;
    // A sleep called on the source directly, not through the seam, was never counted.
    if (entry == nullptr || !entry->counted || entry->source != source) return;
    entry->counted = false;
    LeaveSlot(entry->slot);
}

KMBLocalTime KMBToLocal(int64_t wallMs)
{
#ifdef _WIN32
    // The system's zone, as GetLocalTime has it: the C library reads a TZ variable in a form of its own
    // and, given a zone name, takes it for UTC, so a day's log would be named after another day.
    constexpr int64_t kEpochFrom1601Ms = 11644473600000;
    const uint64_t ticks = static_cast<uint64_t>(wallMs + kEpochFrom1601Ms) * 10000;
    FILETIME file{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (FileTimeToSystemTime(&file, &utc) && SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        return KMBLocalTime{local.wYear, local.wMonth,  local.wDay,
                            local.wHour, local.wMinute, local.wSecond,
                            static_cast<int>(wallMs % 1000)};
    }
#endif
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

int64_t KMBFromLocal(const KMBLocalTime& local)
{
#ifdef _WIN32
    constexpr int64_t kEpochFrom1601Ms = 11644473600000;
    SYSTEMTIME wanted{};
    wanted.wYear = static_cast<WORD>(local.year);
    wanted.wMonth = static_cast<WORD>(local.month);
    wanted.wDay = static_cast<WORD>(local.day);
    wanted.wHour = static_cast<WORD>(local.hour);
    wanted.wMinute = static_cast<WORD>(local.minute);
    wanted.wSecond = static_cast<WORD>(local.second);
    SYSTEMTIME utc{};
    FILETIME file{};
    if (TzSpecificLocalTimeToSystemTime(nullptr, &wanted, &utc) && SystemTimeToFileTime(&utc, &file)) {
        const uint64_t ticks = (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
        return static_cast<int64_t>(ticks / 10000) - kEpochFrom1601Ms + local.millisecond;
    }
#endif
    struct tm parts {};
    parts.tm_year = local.year - 1900;
    parts.tm_mon = local.month - 1;
    parts.tm_mday = local.day;
    parts.tm_hour = local.hour;
    parts.tm_min = local.minute;
    parts.tm_sec = local.second;
    parts.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&parts)) * 1000 + local.millisecond;
}

KMBLocalTime KMBLocalNow() { return KMBToLocal(KMBWallMs()); }

void KMBSetClockSource(KMBClockSource* source)
{
    std::lock_guard<KMBMutex> guard(g_swapLock);
    SwapLocked(source ? source : &g_realClock);
}

void KMBRetireClockSource(KMBClockSource* source)
{
    std::lock_guard<KMBMutex> guard(g_swapLock);
    // Replaced earlier: that swap already waited for its readers.
    if (g_source.load() != source || source == &g_realClock) return;
    SwapLocked(&g_realClock);
}

KMBClockSource* KMBRealClock() { return &g_realClock; }
