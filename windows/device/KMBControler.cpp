#include "windows/device/KMBControler.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "core/KMBProtocol.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBDeviceSettings.h"
#include "windows/device/KMBHidThreadManager.h"
#include "windows/device/KMBLog.h"
#include "windows/device/KMBOperationsManager.h"
#include "windows/device/ServiceManager.h"

std::atomic<KMBHidDevicePtr> g_commandhid;
std::atomic<bool> g_bIsMultiDevice{false};
std::atomic<bool> g_bIsReboot{false};
std::atomic<bool> g_bIsInitComplete{false};
std::atomic<bool> g_bIsRunning{false};

namespace {

constexpr int kSendFailureLimit = 31;
constexpr uint32_t kSendRetryPauseMs = 100;
constexpr uint32_t kLogStartWaitMs = 2000;
constexpr uint32_t kAfterOpenWaitMs = 100;
// How long shutdown waits for each group of threads before it gives up on freeing what they use.
constexpr uint32_t kShutdownBoundMs = 3000;
constexpr int kQueueHandleCount = 4;

std::atomic<uint16_t> g_currentPid{KMB_PID_PRESENTER};
std::atomic<DeviceMgr*> g_libraryDevMgr{nullptr};
// Set by ExitKMBControler: a write that keeps failing is given up at once.
std::atomic<bool> g_exiting{false};
std::atomic<int> g_libraryUsers{0};

std::mutex g_lifeLock;
bool g_started = false;
bool g_exitDone = false;
KMBLogContext* g_logContext = nullptr;
KMBQueueHandle* g_queueHandles[kQueueHandleCount] = {};

struct LibraryThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
};

std::mutex g_threadLock;
std::condition_variable g_threadCv;
std::vector<LibraryThread> g_threads;
int g_liveThreads = 0;

// Every record OpenHidDevice made that still lives, so shutdown can wake their waits.
std::mutex g_devicesLock;
std::vector<std::weak_ptr<KMBHidDevice>> g_devices;

void StartLibraryThread(std::function<void()> body)
{
    auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> lock(g_threadLock);
        ++g_liveThreads;
    }
    std::thread thread([body = std::move(body), ended] {
        body();
        ended->store(true);
        std::lock_guard<std::mutex> lock(g_threadLock);
        --g_liveThreads;
        g_threadCv.notify_all();
    });
    g_threads.push_back(LibraryThread{std::move(thread), ended});
}

bool WaitLibraryThreads(uint32_t boundMs)
{
    std::unique_lock<std::mutex> lock(g_threadLock);
    return g_threadCv.wait_for(lock, std::chrono::milliseconds(boundMs), [] { return g_liveThreads == 0; });
}

// Joins the threads that ended; one still running is let go (and keeps what it uses).
void ReleaseLibraryThreads()
{
    for (LibraryThread& entry : g_threads) {
        if (entry.ended->load()) {
            entry.thread.join();
        } else {
            entry.thread.detach();
        }
    }
    g_threads.clear();
}

