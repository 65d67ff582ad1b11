#include "windows/device/KMBCommandSender.h"

#include <atomic>
#include <cstring>

#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "core/KMBProtocol.h"
#include "windows/device/KMBDeviceSettings.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/KMBLog.h"

namespace {

std::atomic<uint64_t> g_lastHeartMs{0};

constexpr int kQueueFull = -2;

// Puts a packet on data queue 0: 0, the Mem_Alloc code, -1 while the library is not running, or
// kQueueFull when wait is off and the queue has no room.
int QueueCommand(const DeviceCommandReport& packet, bool wait = true)
{
    KMBLibraryUse use;
    RingQ* queue = GetDataQueue(kQueueHidOut);
    if (!use.Active() || queue == nullptr) {
        return -1;
    }
    MemNode* node = nullptr;
    int rc = KMB_MEM_ALLOC(&node, kCommandNodeSize);
    if (rc != 0) {
        return rc;
    }
    std::memset(node->data, 0, static_cast<size_t>(node->capacity));
    std::memcpy(node->data, packet.bytes.data(), packet.length);
    node->data_len = static_cast<int32_t>(packet.length);
    KMBWorkQueued();
    if (wait) {
        EnRingQWait(queue, node);
        return 0;
    }
    if (EnRingQ(queue, node) != 0) {
        KMBWorkDone();
        KMB_MEM_FREE(node);
        return kQueueFull;
    }
    return 0;
}

}  // namespace

uint64_t KMBLastHeartBeatMs() { return g_lastHeartMs.load(); }

void KMBStampHeartBeat() { g_lastHeartMs.store(KMBNowMs()); }

void SendHeartCommand(int mode1, int model2)
{
    KMBStampHeartBeat();
    int rc = QueueCommand(KMBBuildMouseMode(KMBPacketForm::Windows, mode1, model2));
    if (rc > 0) {
        WriteLog(KMB_LOG_ERROR, "SendHeartCommand() Call Mem_Alloc() Error,irstCode = %d!", rc);
        KMBSleepMs(100);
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

int OfferSensitivityCmdFunc(int dpi, int rate)
{
    if (!GetCommandHid()) {
        WriteLog(KMB_LOG_INFO, "OfferSensitivityCmdFunc() Call g_commandhid = NULL !");
        return 0;
    }
    const int rc = QueueCommand(KMBBuildSensitivity(KMBPacketForm::Windows, dpi, rate), false);
    if (rc == kQueueFull) {
        // The writer is stuck on the receiver; the stored speed goes out with the next synchronisation.
        WriteLog(KMB_LOG_ERROR, "OfferSensitivityCmdFunc() queue full, DPI:%d Rate:%d dropped", dpi, rate);
    } else if (rc > 0) {
        WriteLog(KMB_LOG_ERROR, "OfferSensitivityCmdFunc() Call Mem_Alloc() Error,irstCode = %d!", rc);
    }
    return rc == 0 ? 1 : 0;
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
