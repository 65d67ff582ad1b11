#include "windows/device/KMBOperationsManager.h"

#include <cstring>

#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "core/KMBProtocol.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBDeviceFinder.h"
#include "windows/device/KMBDeviceSettings.h"
#include "windows/device/KMBLog.h"
#include "windows/device/KMBReportParser.h"
#include "windows/device/ServiceManager.h"

namespace {

constexpr uint32_t kBatch = 256;
constexpr uint32_t kBatchWaitMs = 1000;
constexpr uint64_t kHeartBeatMs = 1000;
constexpr uint32_t kFinderPeriodMs = 1000;

// When HID_CMD_MOUSE_MODE was queued last, by the heart-beat thread or SendHeartCommand.
std::atomic<uint64_t> g_lastHeartMs{0};

uint64_t SinceLastHeart()
{
    const uint64_t now = KMBNowMs();
    const uint64_t last = g_lastHeartMs.load();
    return now > last ? now - last : 0;
}

// Puts a packet on the given queue in a command node: 0 or the Mem_Alloc code.
int PutPacket(RingQ* queue, const DeviceCommandReport& packet)
{
    MemNode* node = nullptr;
    int rc = KMB_MEM_ALLOC(&node, kCommandNodeSize);
    if (rc != 0) {
        return rc;
    }
    std::memset(node->data, 0, static_cast<size_t>(node->capacity));
    std::memcpy(node->data, packet.bytes.data(), packet.length);
    node->data_len = static_cast<int32_t>(packet.length);
    EnRingQWait(queue, node);
    return 0;
}

// Puts a packet on data queue 0: 0, the Mem_Alloc code, or -1 while the library is not running.
int QueueCommand(const DeviceCommandReport& packet)
{
    KMBLibraryUse use;
    RingQ* queue = GetDataQueue(kQueueHidOut);
    if (!use.Active() || queue == nullptr) {
        return -1;
    }
    return PutPacket(queue, packet);
}

}  // namespace

BlockingQueue<MoveRecord>& KMBMoveQueue()
{
    static BlockingQueue<MoveRecord> queue(kMoveQueueCapacity);
    return queue;
}

MovePool& KMBMovePool()
{
    static MovePool pool;
    return pool;
}

void SendHeartCommand(int mode1, int model2)
{
    g_lastHeartMs.store(KMBNowMs());
    int rc = QueueCommand(KMBBuildMouseMode(KMBPacketForm::Windows, mode1, model2));
    if (rc > 0) {
        WriteLog(KMB_LOG_ERROR, "SendHeartCommand() Call Mem_Alloc() Error,irstCode = %d!", rc);
        KMBSleep(100);
        return;
    }
    if (rc == 0) {
        WriteLog(KMB_LOG_INFO, "SendHeartCommand() Mode1 = %d Model2 = %d !", mode1, model2);
    }
}

int SendMotorCmdFunc(int timeMs, int strength)
{
    if (!GetCommandHid()) {
        WriteLog(KMB_LOG_ERROR, "SendMotorCmdFunc() Call g_commandhid = NULL !");
        return 0;
    }
    const int duty = KMBVibrationDuty(strength, KMBGetDeviceSettings()->GetDeviceVariant());
    const uint16_t units = KMBTenMsUnits(timeMs > 0 ? static_cast<uint32_t>(timeMs) : 0);
    int rc = QueueCommand(KMBBuildMotor(KMBPacketForm::Windows, units, duty));
    if (rc > 0) {
        WriteLog(KMB_LOG_ERROR, "SendMotorCmdFunc() Call Mem_Alloc() Error,irstCode = %d!", rc);
    }
    return rc == 0 ? 1 : 0;
}

int SendSensitivityCmdFunc(int dpi, int rate)
{
    WriteLog(KMB_LOG_INFO, "---SendSensitivityCmdFunc() nDPI:%d nRate:%d", dpi, rate);
    if (!GetCommandHid()) {
        WriteLog(KMB_LOG_INFO, "SendSensitivityCmdFunc() Call g_commandhid = NULL !");
        return 0;
    }
    int rc = QueueCommand(KMBBuildSensitivity(KMBPacketForm::Windows, dpi, rate));
    if (rc > 0) {
        WriteLog(KMB_LOG_ERROR, "SendSensitivityCmdFunc() Call Mem_Alloc() Error,irstCode = %d!", rc);
    }
    if (rc != 0) {
        return 0;
    }
    WriteLog(KMB_LOG_INFO, "SendSensitivityCmdFunc() DPI:%d, Rate:%d", dpi, rate);
    return 1;
}

