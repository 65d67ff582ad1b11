#include "macos/device/KMBHidThreadManager.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <thread>
#include <vector>

#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBLog.h"
#include "core/KMBMemPool.h"
#include "core/KMBProtocol.h"
#include "core/KMBSync.h"
#include "core/KMBThread.h"
#include "macos/device/IMainViewController.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/LibraryFolder.h"

namespace {

constexpr size_t kRecvNodeSize = 1024;
constexpr uint32_t kBatch = 256;
constexpr uint32_t kQueueWaitMs = 1000;
constexpr int kReadTimeoutMs = 1000;
constexpr int kWriteAttempts = 6;
constexpr uint32_t kJoinBoundMs = 3000;

// Shared for reads and writes, exclusive for opening and closing. A closer waiting for the lock keeps
// new readers out, so the reader's back-to-back reads cannot hold a close off.
class DeviceLock {
public:
    void lock_shared()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !writer_ && waitingWriters_ == 0; });
        ++readers_;
    }
    void unlock_shared()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--readers_ == 0) changed_.notify_all();
    }
    void lock()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++waitingWriters_;
        changed_.wait(lock, [this] { return !writer_ && readers_ == 0; });
        --waitingWriters_;
        writer_ = true;
    }
    void unlock()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        writer_ = false;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int readers_ = 0;
    int waitingWriters_ = 0;
    bool writer_ = false;
};

// The library's threads. They end with the process (nothing stops them in the program), so they are
// never destroyed: a static destructor would hold the exit up waiting for them.
struct Workers {
    KMBThread sendCommand;
    KMBThread recvCommand;
    KMBThread sendCmd;
    KMBThread recvCmd;
};

Workers* g_workers = nullptr;  // under g_startMutex

DeviceLock g_deviceLock;
// Guarded by g_deviceLock; g_open is also read without it.
KMBHidDevice* g_device = nullptr;
std::atomic<bool> g_open{false};
std::atomic<int> g_hidDeviceType{KMB_HID_TYPE_NONE};
// The type the last "hid device type" line told; -1 before the first attempt.
std::atomic<int> g_loggedHidType{-1};
std::atomic<bool> g_lastRead{false};
// Set while a receiver is open or the library stops: the reader waits on it while it has no receiver.
// Set and reset under g_deviceLock with g_device.
KMBEvent g_readerWake(true);

std::mutex g_errorMutex;
std::string g_errorText;

std::mutex g_startMutex;
bool g_started = false;
KMBLogContext* g_logContext = nullptr;
RingQ* g_sendQ = nullptr;
RingQ* g_recvQ = nullptr;
RingQ* g_logQ = nullptr;
// Only the test stop sets these: the reader and sender end first, then the writer and parser.
std::atomic<bool> g_stopProducers{false};
std::atomic<bool> g_stopConsumers{false};

void SetErrorText(const char* text)
{
    std::lock_guard<std::mutex> lock(g_errorMutex);
    g_errorText = text;
}

// HID writer: data queue 0 to the receiver.
void ThreadSendCommandFunc()
{
    RingQ* queue = g_sendQ;
    if (queue == nullptr) {
        WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() pSendQ = Null !");
        return;
    }
    while (!g_stopConsumers.load()) {
        void* items[kBatch] = {};
        uint32_t count = 0;
        DeRingQTimeout(queue, items, kBatch, &count, kQueueWaitMs);
        for (uint32_t i = 0; i < count; ++i) {
            MemNode* node = static_cast<MemNode*>(items[i]);
            if (node == nullptr) {
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() pMemNode = Null !");
                continue;
            }
            if (node->stop_tag == 1) {
                KMB_MEM_FREE(node);
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() pMemNode->stop_tag = 1!");
                break;
            }
            if (hid_SendCommod(node->data, node->data_len) == -1) {
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() Call hid_SendCommod() Error,irstCode =%d!",
                         0);
                CloseHidManager();
            }
            // A node the pool refuses is lost, but the writer must keep serving the queue.
            int rc = KMB_MEM_FREE(node);
            if (rc != 0) {
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() Call Mem_Free()  Error,irstCode = %d!", rc);
            }
        }
    }
}

