/*
 * Moves packets and reports between the data queues and the receiver. InitHidManager opens a
 * receiver and publishes it through SetCommandHid, which wakes the threads parked for one. The
 * writer thread passes each queued packet to hid_SendCommod, which sends it report by report with
 * retries; the reader thread fills one pool node per report through RecvFrom, which reopens a lost
 * receiver itself. At shutdown the running flag must be cleared before KMBCancelOpenDevices, since
 * RecvFrom takes an empty read while running for a lost receiver and would open it again.
 */
#include "windows/device/KMBHidThreadManager.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

#include "core/KMBClock.h"
#include "core/KMBMemPool.h"
#include "core/KMBProtocol.h"
#include "core/KMBRingQueue.h"
#include "windows/device/KMBLog.h"
#include "windows/device/ServiceManager.h"

namespace {

// Failures allowed per packet. With the 100 ms pause after each of the first 30, a dead receiver
// holds the writer for about 3 seconds, plus the time spent in the writes, before the 31st gives
// up.
constexpr int kSendFailureLimit = 31;
constexpr uint32_t kSendRetryPauseMs = 100;
constexpr uint32_t kSendBatch = 256;
constexpr uint32_t kSendBatchWaitMs = 1000;
constexpr uint32_t kFailedReadPauseMs = 5;

// Separate from g_bIsRunning: it does not stop writes that succeed, only the retries after a
// failed one.
std::atomic<bool> g_exiting{false};

// Every record OpenHidDevice made that still lives, so shutdown can wake their waits.
KMBMutex g_devicesLock;
// Weak entries, so this list never keeps a receiver's handles open.
std::vector<std::weak_ptr<KMBHidDevice>> g_devices;

void RegisterDevice(const KMBHidDevicePtr& device)
{
    std::lock_guard<KMBMutex> lock(g_devicesLock);
    // Dropping dead entries at each registration keeps the list from growing when a receiver is
    // lost and reopened many times.
    g_devices.erase(std::remove_if(g_devices.begin(), g_devices.end(),
                                   [](const std::weak_ptr<KMBHidDevice>& entry) { return entry.expired(); }),
                    g_devices.end());
    g_devices.push_back(device);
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

// Closes m_openedRead rather than readHandle: RecvFrom may have set readHandle to invalid by now,
// and testing that one would leak the real handle.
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

void KMBSleep(uint32_t ms) { KMBSleepMs(ms); }

void KMBSetExiting(bool exiting) { g_exiting.store(exiting); }

void KMBCancelOpenDevices()
{
    std::lock_guard<KMBMutex> lock(g_devicesLock);
    for (const std::weak_ptr<KMBHidDevice>& entry : g_devices) {
        // The temporary hold keeps the record alive during Cancel. If the other holders let go
        // meanwhile, its handles close here, which is fine under the lock because the destructor
        // does not take it.
        if (KMBHidDevicePtr device = entry.lock()) {
            device->Cancel();
        }
    }
}

void KMBForgetOpenDevices()
{
    std::lock_guard<KMBMutex> lock(g_devicesLock);
    g_devices.clear();
}

bool IsSupportedPid(uint16_t productId)
{
    return std::find(KMB_PRODUCT_IDS.begin(), KMB_PRODUCT_IDS.end(), productId) != KMB_PRODUCT_IDS.end();
}

// The first matching collection decides: if its report lengths do not fit or a handle does not
// open, the result is null and no later match is tried.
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
        // A key report fills the first KMB_KEY_REPORT_LENGTH bytes: a shorter one is dropped whole, so such
        // a collection would show a link on which no key ever arrives.
        if (collection.inputReportLength < KMB_KEY_REPORT_LENGTH) {
            WriteLog(KMB_LOG_ERROR, "OpenHidDevice() Report too short InputLength:%u OutputLength:%u",
                     collection.inputReportLength, collection.outputReportLength);
            return nullptr;
        }
        KMBHidHandle read = seam->OpenForRead(collection.path);
        KMBHidHandle write = seam->OpenForWrite(collection.path);
        // Built before the handles are tested, so that when just one of them opened, the
        // destructor closes it on the early return.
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
        // Set before the open and left at the id that matched, because RecvFrom reopens with it.
        // When no id matches, the last one in the list stays.
        SetCurrentPid(productId);
        KMBHidDevicePtr device = OpenHidDevice(KMB_VENDOR_ID, productId, KMB_USAGE_PAGE, KMB_USAGE);
        // Null is stored as well, so a failed attempt also drops the receiver held before.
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

// Counts collections, not receivers: one receiver presenting three collections adds 3. Usage page
// and usage are not compared, unlike in OpenHidDevice.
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

// Holds its own reference to the receiver, so the write handle stays open even if the reader
// replaces the current one midway. The result counts packet bytes without the padding of the last
// report; a length of 0 writes nothing and returns 0.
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
            // The minimum trims the last step: a 150-byte packet in 64-byte reports moves sent to
            // 64, 128 and then 150, adding only 22 at the end.
            sent += std::min(static_cast<uint32_t>(length) - sent, reportLength);
            continue;
        }
        // Counted over the whole packet; a report that gets through does not reset it. The same
        // report is tried again, since sent has not moved.
        ++failures;
        if (failures >= kSendFailureLimit) {
            // Only a refused write drops the receiver, and only if this record is still the
            // current one: the reader may have stored a reopened one during the retries.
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

// Takes the record by value, so the handle being read cannot close under the wait. Reports with
// another id are logged and skipped, and the loop reads on.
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
        // Tested on each turn, because a reopened receiver may have a different report length from
        // the one passed in.
        if (device->inputReportLength > capacity) {
            WriteLog(KMB_LOG_ERROR, "RecvFrom() Report too long InputLength:%u", device->inputReportLength);
            return -1;
        }
        // Waiting for the receiver is waiting for the outside world: parked without a deadline.
        KMBPark(kParkReader, kParkedWithoutDeadline);
        const uint32_t bytes = device->seam->Read(readHandle, buffer, device->inputReportLength);
        KMBUnpark(kParkReader);
        if (bytes == 0) {
            // An empty read at shutdown is the cancel, not a lost receiver.
            if (!g_bIsRunning.load()) {
                break;
            }
            // Gives the receiver a moment before it is looked for again. The reader's slot is
            // already unparked, so the link does not count as idle during the attempt.
            KMBSleep(100);
            KMBHidDevicePtr reopened =
                OpenHidDevice(KMB_VENDOR_ID, GetCurrentPid(), KMB_USAGE_PAGE, KMB_USAGE);
            // When reopening fails this stores null, which is what sends ThreadRecvCommandFunc
            // into KMBWaitForReceiver after the -1.
            SetCommandHid(reopened);
            if (reopened) {
                device = std::move(reopened);
                continue;
            }
            WriteLog(KMB_LOG_ERROR,
                     "RecvFrom() Call GetOverlappedResult()--HID ReadCmdOverlapped Length = 0;");
            // Another call with this record now fails at once instead of reading a dead handle.
            device->readHandle.store(KMB_INVALID_HID_HANDLE);
            return -1;
        }
        if (buffer[0] == KMB_REPORT_ID) {
            *length = static_cast<int>(bytes);
            // Counted before the reader hands it on, so the link never looks idle with it in hand.
            KMBWorkQueued();
            // The caller now owes one KMBWorkDone for this report, or must queue it for a consumer
            // that will settle it.
            return 0;
        }
        WriteLog(KMB_LOG_DEBUG, "byReport_ID = %d", buffer[0]);
    }
    // Reached only when the library stops; *length is still 0 and no work was counted.
    return 0;
}