bool SendTimeOutCmdFunc(uint32_t connectTimeOutMs, uint32_t unConnectTimeOutMs)
{
    WriteLog(KMB_LOG_INFO, "---SendTimeOutCmdFunc() ConnectTimeOut:%d UnConnectTimeOut:%d",
             static_cast<int>(connectTimeOutMs), static_cast<int>(unConnectTimeOutMs));
    bool queued = false;
    if (GetCommandHid()) {
        int rc = QueueCommand(KMBBuildStandbyTime(KMBPacketForm::Windows, KMBTenMsUnits(connectTimeOutMs),
                                                  KMBTenMsUnits(unConnectTimeOutMs)));
        if (rc > 0) {
            WriteLog(KMB_LOG_ERROR, "SendTimeOutCmdFunc() Call Mem_Alloc() Error,irstCode = %d!", rc);
            return false;
        }
        queued = rc == 0;
    } else {
        WriteLog(KMB_LOG_INFO, "SendTimeOutCmdFunc() Call g_commandhid = NULL !");
    }
    WriteLog(KMB_LOG_INFO, "SendTimeOutCmdFunc() 设置休眠时间 ConnectTimeOut:%d  UnConnectTimeOut:%d",
             static_cast<int>(connectTimeOutMs), static_cast<int>(unConnectTimeOutMs));
    return queued;
}

void ThreadSendCmdFunc(KMBQueueHandle* sendQueue)
{
    int lastMouseMode = -1;
    while (g_bIsRunning.load()) {
        DeviceMgr* devMgr = GetLibraryDeviceMgr();
        if (devMgr == nullptr ||
            (devMgr->GetMouseMode() == lastMouseMode && SinceLastHeart() < kHeartBeatMs)) {
            KMBSleepWhileRunning(5);
            continue;
        }
        if (GetCommandHid() && !g_bIsMultiDevice.load() && sendQueue != nullptr &&
            sendQueue->queue != nullptr) {
            const int mode = devMgr->GetMouseMode();
            // The periodic beat repeats the heart-ban flag the function manager last sent.
            const int heartBan = devMgr->GetHeartBan();
            const int rc =
                PutPacket(sendQueue->queue, KMBBuildMouseMode(KMBPacketForm::Windows, mode, heartBan));
            if (rc != 0) {
                WriteLog(KMB_LOG_ERROR, "ThreadSendCmdFunc() Call Mem_Alloc() Error,irstCode = %d!", rc);
            } else {
                g_lastHeartMs.store(KMBNowMs());
                WriteLog(KMB_LOG_DEBUG,
                         "ThreadSendCmdFunc() Mode1 = %d Model2 = %d ! nLastMouseMode:%d dev:%d", mode,
                         heartBan, lastMouseMode, devMgr->GetDevType());
                lastMouseMode = mode;
                continue;
            }
        }
        KMBSleepWhileRunning(100);
    }
}

void ThreadFindDevice()
{
    KMBDeviceFinder finder;
    while (g_bIsRunning.load()) {
        KMBSleepWhileRunning(kFinderPeriodMs);
        if (!g_bIsRunning.load()) {
            break;
        }
        finder.Pass();
    }
}

void ThreadRecvCmdFunc(KMBQueueHandle* recvQueue)
{
    KMBReportParser parser(&KMBMoveQueue(), &KMBMovePool());
    while (g_bIsRunning.load()) {
        if (recvQueue == nullptr || recvQueue->queue == nullptr) {
            break;
        }
        void* items[kBatch];
        uint32_t count = 0;
        DeRingQTimeout(recvQueue->queue, items, kBatch, &count, kBatchWaitMs);
        DeviceMgr* devMgr = GetLibraryDeviceMgr();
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
            parser.HandleReport(devMgr,
                                std::span<const uint8_t>(node->data, static_cast<size_t>(node->data_len)));
            KMB_MEM_FREE(node);
        }
        parser.CheckLinkTimeOut(devMgr);
    }
    WriteLog(KMB_LOG_INFO, "ThreadRecvCmdFunc() Exit!");
}

bool DispatchMoveRecord(MoveRecord* record)
{
    MovePool& pool = KMBMovePool();
    if (record == nullptr) {
        WriteLog(KMB_LOG_ERROR, "ThreadMoveThread() continue by: (p_MemNode == NULL)");
        return true;
    }
    if (record->exit_tag == 1) {
        record->exit_tag = 0;
        pool.giveBack(record);
        WriteLog(KMB_LOG_ERROR, "ThreadMoveThread() break, because: (1 == p_MemNode->exit_tag).");
        return false;
    }
    DeviceMgr* devMgr = GetLibraryDeviceMgr();
    if (devMgr == nullptr) {
        pool.giveBack(record);
        WriteLog(KMB_LOG_ERROR, "ThreadMoveThread() continue by: (pDevMgr == NULL)");
        return true;
    }
    if (devMgr->GetState() == KMB_STATE_CONNECTED) {
        const uint8_t* bytes = record->buffer;
        const int key = bytes[KMB_INPUT_KEY_EVENT];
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
    if (KMBMoveQueue().offer(exitRecord, 1000) != 0) {
        KMBMovePool().giveBack(exitRecord);
    }
}

void KMBDrainMoveQueue()
{
    while (MoveRecord* record = KMBMoveQueue().poll(0)) {
        record->exit_tag = 0;
        KMBMovePool().giveBack(record);
    }
}