// HID reader: reports of the receiver to data queue 3.
void ThreadRecvCommandFunc()
{
    while (!g_stopProducers.load()) {
        KMBHidDevice* device = nullptr;
        bool disconnected = false;
        {
            std::shared_lock<DeviceLock> lock(g_deviceLock);
            device = g_device;
            disconnected = device != nullptr && device->disconnected.load();
        }
        if (device == nullptr) {
            g_readerWake.Wait();
            continue;
        }
        if (disconnected) {
            g_lastRead.store(false);
            KMBSleepMs(10);
            continue;
        }
        MemNode* node = nullptr;
        int rc = KMB_MEM_ALLOC(&node, kRecvNodeSize);
        if (rc != 0) {
            WriteLog(KMB_LOG_ERROR, "ThreadRecvCommandFunc() Call  Mem_Alloc() Error,irstCode = %d!", rc);
            KMBSleepMs(100);
            continue;
        }
        std::memset(node->data, 0, static_cast<size_t>(node->capacity));
        int length = 0;
        hid_Recv(device, node->data, static_cast<size_t>(node->capacity), &length);
        if (length > 0 && node->data[0] == KMB_REPORT_ID) {
            node->data_len = length;
            EnRingQWait(g_recvQ, node);
        } else {
            WriteLog(KMB_LOG_ERROR, "CMD Recv NO KambryData");
            KMB_MEM_FREE(node);
        }
        g_lastRead.store(true);
    }
}

// Command sender: the heart-beat while a receiver is open, another try to open one while not.
void ThreadSendCmdFunc()
{
    // A missing receiver is logged when it goes, not at every attempt to find it again: the log would
    // otherwise turn over for nothing.
    bool lossLogged = false;
    while (!g_stopProducers.load()) {
        if (g_open.load()) {
            lossLogged = false;
            int rc =
                QueueCommandPacket(KMBBuildMouseMode(KMBPacketForm::Mac, GetMouseModel(), GetMouseMute()));
            if (rc != 0) {
                // Nodes come back as the writer frees them: try again next second.
                WriteLog(KMB_LOG_ERROR, "ThreadSendCmdFunc() Call Mem_Alloc() Error,irstCode = %d!", rc);
            }
        } else {
            int rc = InitHidManager();
            if (rc != 0) {
                if (IMainViewController* controller = KMBSharedMainViewController()) {
                    controller->hidOffLine();
                }
                if (!lossLogged) {
                    WriteLog(KMB_LOG_ERROR, "ThreadSendCmdFunc() Call InitHidManager() Error,irstCode = %d!",
                             rc);
                }
                lossLogged = true;
            } else {
                lossLogged = false;
            }
        }
        KMBSleepMs(1000);
    }
}

template <typename T>
void SetIfChanged(int (*get)(), void (*set)(int), T value)
{
    if (get() != static_cast<int>(value)) set(static_cast<int>(value));
}

