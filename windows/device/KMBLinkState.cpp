#include "windows/device/KMBLinkState.h"

#include <algorithm>

#include "core/KMBClock.h"

KMBAtomicDevicePtr g_commandhid;
std::atomic<bool> g_bIsMultiDevice{false};
std::atomic<bool> g_bIsReboot{false};
std::atomic<bool> g_bIsInitComplete{false};
std::atomic<bool> g_bIsRunning{false};

namespace {

constexpr uint16_t kFirstPid = 0x0178;
// A slot that is not parked: its thread is at work (or not started).
constexpr uint64_t kWorking = 0;

std::atomic<uint16_t> g_currentPid{kFirstPid};
std::atomic<int> g_libraryUsers{0};
std::atomic<int> g_workUnderWay{0};
std::atomic<uint64_t> g_parked[kParkCount] = {};
std::atomic<bool> g_readerWaitsForReceiver{false};
std::atomic<bool> g_heartBeatWaitsForReceiver{false};

KMBLinkSignal& HeartBeatReceiverSignal()
{
    static KMBLinkSignal signal(false);
    return signal;
}

}  // namespace

KMBHidDevicePtr KMBAtomicDevicePtr::load() const
{
    std::lock_guard<KMBMutex> guard(m_lock);
    return m_device;
}

void KMBAtomicDevicePtr::store(KMBHidDevicePtr device)
{
    KMBHidDevicePtr previous;
    {
        std::lock_guard<KMBMutex> guard(m_lock);
        previous.swap(m_device);
        m_device = std::move(device);
    }
    // The last holder closes the handles: not under the lock.
}

bool KMBAtomicDevicePtr::compare_exchange_strong(KMBHidDevicePtr& expected, KMBHidDevicePtr desired)
{
    KMBHidDevicePtr previous;
    std::lock_guard<KMBMutex> guard(m_lock);
    if (m_device != expected) {
        expected = m_device;
        return false;
    }
    previous.swap(m_device);
    m_device = std::move(desired);
    return true;
}

KMBHidDevicePtr GetCommandHid() { return g_commandhid.load(); }

void SetCommandHid(KMBHidDevicePtr device)
{
    const bool opened = device != nullptr;
    g_commandhid.store(std::move(device));
    if (!opened) return;
    // The reader has work now: it counts as working until it parks again, in its read.
    if (g_readerWaitsForReceiver.load()) KMBUnpark(kParkReader);
    if (g_heartBeatWaitsForReceiver.load()) KMBUnpark(kParkHeartBeat);
    KMBReceiverOpenedSignal().Set();
    HeartBeatReceiverSignal().Set();
}

void KMBHeartBeatWaitForReceiver()
{
    // Its own signal, consumed by its wait: the reader resets the shared one as it begins to wait.
    KMBLinkSignal& opened = HeartBeatReceiverSignal();
    KMBPark(kParkHeartBeat, kParkedWithoutDeadline);
    g_heartBeatWaitsForReceiver.store(true);
    while (g_bIsRunning.load() && !GetCommandHid()) opened.WaitUntilMs(kParkedWithoutDeadline);
    g_heartBeatWaitsForReceiver.store(false);
    KMBUnpark(kParkHeartBeat);
}

void KMBWaitForReceiver()
{
    KMBLinkSignal& opened = KMBReceiverOpenedSignal();
    KMBPark(kParkReader, kParkedWithoutDeadline);
    g_readerWaitsForReceiver.store(true);
    // A receiver opened before the reset is seen by the test below; one opened after it sets it again.
    opened.Reset();
    while (g_bIsRunning.load() && !GetCommandHid()) opened.WaitUntilMs(kParkedWithoutDeadline);
    g_readerWaitsForReceiver.store(false);
    KMBUnpark(kParkReader);
}

uint16_t GetCurrentPid() { return g_currentPid.load(); }

void SetCurrentPid(uint16_t productId) { g_currentPid.store(productId); }

void KMBLinkSignal::Set()
{
    m_set.store(true);
    m_event.Set();
    KMBWakeClockWaiters();
}

void KMBLinkSignal::Reset()
{
    m_set.store(false);
    m_event.Reset();
}

bool KMBLinkSignal::WaitMs(uint32_t ms) { return WaitUntilMs(KMBNowMs() + ms); }

