// What every part of the receiver link shares: the open receiver, the link's flags, its node sizes,
// its pauses and the count of work still under way. Nothing else of the link is needed to use it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/KMBSync.h"

struct RingQ;
struct KMBHidDevice;
using KMBHidDevicePtr = std::shared_ptr<KMBHidDevice>;

// Node sizes: input reports are read into reader nodes, packets travel in command nodes.
constexpr uint32_t kReadNodeSize = 1024;
constexpr uint32_t kCommandNodeSize = 2048;
constexpr uint32_t kStopNodeSize = 128;

// A shared pointer with atomic load, store and exchange. A small lock rather than
// std::atomic<std::shared_ptr>, whose lock-bit implementation the thread sanitizer cannot follow.
class KMBAtomicDevicePtr {
public:
    KMBHidDevicePtr load() const;
    void store(KMBHidDevicePtr device);
    // Replaces expected by desired when it is still the current one; else expected takes the current.
    bool compare_exchange_strong(KMBHidDevicePtr& expected, KMBHidDevicePtr desired);

private:
    mutable KMBMutex m_lock;
    KMBHidDevicePtr m_device;
};

// The current receiver; null while none is open.
extern KMBAtomicDevicePtr g_commandhid;
// Set while 8 or more receiver interfaces are present.
extern std::atomic<bool> g_bIsMultiDevice;
// Set for one finder pass after a change of the monitor layout.
extern std::atomic<bool> g_bIsReboot;
// The main window exists; input reports are ignored until then.
extern std::atomic<bool> g_bIsInitComplete;
// Set by InitKMBControler, cleared by ExitKMBControler; every library thread loops while it is set.
extern std::atomic<bool> g_bIsRunning;

KMBHidDevicePtr GetCommandHid();
void SetCommandHid(KMBHidDevicePtr device);
// The product id InitHidManager tried last (0x0178 at first); the reader reopens with it.
uint16_t GetCurrentPid();
void SetCurrentPid(uint16_t productId);

// A data queue handed to a thread as its parameter.
struct KMBQueueHandle {
    RingQ* queue = nullptr;
};

// A flag a link thread waits for. On the real clock the wait parks on an event; under a test's clock
// it parks on that clock, so the thread moves only when the test moves time or sets the flag.
class KMBLinkSignal {
public:
    // A manual-reset signal stays set until Reset; an auto-reset one is consumed by the wait it ends.
    explicit KMBLinkSignal(bool manualReset) : m_manual(manualReset), m_event(manualReset) {}
    KMBLinkSignal(const KMBLinkSignal&) = delete;
    KMBLinkSignal& operator=(const KMBLinkSignal&) = delete;

    void Set();
    void Reset();
    bool IsSet() const { return m_set.load(); }
    // Up to ms on the clock seam; true when the signal was (or became) set.
    bool WaitMs(uint32_t ms);
    // Until the clock seam reads deadlineMs, even when time jumps past it while the wait begins.
    bool WaitUntilMs(uint64_t deadlineMs);

private:
    const bool m_manual;
    std::atomic<bool> m_set{false};
    KMBEvent m_event;
};

// Set when ExitKMBControler clears the running flag, cleared by InitKMBControler.
KMBLinkSignal& KMBStopSignal();
// The threads whose pauses a test's clock drives; each tells when it parks and until when.
enum KMBParkedThread : int { kParkFinder, kParkHeartBeat, kParkParser, kParkReader, kParkCount };
// Pauses of the library's threads: ms on the clock seam, cut short once the running flag clears.
// False when cut short. A thread with a slot is counted as parked meanwhile (see KMBLinkIdle).
bool KMBSleepWhileRunning(uint32_t ms);
bool KMBSleepWhileRunning(uint32_t ms, KMBParkedThread slot);
// Sets or clears the running flag; clearing it cuts every pause short.
void KMBSetRunning(bool running);
// Set when a receiver is opened (and when the library stops).
KMBLinkSignal& KMBReceiverOpenedSignal();
// The reader with no receiver open: parked until one is opened or the library stops. Looking again
// every few milliseconds instead would wake the idle program hundreds of times a second.
void KMBWaitForReceiver();
// The heart-beat with no receiver open: parked until the finder opens one or the library stops. Each
// look every tenth of a second instead would wake the idle program ten times a second for nothing.
void KMBHeartBeatWaitForReceiver();
// The device manager's mouse mode or heart-ban flag changed: the heart-beat thread looks again.
void KMBSignalModeChange();
KMBLinkSignal& KMBModeChangeSignal();
// Wakes the waits of the link that sit on a test's clock (a no-op on the real clock).
void KMBWakeClockWaiters();

// --- Idle check: the link has nothing under way and no timed step is due ---

// Packets, reports, move records and device commands queued or being handled. A producer counts one
// before it queues; the consumer lets it go once it has handled it.
void KMBWorkQueued();
void KMBWorkDone();
constexpr uint64_t kParkedWithoutDeadline = UINT64_MAX;
// Marks the calling thread's slot as parked until deadlineMs (clock seam), or as working.
void KMBPark(KMBParkedThread slot, uint64_t deadlineMs);
void KMBUnpark(KMBParkedThread slot);
// Every parked thread's deadline lies ahead, nothing is under way and no mode change waits: the link
// does nothing until time moves on or something arrives. Meant for a test's clock; the one blind spot
// is a report the HID seam has taken from the receiver but not yet handed back to the reader.
bool KMBLinkIdle();
// What KMBLinkIdle looks at, as text, for a test that waited in vain.
std::string KMBLinkActivityText();
// Back to the start values (InitKMBControler).
void KMBResetLinkActivity();

// Held by callers of the command builders on any thread: while one is inside, ExitKMBControler does
// not free queues and pool under it. Active() is false once the library stopped.
class KMBLibraryUse {
public:
    KMBLibraryUse();
    ~KMBLibraryUse();
    KMBLibraryUse(const KMBLibraryUse&) = delete;
    KMBLibraryUse& operator=(const KMBLibraryUse&) = delete;
    bool Active() const { return m_active; }

private:
    bool m_active;
};
// Callers of the command builders still inside.
int KMBLibraryUsers();