void ParseReport(MemNode* node)
{
    // Only the bytes this read delivered: the buffer may hold a longer earlier report.
    const size_t length = std::min(
        {static_cast<size_t>(node->capacity), static_cast<size_t>(node->data_len), KMB_INPUT_REPORT_LENGTH});
    const DeviceInputReport report = KMBDecodeInputReport(std::span<const uint8_t>(node->data, length));
    // Too short for its fields: nothing in it can be trusted.
    if (!report.valid) return;
    if (report.versionAnswer) {
        const int value = report.version;
        mk::DispatchQueue::main().async([value] {
            if (IMainViewController* controller = KMBSharedMainViewController()) {
                controller->presenterVersion(value);
            }
        });
        return;
    }
    const uint8_t keys = report.keyEventType;
    SetIfChanged(GetConnectFlag, SetConnectFlag, report.isConnect != 0);
    SetIfChanged(GetBatteryVolts, SetBatteryVolts, static_cast<int>(report.batteryVolts));
    SetIfChanged(GetKeyPageUp, SetKeyPageUp, (keys & KMB_KEY_PAGE_UP) != 0);
    SetIfChanged(GetKeyPageDown, SetKeyPageDown, (keys & KMB_KEY_PAGE_DOWN) != 0);
    SetIfChanged(GetKeyDo, SetKeyDo, (keys & KMB_KEY_DO) != 0);
    SetIfChanged(GetKeyFun, SetKeyFun, (keys & KMB_KEY_FUN) != 0);
    SetIfChanged(GetKeyStatus, SetKeyStatus, (keys & KMB_STATUS_CHARGING) != 0);
    SetIfChanged(GetModeByte, SetModeByte, report.auxStatus);
    if (IMainViewController* controller = KMBSharedMainViewController()) {
        controller->keyEventType(report.keyEventType, report.otherKeyEventType, report.mousePointX,
                                 report.mousePointY, report.isConnect, report.batteryVolts);
    }
}

// Report parser: data queue 3 to the central controller.
void ThreadRecvCmdFunc()
{
    while (!g_stopConsumers.load()) {
        void* items[kBatch] = {};
        uint32_t count = 0;
        DeRingQTimeout(g_recvQ, items, kBatch, &count, kQueueWaitMs);
        for (uint32_t i = 0; i < count; ++i) {
            MemNode* node = static_cast<MemNode*>(items[i]);
            if (node == nullptr) {
                WriteLog(KMB_LOG_ERROR, "RecvBroadCast() Recv  NULL == pMemNodeT");
                continue;
            }
            if (node->stop_tag == 1) {
                KMB_MEM_FREE(node);
                break;
            }
            ParseReport(node);
            KMB_MEM_FREE(node);
        }
    }
}

// Wakes a consumer that waits on an empty queue. Producers have ended: a full queue stays full, and
// its consumer is not waiting anyway.
void PutStopNode(RingQ* queue)
{
    MemNode* stop = nullptr;
    if (queue == nullptr || GetRingQCount(queue) >= queue->capacity || KMB_MEM_ALLOC(&stop, 128) != 0) return;
    stop->data_len = 0;
    stop->stop_tag = 1;
    EnRingQWait(queue, stop);
}

}  // namespace

void InitKMBControler()
{
    std::lock_guard<std::mutex> start(g_startMutex);
    if (g_started) return;
    g_stopProducers.store(false);
    g_stopConsumers.store(false);

    InitMemPool();
    CreateDataQueueMgr();
    g_sendQ = GetDataQueue(kQueueHidOut);
    g_recvQ = GetDataQueue(kQueueHidIn);
    g_logQ = GetDataQueue(kQueueLog);
    OpenCommandQueue(g_sendQ);
    // The log queue takes lines before the log thread runs, so the start's own attempt to open the
    // receiver ("hid device type") is logged like every later one.
    g_logContext = CreateLogContext(mk::LibraryFolder::path().c_str());
    // Each start tells its first attempt, whatever an open made outside a start told before.
    g_loggedHidType.store(-1);
    InitHidManager();
    StartLogThread(g_logContext);
    KMBSleepMs(100);
    WriteLog(KMB_LOG_INFO, "InitKMBControler() call InitHidManager()!");

    if (g_workers == nullptr) g_workers = new Workers;
    g_workers->sendCommand.Start("HidWriter", [](KMBThread&) { ThreadSendCommandFunc(); });
    g_workers->recvCommand.Start("HidReader", [](KMBThread&) { ThreadRecvCommandFunc(); });
    g_workers->sendCmd.Start("CommandSender", [](KMBThread&) { ThreadSendCmdFunc(); });
    g_workers->recvCmd.Start("ReportParser", [](KMBThread&) { ThreadRecvCmdFunc(); });
    g_started = true;
}