void ThreadSendCommandFunc(KMBQueueHandle* sendQueue)
{
    while (g_bIsRunning.load()) {
        if (sendQueue == nullptr || sendQueue->queue == nullptr) {
            WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() pSendQ = Null !");
            return;
        }
        void* items[kSendBatch];
        uint32_t count = 0;
        DeRingQTimeout(sendQueue->queue, items, kSendBatch, &count, kSendBatchWaitMs);
        // A wait that ends with nothing leaves count at 0, so the loop is skipped and the running
        // flag is tested again.
        for (uint32_t i = 0; i < count; ++i) {
            auto* node = static_cast<MemNode*>(items[i]);
            if (node == nullptr) {
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() pMemNode = Null !");
                KMBSleep(100);
                continue;
            }
            if (node->stop_tag == 1) {
                KMB_MEM_FREE(node);
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() pMemNode->stop_tag = 1!");
                // Whatever came after the stop node is not sent; its nodes go back all the same.
                for (uint32_t j = i + 1; j < count; ++j) {
                    if (items[j] != nullptr) {
                        KMB_MEM_FREE(static_cast<MemNode*>(items[j]));
                    }
                }
                break;
            }
            // A packet that could not be sent is logged and given up, not queued again; its node
            // and its work count are released like those of a sent one.
            if (hid_SendCommod(node->data, node->data_len) == -1) {
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() Call hid_SendCommod() Error,irstCode =%d!",
                         0);
            }
            int rc = KMB_MEM_FREE(node);
            // Comes after the free, so an idle link has no sent node outstanding, and before the
            // test of rc, so a failed free does not leave the count too high.
            KMBWorkDone();
            if (rc != 0) {
                WriteLog(KMB_LOG_ERROR, "ThreadSendCommandFunc() Call Mem_Free()  Error,irstCode = %d!", rc);
                return;
            }
        }
    }
}