bool WaitLibraryUsers(uint32_t boundMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (g_libraryUsers.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RegisterDevice(const KMBHidDevicePtr& device)
{
    std::lock_guard<std::mutex> lock(g_devicesLock);
    g_devices.erase(std::remove_if(g_devices.begin(), g_devices.end(),
                                   [](const std::weak_ptr<KMBHidDevice>& entry) { return entry.expired(); }),
                    g_devices.end());
    g_devices.push_back(device);
}

void CancelDevices()
{
    std::lock_guard<std::mutex> lock(g_devicesLock);
    for (const std::weak_ptr<KMBHidDevice>& entry : g_devices) {
        if (KMBHidDevicePtr device = entry.lock()) {
            device->Cancel();
        }
    }
}

void ForgetDevices()
{
    std::lock_guard<std::mutex> lock(g_devicesLock);
    g_devices.clear();
}

// Takes every node out without waiting: a blocking get would never return on an empty queue.
void DrainQueue(RingQ* queue, bool logNull)
{
    for (;;) {
        void* item = nullptr;
        uint32_t count = 0;
        if (DeRingQ(queue, &item, 1, &count) != 0 || count == 0) {
            return;
        }
        auto* node = static_cast<MemNode*>(item);
        if (node == nullptr) {
            if (logNull) {
                WriteLog(KMB_LOG_ERROR, "ExitKMBControler() pMemNodeT = Null !");
            }
            continue;
        }
        KMB_MEM_FREE(node);
    }
}

bool Matches(const KMBHidCollection& c, uint16_t vendorId, uint16_t productId, uint16_t usagePage,
             uint16_t usage)
{
    return c.vendorId == vendorId && c.productId == productId && c.usagePage == usagePage && c.usage == usage;
}

}  // namespace

KMBHidDevice::KMBHidDevice(KMBHidSeam* seamIn, KMBHidHandle read, KMBHidHandle write, uint32_t outputLength,
                           uint32_t inputLength)
    : seam(seamIn),
      readHandle(read),
      writeHandle(write),
      outputReportLength(outputLength),
      inputReportLength(inputLength),
      m_openedRead(read)
{
}

KMBHidDevice::~KMBHidDevice()
{
    if (m_openedRead != KMB_INVALID_HID_HANDLE) {
        seam->Close(m_openedRead);
    }
    if (writeHandle != KMB_INVALID_HID_HANDLE) {
        seam->Close(writeHandle);
    }
}

void KMBHidDevice::Cancel()
{
    if (m_openedRead != KMB_INVALID_HID_HANDLE) {
        seam->Cancel(m_openedRead);
    }
    if (writeHandle != KMB_INVALID_HID_HANDLE) {
        seam->Cancel(writeHandle);
    }
}

KMBHidDevicePtr GetCommandHid() { return g_commandhid.load(); }

void SetCommandHid(KMBHidDevicePtr device) { g_commandhid.store(std::move(device)); }

uint16_t GetCurrentPid() { return g_currentPid.load(); }

DeviceMgr* GetLibraryDeviceMgr() { return g_libraryDevMgr.load(); }

void KMBSleep(uint32_t ms) { KMBSleepMs(ms); }

void KMBSleepWhileRunning(uint32_t ms)
{
    const uint64_t deadline = KMBNowMs() + ms;
    while (g_bIsRunning.load()) {
        const uint64_t now = KMBNowMs();
        if (now >= deadline) {
            return;
        }
        KMBSleepMs(static_cast<uint32_t>(std::min<uint64_t>(deadline - now, 100)));
    }
}

KMBLibraryUse::KMBLibraryUse()
{
    g_libraryUsers.fetch_add(1);
    m_active = g_bIsRunning.load();
}

KMBLibraryUse::~KMBLibraryUse() { g_libraryUsers.fetch_sub(1); }

bool IsSupportedPid(uint16_t productId)
{
    return std::find(KMB_PRODUCT_IDS.begin(), KMB_PRODUCT_IDS.end(), productId) != KMB_PRODUCT_IDS.end();
}

KMBHidDevicePtr OpenHidDevice(uint16_t vendorId, uint16_t productId, uint16_t usagePage, uint16_t usage)
{
    KMBHidSeam* seam = KMBGetHidSeam();
    for (const KMBHidCollection& collection : seam->Enumerate()) {
        if (!Matches(collection, vendorId, productId, usagePage, usage)) {
            continue;
        }
        // Reports are read into reader nodes and sent from command nodes: a longer one has no room.
        if (collection.inputReportLength > kReadNodeSize ||
            collection.outputReportLength > kCommandNodeSize) {
            WriteLog(KMB_LOG_ERROR, "OpenHidDevice() Report too long InputLength:%u OutputLength:%u",
                     collection.inputReportLength, collection.outputReportLength);
            return nullptr;
        }
        KMBHidHandle read = seam->OpenForRead(collection.path);
        KMBHidHandle write = seam->OpenForWrite(collection.path);
        auto device = std::make_shared<KMBHidDevice>(seam, read, write, collection.outputReportLength,
                                                     collection.inputReportLength);
        if (read == KMB_INVALID_HID_HANDLE || write == KMB_INVALID_HID_HANDLE) {
            return nullptr;
        }
        RegisterDevice(device);
        return device;
    }
    return nullptr;
}

int InitHidManager()
{
    for (uint16_t productId : KMB_PRODUCT_IDS) {
        g_currentPid.store(productId);
        KMBHidDevicePtr device = OpenHidDevice(KMB_VENDOR_ID, productId, KMB_USAGE_PAGE, KMB_USAGE);
        SetCommandHid(device);
        if (!device) {
            continue;
        }
        const int kind = KMBDeviceKindForPid(productId);
        ServiceManager::GetInstance()->GetDeviceMgr()->SetDevType(kind);
        if (kind == KMB_PRESENTER) {
            WriteLog(KMB_LOG_INFO, "InitHidManager Successful Presenter");
        } else if (kind == KMB_WIRLESS_MOUSE) {
            WriteLog(KMB_LOG_INFO, "InitHidManager Successful Wirless Mouse");
        } else {
            WriteLog(KMB_LOG_INFO, "InitHidManager Successful Wired Mouse");
        }
        return 0;
    }
    WriteLog(KMB_LOG_ERROR, "InitHidManager() Error");
    return -1;
}

int FindNEWRuloDevice()
{
    int count = 0;
    for (const KMBHidCollection& collection : KMBGetHidSeam()->Enumerate()) {
        if (collection.vendorId == KMB_VENDOR_ID && IsSupportedPid(collection.productId)) {
            ++count;
        }
    }
    return count;
}

int hid_SendCommod(const uint8_t* packet, int length)
{
    KMBHidDevicePtr device = GetCommandHid();
    if (!device || device->writeHandle == KMB_INVALID_HID_HANDLE || device->outputReportLength == 0 ||
        packet == nullptr || length < 0) {
        return -1;
    }
    const uint32_t reportLength = device->outputReportLength;
    const std::vector<uint8_t> reports =
        KMBLayOutReports(std::span<const uint8_t>(packet, static_cast<size_t>(length)), reportLength);
    uint32_t sent = 0;
    int failures = 0;
    while (sent < static_cast<uint32_t>(length)) {
        // Each accepted report carries reportLength packet bytes, so sent always starts a report.
        const uint8_t* report = reports.data() + sent;
        KMBHidWriteResult result = device->seam->Write(device->writeHandle, report, reportLength);
        if (result.status == KMBHidWriteStatus::Completed && result.bytes > 0) {
            sent += std::min(static_cast<uint32_t>(length) - sent, reportLength);
            continue;
        }
        ++failures;
        if (failures >= kSendFailureLimit) {
            if (result.status == KMBHidWriteStatus::Refused) {
                // Dropped: the device finder opens the receiver again.
                g_commandhid.compare_exchange_strong(device, nullptr);
            } else {
                WriteLog(KMB_LOG_ERROR, "HID Send iTimeCount =  %d,LastError=%d", failures,
                         static_cast<int>(result.lastError));
            }
            return -1;
        }
        if (g_exiting.load()) {
            return -1;
        }
        KMBSleep(kSendRetryPauseMs);
    }
    return static_cast<int>(sent);
}

int RecvFrom(KMBHidDevicePtr device, uint8_t* buffer, uint32_t capacity, int* length)
{
    if (!device || buffer == nullptr || length == nullptr) {
        return -1;
    }
    *length = 0;
    while (g_bIsRunning.load()) {
        KMBHidHandle readHandle = device->readHandle.load();
        if (readHandle == KMB_INVALID_HID_HANDLE) {
            WriteLog(KMB_LOG_ERROR, "RecvFrom INVALID_HANDLE_VALUE Error");
            KMBSleep(100);
            return -1;
        }
        if (device->inputReportLength > capacity) {
            WriteLog(KMB_LOG_ERROR, "RecvFrom() Report too long InputLength:%u", device->inputReportLength);
            return -1;
        }
        const uint32_t bytes = device->seam->Read(readHandle, buffer, device->inputReportLength);
        if (bytes == 0) {
            // An empty read at shutdown is the cancel, not a lost receiver.
            if (!g_bIsRunning.load()) {
                break;
            }
            KMBSleep(100);
            KMBHidDevicePtr reopened =
                OpenHidDevice(KMB_VENDOR_ID, GetCurrentPid(), KMB_USAGE_PAGE, KMB_USAGE);
            SetCommandHid(reopened);
            if (reopened) {
                device = std::move(reopened);
                continue;
            }
            WriteLog(KMB_LOG_ERROR,
                     "RecvFrom() Call GetOverlappedResult()--HID ReadCmdOverlapped Length = 0;");
            device->readHandle.store(KMB_INVALID_HID_HANDLE);
            return -1;
        }
        if (buffer[0] == KMB_REPORT_ID) {
            *length = static_cast<int>(bytes);
            return 0;
        }
        WriteLog(KMB_LOG_DEBUG, "byReport_ID = %d", buffer[0]);
    }
    return 0;
}

int KMBLibraryThreadCount()
{
    std::lock_guard<std::mutex> lock(g_threadLock);
    return g_liveThreads;
}

int InitKMBControler()
{
    std::lock_guard<std::mutex> life(g_lifeLock);
    if (g_started && !g_exitDone) {
        return 0;
    }
    InitMemPool();
    CreateDataQueueMgr();

    ServiceManager* services = ServiceManager::GetInstance();
    services->Init();
    g_libraryDevMgr.store(services->GetDeviceMgr());
    g_exiting.store(false);
    g_bIsRunning.store(true);
    g_started = true;
    g_exitDone = false;

    g_logContext = CreateLogContext();
    StartLogThread(g_logContext);
    KMBSleep(kLogStartWaitMs);

    const int queueIndex[kQueueHandleCount] = {kQueueHidOut, kQueueHidIn, kQueueHidOut, kQueueHidIn};
    for (int i = 0; i < kQueueHandleCount; ++i) {
        g_queueHandles[i] = new KMBQueueHandle{GetDataQueue(queueIndex[i])};
    }

    StartLibraryThread([] { ThreadFindDevice(); });

    InitHidManager();
    KMBGetDeviceSettings()->LoadIsUsed();
    KMBSleep(kAfterOpenWaitMs);
    WriteLog(KMB_LOG_INFO, "InitKMBControler() call InitHidManager() begin");

    KMBQueueHandle* writerQueue = g_queueHandles[0];
    KMBQueueHandle* readerQueue = g_queueHandles[1];
    KMBQueueHandle* heartQueue = g_queueHandles[2];
    KMBQueueHandle* parserQueue = g_queueHandles[3];
    StartLibraryThread([writerQueue] { ThreadSendCommandFunc(writerQueue); });
    StartLibraryThread([readerQueue] { ThreadRecvCommandFunc(readerQueue); });
    StartLibraryThread([heartQueue] { ThreadSendCmdFunc(heartQueue); });
    StartLibraryThread([parserQueue] { ThreadRecvCmdFunc(parserQueue); });
    StartLibraryThread([] { ThreadMoveThread(); });
    WriteLog(KMB_LOG_INFO, "InitKMBControler() call InitHidManager() End");
    return 0;
}

void ExitKMBControler()
{
    std::lock_guard<std::mutex> life(g_lifeLock);
    if (!g_started || g_exitDone) {
        return;
    }
    g_exitDone = true;
    g_bIsRunning.store(false);
    g_exiting.store(true);
    WriteLog(KMB_LOG_INFO, "ExitKMBControler() Statr");

    // Wake every thread that waits on something other than a data queue.
    CancelDevices();
    KMBWakeMoveDispatcher();

    // Empty each queue and leave a stop node in it: blocked producers go on, consumers wake.
    for (int i = 0; i < kDataQueueCount; ++i) {
        RingQ* queue = GetDataQueue(i);
        if (queue == nullptr) {
            continue;
        }
        MemNode* stop = nullptr;
        if (KMB_MEM_ALLOC(&stop, kStopNodeSize) != 0) {
            stop = nullptr;
        } else {
            stop->data_len = 0;
            stop->stop_tag = 1;
        }
        DrainQueue(queue, true);
        if (stop == nullptr) {
            continue;
        }
        // The waiting put, for its signal wakes a consumer in its timed get. Only the few producers
        // still finishing a step can put now, far fewer than the slots just emptied.
        if (GetRingQCount(queue) < DataQueueCapacity(i)) {
            EnRingQWait(queue, stop);
        } else {
            KMB_MEM_FREE(stop);
        }
    }

    bool allEnded = WaitLibraryUsers(kShutdownBoundMs);
    allEnded = WaitLibraryThreads(kShutdownBoundMs) && allEnded;
    ReleaseLibraryThreads();
    if (DeviceMgr* devMgr = g_libraryDevMgr.load()) {
        allEnded = devMgr->StopThread(kShutdownBoundMs) && allEnded;
    }
    g_libraryDevMgr.store(nullptr);
    SetCommandHid(nullptr);
    ForgetDevices();
    KMBDrainMoveQueue();

    if (allEnded) {
        for (int i = 0; i < kDataQueueCount; ++i) {
            if (i != kQueueLog && GetDataQueue(i) != nullptr) {
                DrainQueue(GetDataQueue(i), false);
            }
        }
        for (KMBQueueHandle*& handle : g_queueHandles) {
            delete handle;
            handle = nullptr;
        }
    }
    // From here on WriteLog does nothing. A log thread that did not end keeps its context.
    allEnded = FreeLogContext(g_logContext) && allEnded;
    g_logContext = nullptr;
    if (!allEnded) {
        // A thread is still inside: leave it its queues and nodes rather than free them under it.
        return;
    }
    if (RingQ* logQueue = GetDataQueue(kQueueLog)) {
        DrainQueue(logQueue, false);
    }
    DestroyDataQueueMgr();
    ExitMemPool();
    g_exiting.store(false);
}