bool KMBLinkSignal::WaitUntilMs(uint64_t deadlineMs)
{
    auto take = [this] { return m_manual ? m_set.load() : m_set.exchange(false); };
    if (take()) {
        return true;
    }
    const uint64_t now = KMBNowMs();
    if (now >= deadlineMs) {
        return false;
    }
    const auto ms = static_cast<uint32_t>(std::min<uint64_t>(deadlineMs - now, UINT32_MAX));
    if (!KMBClockIsReal()) {
        // A test may move time on between the reading above and the clock taking this sleeper.
        KMBSleepMsUnless(ms, [this, deadlineMs] { return m_set.load() || KMBNowMs() >= deadlineMs; });
    } else {
        // An auto-reset event may still hold a set whose flag a caller already took: that wait just
        // ends early and the caller looks again.
        m_event.WaitMs(ms);
    }
    return take();
}

KMBLinkSignal& KMBStopSignal()
{
    static KMBLinkSignal signal(true);
    return signal;
}

KMBLinkSignal& KMBModeChangeSignal()
{
    static KMBLinkSignal signal(false);
    return signal;
}

void KMBSignalModeChange() { KMBModeChangeSignal().Set(); }

KMBLinkSignal& KMBReceiverOpenedSignal()
{
    static KMBLinkSignal signal(true);
    return signal;
}

void KMBWakeClockWaiters()
{
    if (!KMBClockIsReal()) {
        KMBWakeSleepers();
    }
}

namespace {

bool SleepUntilWhileRunning(uint64_t deadlineMs)
{
    if (!g_bIsRunning.load()) {
        return false;
    }
    return !KMBStopSignal().WaitUntilMs(deadlineMs) && g_bIsRunning.load();
}

}  // namespace

bool KMBSleepWhileRunning(uint32_t ms) { return SleepUntilWhileRunning(KMBNowMs() + ms); }

bool KMBSleepWhileRunning(uint32_t ms, KMBParkedThread slot)
{
    const uint64_t deadline = KMBNowMs() + ms;
    KMBPark(slot, deadline);
    const bool slept = SleepUntilWhileRunning(deadline);
    KMBUnpark(slot);
    return slept;
}

void KMBSetRunning(bool running)
{
    if (running) {
        KMBStopSignal().Reset();
        g_bIsRunning.store(true);
        return;
    }
    g_bIsRunning.store(false);
    KMBStopSignal().Set();
    // The heart-beat waits for a mode change and the reader for a receiver, not for the stop.
    KMBModeChangeSignal().Set();
    KMBReceiverOpenedSignal().Set();
    HeartBeatReceiverSignal().Set();
}

void KMBWorkQueued() { g_workUnderWay.fetch_add(1); }

void KMBWorkDone() { g_workUnderWay.fetch_sub(1); }

void KMBPark(KMBParkedThread slot, uint64_t deadlineMs)
{
    // A deadline of 0 would read as working.
    g_parked[slot].store(deadlineMs == kWorking ? 1 : deadlineMs);
}

void KMBUnpark(KMBParkedThread slot) { g_parked[slot].store(kWorking); }

bool KMBLinkIdle()
{
    if (!g_bIsRunning.load()) {
        return true;
    }
    if (g_workUnderWay.load() != 0 || KMBModeChangeSignal().IsSet()) {
        return false;
    }
    const uint64_t now = KMBNowMs();
    for (const std::atomic<uint64_t>& parked : g_parked) {
        const uint64_t deadline = parked.load();
        if (deadline == kWorking || deadline <= now) {
            return false;
        }
    }
    return true;
}

std::string KMBLinkActivityText()
{
    std::string text = "work under way " + std::to_string(g_workUnderWay.load()) + ", mode change " +
                       (KMBModeChangeSignal().IsSet() ? "pending" : "none") + ", now " +
                       std::to_string(KMBNowMs()) + ", parked until";
    for (const std::atomic<uint64_t>& parked : g_parked) {
        const uint64_t deadline = parked.load();
        text += deadline == kWorking ? " (working)" : " " + std::to_string(deadline);
    }
    return text;
}

void KMBResetLinkActivity()
{
    g_workUnderWay.store(0);
    for (std::atomic<uint64_t>& parked : g_parked) {
        parked.store(kWorking);
    }
    KMBModeChangeSignal().Reset();
}

KMBLibraryUse::KMBLibraryUse()
{
    g_libraryUsers.fetch_add(1);
    m_active = g_bIsRunning.load();
}

KMBLibraryUse::~KMBLibraryUse() { g_libraryUsers.fetch_sub(1); }

int KMBLibraryUsers() { return g_libraryUsers.load(); }