int ExitKMBControler()
{
    std::lock_guard<std::mutex> start(g_startMutex);
    if (!g_started) return 0;

    // Senders on other threads are refused from here on; those already putting finish while the writer
    // still drains.
    const bool sendersLeft = CloseCommandQueue(g_sendQ);
    g_stopProducers.store(true);
    {
        std::unique_lock<DeviceLock> lock(g_deviceLock);
        g_readerWake.Set();
    }
    Workers& workers = *g_workers;
    bool ended = workers.recvCommand.Join(kJoinBoundMs);
    ended = workers.sendCmd.Join(kJoinBoundMs) && ended;
    g_stopConsumers.store(true);
    PutStopNode(g_sendQ);
    PutStopNode(g_recvQ);
    ended = workers.sendCommand.Join(kJoinBoundMs) && ended;
    ended = workers.recvCmd.Join(kJoinBoundMs) && ended;
    if (!ended || !sendersLeft) {
        // A thread may still use the queues and the pool: leave them.
        return -1;
    }

    CloseHidManager();
    // A log thread that did not end keeps its context, the queues and the pool; a later call tries again.
    if (!FreeLogContext(g_logContext)) return -1;
    g_logContext = nullptr;
    g_sendQ = g_recvQ = g_logQ = nullptr;
    DestroyDataQueueMgr();
    ExitMemPool();

    ResetDeviceState();
    g_hidDeviceType.store(KMB_HID_TYPE_NONE);
    g_loggedHidType.store(-1);
    g_lastRead.store(false);
    {
        std::unique_lock<DeviceLock> lock(g_deviceLock);
        g_readerWake.Reset();
    }
    g_stopProducers.store(false);
    g_stopConsumers.store(false);
    g_started = false;
    return 0;
}

KMBHidDevice* hid_open_by_usage(uint16_t vendorId, uint16_t productId, uint16_t usagePage, uint16_t usage,
                                const wchar_t* serialNumber)
{
    KMBHidApi* api = KMBGetHidApi();
    for (const KMBHidDeviceInfo& info : api->Enumerate(vendorId, productId)) {
        if (info.vendorId != vendorId || info.productId != productId || info.usagePage != usagePage ||
            info.usage != usage) {
            continue;
        }
        if (serialNumber != nullptr && info.serialNumber != serialNumber) continue;
        KMBHidHandle handle = api->OpenPath(info.path);
        if (handle == nullptr) return nullptr;
        // Reports are read into reader nodes and written at the same length from command nodes: a
        // collection declaring longer ones has no room, whatever its descriptor claims.
        const size_t reportLength = api->MaxInputReportLength(handle);
        if (reportLength > kRecvNodeSize) {
            WriteLog(KMB_LOG_ERROR, "hid_open_by_usage() Report too long InputLength:%zu", reportLength);
            api->Close(handle);
            return nullptr;
        }
        // A key report fills the first KMB_KEY_REPORT_LENGTH bytes: a shorter one is dropped whole, so such
        // a collection would stay open with no key ever arriving.
        if (reportLength < KMB_KEY_REPORT_LENGTH) {
            WriteLog(KMB_LOG_ERROR, "hid_open_by_usage() Report too short InputLength:%zu", reportLength);
            api->Close(handle);
            return nullptr;
        }
        auto* device = new KMBHidDevice;
        device->api = api;
        device->handle = handle;
        device->maxInputReportLength = reportLength;
        return device;
    }
    SetErrorText("Device with requested VID/PID/(SerialNumber) not found");
    return nullptr;
}

