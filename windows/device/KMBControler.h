// The Windows end of the link to the receiver: finding and opening its control collection, writing
// command packets as output reports, reading input reports, and the library's start and stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/KMBRingQueue.h"
#include "windows/device/KMBHidSeam.h"

class DeviceMgr;

// Node sizes: input reports are read into reader nodes, packets travel in command nodes.
constexpr uint32_t kReadNodeSize = 1024;
constexpr uint32_t kCommandNodeSize = 2048;
constexpr uint32_t kStopNodeSize = 128;

// One opened receiver. Shared by the reader, the writer and whoever holds g_commandhid; the handles
// close with the last holder, so no thread ever uses a closed one.
struct KMBHidDevice {
    KMBHidDevice(KMBHidSeam* seam, KMBHidHandle read, KMBHidHandle write, uint32_t outputLength,
                 uint32_t inputLength);
    ~KMBHidDevice();
    KMBHidDevice(const KMBHidDevice&) = delete;
    KMBHidDevice& operator=(const KMBHidDevice&) = delete;

    // Asks both handles to stop waiting (shutdown).
    void Cancel();

    KMBHidSeam* const seam;
    // Marked invalid when the reader gives the receiver up; the handle itself closes with the record.
    std::atomic<KMBHidHandle> readHandle;
    const KMBHidHandle writeHandle;
    const uint32_t outputReportLength;
    const uint32_t inputReportLength;

private:
    const KMBHidHandle m_openedRead;
};

using KMBHidDevicePtr = std::shared_ptr<KMBHidDevice>;

// The current receiver; null while none is open.
extern std::atomic<KMBHidDevicePtr> g_commandhid;
// Set while 8 or more receiver interfaces are present.
extern std::atomic<bool> g_bIsMultiDevice;
// Set for one finder pass after a change of the monitor layout.
extern std::atomic<bool> g_bIsReboot;
// The main window exists; input reports are ignored until then.
extern std::atomic<bool> g_bIsInitComplete;
// Set by InitKMBControler, cleared by ExitKMBControler; every library thread loops while it is set.
extern std::atomic<bool> g_bIsRunning;

// A data queue handed to a thread as its parameter.
struct KMBQueueHandle {
    RingQ* queue = nullptr;
};

KMBHidDevicePtr GetCommandHid();
void SetCommandHid(KMBHidDevicePtr device);
// The product id InitHidManager tried last (0x0178 at first); the reader reopens with it.
uint16_t GetCurrentPid();
// The device manager kept by InitKMBControler; null before and after.
DeviceMgr* GetLibraryDeviceMgr();

// Always 0.
int InitKMBControler();
// Stops the library's threads (bounded wait), then frees queues and pool. Runs once per start.
void ExitKMBControler();
// Library threads started by InitKMBControler that have not ended yet (the device command thread
// not included).
int KMBLibraryThreadCount();

KMBHidDevicePtr OpenHidDevice(uint16_t vendorId, uint16_t productId, uint16_t usagePage, uint16_t usage);
// 0 when a receiver was opened and the device kind set; -1.
int InitHidManager();
bool IsSupportedPid(uint16_t productId);
// Present HID interfaces with our vendor id and a supported product id.
int FindNEWRuloDevice();
// Bytes sent, or -1.
int hid_SendCommod(const uint8_t* packet, int length);
// 0 with the report in buffer and its length in *length (0 when the library is stopping); -1.
int RecvFrom(KMBHidDevicePtr device, uint8_t* buffer, uint32_t capacity, int* length);
void KMBSleep(uint32_t ms);

// --- Shared by the library's threads ---

// Sleeps through the clock seam, cut short once the running flag clears.
void KMBSleepWhileRunning(uint32_t ms);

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
