/*
 * Runs the loops that keep the receiver link alive and carry its reports to the key state machine.
 * The receive loop takes nodes in batches and passes each report to the parser, which fills
 * records on the move queue; the dispatcher hands their key and motion to the presenter service
 * and returns them to the pool. The loops watch the shared running flag, but the dispatcher can be
 * blocked in take, so shutdown also sends it an exit record. The move queue is drained only after
 * the dispatcher has ended.
 */
#include "windows/device/KMBOperationsManager.h"

#include <algorithm>

#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "core/KMBProtocol.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBDeviceFinder.h"
#include "windows/device/KMBLog.h"
#include "windows/device/KMBReportParser.h"
#include "windows/device/ServiceManager.h"

namespace {

constexpr uint32_t kRecvBatch = 256;
constexpr uint32_t kRecvBatchWaitMs = 1000;
constexpr uint64_t kHeartBeatMs = 1000;
constexpr uint32_t kHeartBeatBlockedMs = 100;
constexpr uint32_t kFinderPeriodMs = 1000;

DeviceMgr* Devices() { return ServiceManager::GetInstance()->GetDeviceMgr(); }

// Up to max nodes, waiting at most ms: on the real clock the queue's own wait; under a test's clock a
// wait on that clock, which the reader wakes after each put.
uint32_t TakeNodes(RingQ* queue, void** items, uint32_t max, uint32_t ms, KMBParkedThread slot)
{
    uint32_t count = 0;
    const bool realClock = KMBClockIsReal();
    const uint64_t deadline = KMBNowMs() + ms;
    KMBPark(slot, deadline);
    if (realClock) {
        DeRingQTimeout(queue, items, max, &count, ms);
    } else {
        // The deadline is tested as well: a test may move time on before the clock takes this sleeper.
        KMBSleepMsUnless(ms, [queue, deadline] {
            return GetRingQCount(queue) > 0 || !g_bIsRunning.load() || KMBNowMs() >= deadline;
        });
        // Cleared before the dequeue, so the slot no longer shows a waiting thread while nodes are
        // being taken. The call after the branch is the one that serves the real clock.
        KMBUnpark(slot);
        DeRingQ(queue, items, max, &count);
    }
    KMBUnpark(slot);
    return count;
}

}  // namespace

BlockingQueue<MoveRecord>& KMBMoveQueue()
{
    // Built on the first call, and the language makes that first call thread-safe, so the parser
    // and the dispatcher get the same queue whichever comes first.
    static BlockingQueue<MoveRecord> queue(kMoveQueueCapacity);
    return queue;
}

MovePool& KMBMovePool()
{
    static MovePool pool;
    return pool;
}

void ThreadSendCmdFunc(KMBQueueHandle* sendQueue)
{
    DeviceMgr* devMgr = Devices();
    // Differs from any real mode sent so far, so the first pass counts as a mode change and does
    // not wait for the beat to fall due.
    int lastMouseMode = -1;
    while (g_bIsRunning.load()) {
        const uint64_t now = KMBNowMs();
        const uint64_t last = KMBLastHeartBeatMs();
        // Unsigned subtraction would wrap if another thread stamped a beat after now was read.
        // With now 5000 and last 5010 the result is 0, not a huge number that would force a beat.
        const uint64_t since = now > last ? now - last : 0;
        if (devMgr->GetMouseMode() == lastMouseMode && since < kHeartBeatMs) {
            // Nothing to send before the beat is due, unless the mode changes first.
            const uint64_t due = now + (kHeartBeatMs - since);
            KMBPark(kParkHeartBeat, due);
            KMBModeChangeSignal().WaitUntilMs(due);
            KMBUnpark(kParkHeartBeat);
            continue;
        }
        if (!GetCommandHid()) {
            KMBHeartBeatWaitForReceiver();
            continue;
        }
        // With several receivers, no queue or no free node, control falls through to the 100 ms
        // sleep below. Without it the loop would spin, because the beat stays due.
        if (!g_bIsMultiDevice.load() && sendQueue != nullptr && sendQueue->queue != nullptr) {
            const int mode = devMgr->GetMouseMode();
            // The periodic beat repeats the heart-ban flag the function manager last sent.
            const int heartBan = devMgr->GetHeartBan();
            MemNode* node = nullptr;
            const int rc = KMB_MEM_ALLOC(&node, kCommandNodeSize);
            if (rc != 0) {
                WriteLog(KMB_LOG_ERROR, "ThreadSendCmdFunc() Call Mem_Alloc() Error,irstCode = %d!", rc);
            } else {
                const DeviceCommandReport packet = KMBBuildMouseMode(KMBPacketForm::Windows, mode, heartBan);
                // Clears the full capacity, so the bytes behind the packet are zero and not left
                // over from the node's previous use.
                std::fill_n(node->data, static_cast<size_t>(node->capacity), uint8_t{0});
                std::copy_n(packet.bytes.data(), packet.length, node->data);
                node->data_len = static_cast<int32_t>(packet.length);
                // Counted before the node becomes visible to its consumer, so the work cannot be
                // finished before it was counted.
                KMBWorkQueued();
                EnRingQWait(sendQueue->queue, node);
                KMBStampHeartBeat();
                WriteLog(KMB_LOG_DEBUG,
                         "ThreadSendCmdFunc() Mode1 = %d Model2 = %d ! nLastMouseMode:%d dev:%d", mode,
                         heartBan, lastMouseMode, devMgr->GetDevType());
                // Updated only after a packet was queued. A failed attempt leaves the mode change
                // pending, and the next pass tries again.
                lastMouseMode = mode;
                continue;
            }
        }
        KMBSleepWhileRunning(kHeartBeatBlockedMs, kParkHeartBeat);
    }
}

