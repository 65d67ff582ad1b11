/*
 * Turns device commands into packets on the HID writer's queue and holds the device-state values
 * shared between threads. A command function first checks that a receiver is open, then builds its
 * packet and passes it to QueueCommandPacket, which copies it into a pool node and enqueues it
 * through a gate. The gate lets packets through only between OpenCommandQueue and
 * CloseCommandQueue. The state values are separate atomics without a common lock, so reading
 * several of them may mix older and newer values.
 */
#include "macos/device/KMBOperationsManager.h"

#include <atomic>
#include <cstring>

#include "core/KMBClock.h"
#include "core/KMBLog.h"
#include "core/KMBMemPool.h"
#include "core/KMBQueueGate.h"
#include "core/KMBRingQueue.h"
#include "macos/device/KMBHidThreadManager.h"

namespace {

constexpr size_t kCommandNodeSize = 2048;

std::atomic<int> g_connectFlag{0};
std::atomic<int> g_batteryVolts{0};
std::atomic<int> g_keyPageUp{0};
std::atomic<int> g_keyPageDown{0};
std::atomic<int> g_keyDo{0};
std::atomic<int> g_keyFun{0};
std::atomic<int> g_keyStatus{0};
std::atomic<int> g_modeByte{0};
std::atomic<int> g_mouseModel{0};
std::atomic<int> g_mouseMute{0};

// Senders reach the queue through this gate rather than a bare pointer, so that closing can wait
// for puts still in progress.
KMBQueueGate g_commandGate;

}  // namespace

void OpenCommandQueue(RingQ* queue) { g_commandGate.Open(queue); }

bool CloseCommandQueue(RingQ* queue) { return g_commandGate.Close(queue); }

// The bytes are copied into the node, so the report may be a temporary, as it is in the command
// functions below.
int QueueCommandPacket(const DeviceCommandReport& packet)
{
    // Any thread may send while the library stops: the stop waits for this put, or it is refused.
    KMBQueueGate::Use use(g_commandGate);
    // The gate stays in use until the function returns, which keeps the queue in place through the
    // enqueue at the end.
    RingQ* queue = use.queue();
    if (queue == nullptr) return -1;
    MemNode* node = nullptr;
    int rc = KMB_MEM_ALLOC(&node, kCommandNodeSize);
    if (rc != 0) return rc;
    // Cleared over the node's own capacity, not just the requested size, so that all bytes after
    // the packet are zero.
    std::memset(node->data, 0, static_cast<size_t>(node->capacity));
    std::memcpy(node->data, packet.bytes.data(), packet.length);
    node->data_len = static_cast<int32_t>(packet.length);
    // The node is handed to the queue here and must not be touched afterwards.
    EnRingQWait(queue, node);
    return 0;
}

// Sends the model and mute values as they are stored at this moment, so a caller that wants new
// ones sent must set them first.
int MouseModelSendCmdFunc()
{
    if (!IsHidDeviceOpen()) {
        WriteLog(KMB_LOG_ERROR, "MouseModelSendCmdFunc() Call g_commandhid = NULL !");
        return 0;
    }
    return QueueCommandPacket(KMBBuildMouseMode(KMBPacketForm::Mac, GetMouseModel(), GetMouseMute())) == 0
               ? 1
               : 0;
}

int SendMotorCmdFunc(uint16_t timeUnits, int strength)
{
    if (!IsHidDeviceOpen()) {
        WriteLog(KMB_LOG_ERROR, "SendMotorCmdFunc() Call g_commandhid = NULL !");
        return 0;
    }
    // The result is dropped, so a caller cannot tell a queued packet from a refused one.
    QueueCommandPacket(KMBBuildMotor(KMBPacketForm::Mac, timeUnits, strength));
    return 0;
}

int Sendgyro_spacingCmdFunc(int dpi, int rate)
{
    if (!IsHidDeviceOpen()) return 0;
    // The queue's convention is turned round: its 0 becomes 1, while -1 or an allocation code
    // becomes 0.
    return QueueCommandPacket(KMBBuildSensitivity(KMBPacketForm::Mac, dpi, rate)) == 0 ? 1 : 0;
}

int StandByTimeSettingCmdFunc(uint16_t linkedUnits, uint16_t unlinkedUnits)
{
    if (!IsHidDeviceOpen()) return 0;
    int rc = QueueCommandPacket(KMBBuildStandbyTime(KMBPacketForm::Mac, linkedUnits, unlinkedUnits));
    if (rc != 0) {
        WriteLog(KMB_LOG_ERROR, "StandByTimeSettingCmdFunc,irstCode = %d!", rc);
        return 0;
    }
    return 1;
}

// A 1 means only that the request was queued, not that the receiver has answered.
int VersionCmdFunc()
{
    if (!IsHidDeviceOpen()) return 0;
    return QueueCommandPacket(KMBBuildVersionRequest(KMBPacketForm::Mac)) == 0 ? 1 : 0;
}

// Wall time may jump when the system clock is set, so the difference of two values is not a
// dependable duration.
int64_t GetTickMs() { return KMBWallMs(); }

void SleepMs(uint32_t ms) { KMBSleepMs(ms); }

int GetConnectFlag() { return g_connectFlag.load(); }
void SetConnectFlag(int value) { g_connectFlag.store(value); }
int GetBatteryVolts() { return g_batteryVolts.load(); }
void SetBatteryVolts(int value) { g_batteryVolts.store(value); }
int GetKeyPageUp() { return g_keyPageUp.load(); }
void SetKeyPageUp(int value) { g_keyPageUp.store(value); }
int GetKeyPageDown() { return g_keyPageDown.load(); }
void SetKeyPageDown(int value) { g_keyPageDown.store(value); }
int GetKeyDo() { return g_keyDo.load(); }
void SetKeyDo(int value) { g_keyDo.store(value); }
int GetKeyFun() { return g_keyFun.load(); }
void SetKeyFun(int value) { g_keyFun.store(value); }
int GetKeyStatus() { return g_keyStatus.load(); }
void SetKeyStatus(int value) { g_keyStatus.store(value); }
int GetModeByte() { return g_modeByte.load(); }
void SetModeByte(int value) { g_modeByte.store(value); }
int GetMouseModel() { return g_mouseModel.load(); }
void SetMouseModel(int value) { g_mouseModel.store(value); }
int GetMouseMute() { return g_mouseMute.load(); }
void SetMouseMute(int value) { g_mouseMute.store(value); }

void ResetDeviceState()
{
    // A new state value must be added to this list, or it would survive a restart of the library.
    // The values are cleared one after another, so a concurrent reader can see some of them
    // already zero and others not.
    for (std::atomic<int>* value : {&g_connectFlag, &g_batteryVolts, &g_keyPageUp, &g_keyPageDown, &g_keyDo,
                                    &g_keyFun, &g_keyStatus, &g_modeByte, &g_mouseModel, &g_mouseMute}) {
        value->store(0);
    }
}