void ThreadRecvCommandFunc(KMBQueueHandle* recvQueue)
{
    while (g_bIsRunning.load()) {
        // Parks before taking a node, so none is held while there is no receiver.
        if (!GetCommandHid()) {
            KMBWaitForReceiver();
            continue;
        }
        MemNode* node = nullptr;
        int rc = KMB_MEM_ALLOC(&node, kReadNodeSize);
        if (rc != 0) {
            WriteLog(KMB_LOG_ERROR, "ThreadRecvCommandFunc() Call  Mem_Alloc() Error,irstCode = %d!", rc);
            KMBSleepWhileRunning(100, kParkReader);
            continue;
        }
        // Nodes are reused: clearing the whole capacity keeps bytes of an earlier report from
        // showing behind a shorter one.
        std::memset(node->data, 0, static_cast<size_t>(node->capacity));
        int length = 0;
        // The receiver may vanish after the test above; RecvFrom then gets null and returns -1.
        if (RecvFrom(GetCommandHid(), node->data, static_cast<uint32_t>(node->capacity), &length) == -1) {
            KMB_MEM_FREE(node);
            if (!GetCommandHid()) {
                KMBWaitForReceiver();
            } else {
                // Still open but unreadable: the pause keeps the loop from spinning.
                KMBSleepWhileRunning(kFailedReadPauseMs, kParkReader);
            }
            continue;
        }
        if (length > 0 && node->data[0] == KMB_REPORT_ID && recvQueue != nullptr &&
            recvQueue->queue != nullptr) {
            // Must be set before queuing: once in the ring the node belongs to the parser, which
            // may read and free it at once.
            node->data_len = length;
            EnRingQWait(recvQueue->queue, node);
            // The parser may wait on a test's clock.
            KMBWakeClockWaiters();
        } else {
            // Settles the count RecvFrom took for a report that no consumer will see. With length
            // 0 nothing was counted, and a call here would push the count below zero.
            if (length > 0) {
                KMBWorkDone();
            }
            WriteLog(KMB_LOG_ERROR, "ThreadRecvCommandFunc CMD Recv NO KambryData");
            KMB_MEM_FREE(node);
        }
    }
}