void ThreadFindDevice()
{
    KMBDeviceFinder finder;
    // The sleep comes first, so the first pass runs one period after the thread starts, and a
    // false result ends the thread.
    while (KMBSleepWhileRunning(kFinderPeriodMs, kParkFinder)) {
        finder.Pass();
    }
}

void ThreadRecvCmdFunc(KMBQueueHandle* recvQueue)
{
    KMBReportParser parser(&KMBMoveQueue(), &KMBMovePool());
    DeviceMgr* devMgr = Devices();
    while (g_bIsRunning.load()) {
        if (recvQueue == nullptr || recvQueue->queue == nullptr) {
            break;
        }
        void* items[kRecvBatch];
        const uint32_t count = TakeNodes(recvQueue->queue, items, kRecvBatch, kRecvBatchWaitMs, kParkParser);
        for (uint32_t i = 0; i < count; ++i) {
            auto* node = static_cast<MemNode*>(items[i]);
            if (node == nullptr) {
                parser.Stamp();
                WriteLog(KMB_LOG_ERROR, "ThreadRecvCmdFunc() Recv  NULL == pMemNodeT");
                continue;
            }
            if (node->stop_tag == 1) {
                // The shutdown's stop node carries no report.
                KMB_MEM_FREE(node);
                continue;
            }
            // The span points into the node, which is freed right after the call. The parser must
            // copy what it wants to keep, as it does into the move record.
            parser.HandleReport(devMgr,
                                std::span<const uint8_t>(node->data, static_cast<size_t>(node->data_len)));
            KMB_MEM_FREE(node);
            KMBWorkDone();
        }
        // Runs after empty batches too; that is how a silent link is noticed, since no report
        // arrives to trigger the test.
        parser.CheckLinkTimeOut(devMgr);
    }
    WriteLog(KMB_LOG_INFO, "ThreadRecvCmdFunc() Exit!");
}

// Takes over the record: with a non-null one, both the exit path and the normal path give it back
// to the pool. A null record is logged and does not stop the loop.
bool DispatchMoveRecord(MoveRecord* record)
{
    MovePool& pool = KMBMovePool();
    if (record == nullptr) {
        WriteLog(KMB_LOG_ERROR, "ThreadMoveThread() continue by: (p_MemNode == NULL)");
        return true;
    }
    if (record->exit_tag == 1) {
        // Pool records are reused and the parser does not write this field, so a tag left at 1
        // would make a later ordinary report end the dispatcher.
        record->exit_tag = 0;
        pool.giveBack(record);
        WriteLog(KMB_LOG_ERROR, "ThreadMoveThread() break, because: (1 == p_MemNode->exit_tag).");
        return false;
    }
    DeviceMgr* devMgr = Devices();
    // The state is read again here because the link may have dropped while the record waited; its
    // input is then discarded.
    if (devMgr->GetState() == KMB_STATE_CONNECTED) {
        const uint8_t* bytes = record->buffer;
        const int key = bytes[KMB_INPUT_KEY_EVENT];
        // Motion bytes are signed: 0xFF becomes -1 and 0x80 becomes -128, where a plain widening
        // would give 255 and 128.
        const int dx = static_cast<int8_t>(bytes[KMB_INPUT_POINT_X]);
        const int dy = static_cast<int8_t>(bytes[KMB_INPUT_POINT_Y]);
        IPresenterService* service = ServiceManager::GetInstance()->GetPresenterService();
        const int devType = devMgr->GetDevType();
        if (service != nullptr && devType == KMB_PRESENTER) {
            service->DealWithPresenterKeyValue(key, dx, dy);
        } else if (service != nullptr && devType == KMB_WIRLESS_MOUSE) {
            service->DealWithMouseKeyValue(key, bytes[KMB_INPUT_OTHER_KEY_EVENT], dx, dy);
        }
    }
    pool.giveBack(record);
    // Balances the KMBWorkQueued call made by the parser. Exit records are not counted when
    // queued, so their path skips this.
    KMBWorkDone();
    return true;
}

void ThreadMoveThread()
{
    BlockingQueue<MoveRecord>& queue = KMBMoveQueue();
    while (g_bIsRunning.load()) {
        if (!DispatchMoveRecord(queue.take())) {
            break;
        }
    }
}

void KMBWakeMoveDispatcher()
{
    MoveRecord* exitRecord = KMBMovePool().takeObj(kMoveRecordSize);
    if (exitRecord == nullptr) {
        return;
    }
    exitRecord->exit_tag = 1;
    // A non-zero result means the queue did not take the record, so it still belongs to this
    // function and goes back to the pool.
    if (KMBMoveQueue().offer(exitRecord, 1000) != 0) {
        KMBMovePool().giveBack(exitRecord);
    }
}

void KMBDrainMoveQueue()
{
    while (MoveRecord* record = KMBMoveQueue().poll(0)) {
        // An exit record the dispatcher never took can be among the leftovers, so the tag is
        // cleared before reuse.
        record->exit_tag = 0;
        KMBMovePool().giveBack(record);
    }
}
