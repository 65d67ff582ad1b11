#include "windows/device/KMBControler.h"

#include <memory>
#include <mutex>
#include <vector>

#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "core/KMBThread.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBDeviceSettings.h"
#include "windows/device/KMBHidThreadManager.h"
#include "windows/device/KMBLog.h"
#include "windows/device/KMBOperationsManager.h"
#include "windows/device/ServiceManager.h"

namespace {

constexpr uint32_t kLogStartWaitMs = 2000;
constexpr uint32_t kAfterOpenWaitMs = 100;
// How long shutdown waits for each group of threads before it gives up on freeing what they use.
constexpr uint32_t kShutdownBoundMs = 3000;
constexpr int kQueueHandleCount = 4;

KMBMutex g_lifeLock;
bool g_started = false;
bool g_exitDone = false;
KMBLogContext* g_logContext = nullptr;
// Static, not heap cells: a thread let go at shutdown may still read its handle.
KMBQueueHandle g_queueHandles[kQueueHandleCount];

// Started and stopped by the caller of InitKMBControler and ExitKMBControler only.
KMBMutex g_threadsLock;
std::vector<std::unique_ptr<KMBThread>> g_threads;
// Threads a stop had to let go: they still count until they end, as they may still be inside the key
// state machine or a function.
std::vector<std::unique_ptr<KMBThread>> g_letGo;
// The link stopped but the log writer still runs: what the log uses is freed when it stops.
bool g_logPending = false;
// Every thread of the link ended at its stop, so the queues and the pool may go with the log.
bool g_linkEnded = false;

void StartLibraryThread(const char* name, std::function<void()> body)
{
    auto thread = std::make_unique<KMBThread>();
    thread->Start(name, [body = std::move(body)](KMBThread&) { body(); });
    std::lock_guard<KMBMutex> lock(g_threadsLock);
    g_threads.push_back(std::move(thread));
}

// Joins every thread within one shared bound; one that did not end is let go and counted.
bool StopLibraryThreads(uint32_t boundMs)
{
    std::vector<std::unique_ptr<KMBThread>> threads;
    {
        std::lock_guard<KMBMutex> lock(g_threadsLock);
        threads.swap(g_threads);
    }
    for (const std::unique_ptr<KMBThread>& thread : threads) {
        thread->RequestStop();
    }
    const uint64_t deadline = KMBCondVar::KMBSteadyMs() + boundMs;
    bool allEnded = true;
    for (std::unique_ptr<KMBThread>& thread : threads) {
        const uint64_t now = KMBCondVar::KMBSteadyMs();
        if (!thread->Join(now < deadline ? static_cast<uint32_t>(deadline - now) : 0)) {
            thread->Detach();
            allEnded = false;
            std::lock_guard<KMBMutex> lock(g_threadsLock);
            g_letGo.push_back(std::move(thread));
        }
    }
    return allEnded;
}

int RunningThreads(const std::vector<std::unique_ptr<KMBThread>>& threads)
{
    int running = 0;
    for (const std::unique_ptr<KMBThread>& thread : threads) {
        running += thread->Running() ? 1 : 0;
    }
    return running;
}

bool WaitLibraryUsers(uint32_t boundMs)
{
    const uint64_t deadline = KMBCondVar::KMBSteadyMs() + boundMs;
    while (KMBLibraryUsers() > 0) {
        if (KMBCondVar::KMBSteadyMs() >= deadline) {
            return false;
        }
        KMBNativeSleepMs(1);
    }
    return true;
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

// The log writer's end and what only it still used. Under g_lifeLock.
void StopLog()
{
    if (!g_logPending) {
        return;
    }
    g_logPending = false;
    // From here on WriteLog does nothing. A log thread that did not end keeps its context.
    const bool logEnded = FreeLogContext(g_logContext);
    g_logContext = nullptr;
    if (!logEnded || !g_linkEnded) {
        // A thread is still inside: leave it its queues and nodes rather than free them under it.
        return;
    }
    if (RingQ* logQueue = GetDataQueue(kQueueLog)) {
        DrainQueue(logQueue, false);
    }
    DestroyDataQueueMgr();
    ExitMemPool();
    KMBSetExiting(false);
}

}  // namespace

int KMBLibraryThreadCount()
{
    std::lock_guard<KMBMutex> lock(g_threadsLock);
    return RunningThreads(g_threads) + RunningThreads(g_letGo);
}

int InitKMBControler()
{
    std::lock_guard<KMBMutex> life(g_lifeLock);
    if (g_started && !g_exitDone) {
        return 0;
    }
    StopLog();
    {
        std::lock_guard<KMBMutex> lock(g_threadsLock);
        std::erase_if(g_letGo, [](const std::unique_ptr<KMBThread>& thread) { return !thread->Running(); });
    }
    InitMemPool();
    CreateDataQueueMgr();

    ServiceManager* services = ServiceManager::GetInstance();
    services->Init();
    KMBResetLinkActivity();
    KMBSetExiting(false);
    KMBSetRunning(true);
    g_started = true;
    g_exitDone = false;

    g_logContext = CreateLogContext();
    StartLogThread(g_logContext);
    KMBSleepMs(kLogStartWaitMs);

    const int queueIndex[kQueueHandleCount] = {kQueueHidOut, kQueueHidIn, kQueueHidOut, kQueueHidIn};
    for (int i = 0; i < kQueueHandleCount; ++i) {
        g_queueHandles[i].queue = GetDataQueue(queueIndex[i]);
    }

    StartLibraryThread("KMBFindDevice", [] { ThreadFindDevice(); });

    InitHidManager();
    KMBGetDeviceSettings()->LoadIsUsed();
    KMBSleepMs(kAfterOpenWaitMs);
    WriteLog(KMB_LOG_INFO, "InitKMBControler() call InitHidManager() begin");

    KMBQueueHandle* writerQueue = &g_queueHandles[0];
    KMBQueueHandle* readerQueue = &g_queueHandles[1];
    KMBQueueHandle* heartQueue = &g_queueHandles[2];
    KMBQueueHandle* parserQueue = &g_queueHandles[3];
    StartLibraryThread("KMBHidWriter", [writerQueue] { ThreadSendCommandFunc(writerQueue); });
    StartLibraryThread("KMBHidReader", [readerQueue] { ThreadRecvCommandFunc(readerQueue); });
    StartLibraryThread("KMBHeartBeat", [heartQueue] { ThreadSendCmdFunc(heartQueue); });
    StartLibraryThread("KMBReportParser", [parserQueue] { ThreadRecvCmdFunc(parserQueue); });
    StartLibraryThread("KMBMoveThread", [] { ThreadMoveThread(); });
    WriteLog(KMB_LOG_INFO, "InitKMBControler() call InitHidManager() End");
    return 0;
}

void ExitKMBControler()
{
    ExitKMBLink();
    ExitKMBLog();
}

void ExitKMBLog()
{
    std::lock_guard<KMBMutex> life(g_lifeLock);
    StopLog();
}

void ExitKMBLink()
{
    std::lock_guard<KMBMutex> life(g_lifeLock);
    if (!g_started || g_exitDone) {
        return;
    }
    g_exitDone = true;
    KMBSetRunning(false);
    KMBSetExiting(true);
    WriteLog(KMB_LOG_INFO, "ExitKMBControler() Statr");

    // Wake every thread that waits on something other than a data queue.
    KMBCancelOpenDevices();
    KMBWakeMoveDispatcher();

    // Empty each queue and leave a stop node in it: blocked producers go on, consumers wake.
    for (int i = 0; i < kDataQueueCount; ++i) {
        RingQ* queue = GetDataQueue(i);
        // The log writer outlives the link: its lines, this stop's first among them, stay queued.
        if (queue == nullptr || i == kQueueLog) {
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
    allEnded = StopLibraryThreads(kShutdownBoundMs) && allEnded;
    allEnded = ServiceManager::GetInstance()->GetDeviceMgr()->StopThread(kShutdownBoundMs) && allEnded;
    SetCommandHid(nullptr);
    KMBForgetOpenDevices();
    KMBDrainMoveQueue();

    if (allEnded) {
        for (int i = 0; i < kDataQueueCount; ++i) {
            if (i != kQueueLog && GetDataQueue(i) != nullptr) {
                DrainQueue(GetDataQueue(i), false);
            }
        }
        for (KMBQueueHandle& handle : g_queueHandles) {
            handle.queue = nullptr;
        }
    }
    g_linkEnded = allEnded;
    g_logPending = true;
}