int InitHidManager()
{
    if (g_open.load()) return 0;
    KMBHidApi* api = KMBGetHidApi();
    api->Init();
    KMBSleepMs(10);
    int type = KMB_HID_TYPE_NONE;
    KMBHidDevice* device = nullptr;
    for (uint16_t productId : {KMB_PID_PRESENTER, KMB_PID_WIRELESS_MOUSE}) {
        device = hid_open_by_usage(KMB_VENDOR_ID, productId, KMB_USAGE_PAGE, KMB_USAGE, nullptr);
        if (device != nullptr) {
            type = KMBHidDeviceTypeForPid(productId);
            break;
        }
    }
    g_hidDeviceType.store(type);
    // Each change only: the first attempt, a receiver found, and the first attempt after it went.
    if (g_loggedHidType.exchange(type) != type) WriteLog(KMB_LOG_INFO, "hid device type:%d", type);
    if (device == nullptr) {
        api->Exit();
        return -1;
    }
    std::unique_lock<DeviceLock> lock(g_deviceLock);
    g_device = device;
    g_open.store(true);
    g_readerWake.Set();
    return 0;
}

int CloseHidManager()
{
    std::unique_lock<DeviceLock> lock(g_deviceLock);
    g_open.store(false);
    KMBHidDevice* device = g_device;
    if (device == nullptr) return 0;
    g_device = nullptr;
    if (!g_stopProducers.load()) g_readerWake.Reset();
    device->api->Close(device->handle);
    device->api->Exit();
    delete device;
    return 0;
}

int hid_SendCommod(const uint8_t* packet, int length)
{
    std::shared_lock<DeviceLock> lock(g_deviceLock);
    if (g_device == nullptr || g_device->disconnected.load()) return -1;
    return hid_Send(g_device, packet, length);
}

int hid_Send(KMBHidDevice* device, const uint8_t* packet, int length)
{
    if (device == nullptr || device->maxInputReportLength == 0 || packet == nullptr || length <= 0) return -1;
    const size_t size = device->maxInputReportLength;
    const std::vector<uint8_t> reports =
        KMBLayOutReports(std::span<const uint8_t>(packet, static_cast<size_t>(length)), size);
    int exitCount = kWriteAttempts;
    int written = 0;
    size_t offset = 0;
    while (offset < reports.size()) {
        int result = device->api->Write(device->handle, reports.data() + offset, size);
        if (result == static_cast<int>(size)) {
            offset += size;
            written += result;
            continue;
        }
        WriteLog(KMB_LOG_DEBUG, "hid_Send() Call  hid_write() iSize=%d\n", result);
        // A short write counts like a refused one: a receiver that keeps taking part of a report would
        // otherwise hold the writer, and the device lock, for good.
        if (--exitCount <= 0) {
            WriteLog(KMB_LOG_ERROR, "hid_Send() Call  hid_write() iExitCount <= 0\n");
            device->disconnected.store(true);
            return -1;
        }
    }
    return written;
}

int hid_Recv(KMBHidDevice* device, uint8_t* buffer, size_t capacity, int* outLength)
{
    if (device == nullptr || buffer == nullptr || outLength == nullptr) return -1;
    *outLength = 0;
    for (;;) {
        bool pause = false;
        {
            std::shared_lock<DeviceLock> lock(g_deviceLock);
            // Closed meanwhile (the pointer is only compared until it proves current).
            if (!g_open.load() || g_device != device || g_stopProducers.load()) return 0;
            if (device->disconnected.load()) return -1;
            const size_t length = std::min(device->maxInputReportLength, capacity);
            if (length == 0) return -1;
            int result = device->api->ReadTimeout(device->handle, buffer, length, kReadTimeoutMs);
            if (result < 0) {
                // The receiver went away: reading again would only fail again at once.
                device->disconnected.store(true);
                return -1;
            }
            if (result == 0) {
                pause = true;
            } else if (buffer[0] == KMB_REPORT_ID) {
                *outLength = result;
                return 0;
            }
        }
        if (pause) KMBSleepMs(100);
    }
}

int GetHidDeviceType() { return g_hidDeviceType.load(); }

bool IsHidDeviceOpen() { return g_open.load(); }

std::string GetHidErrorText()
{
    std::lock_guard<std::mutex> lock(g_errorMutex);
    return g_errorText;
}
