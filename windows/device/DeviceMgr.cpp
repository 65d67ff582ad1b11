#include "windows/device/DeviceMgr.h"

#include "core/KMBProtocol.h"
#include "windows/device/DeviceConnectThread.h"
#include "windows/device/KMBCommandSender.h"
#include "windows/device/KMBDeviceNotifier.h"
#include "windows/device/KMBDeviceSettings.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/KMBLog.h"

DeviceMgr::DeviceMgr() = default;

DeviceMgr::~DeviceMgr()
{
    if (m_thread) {
        StopThread(1000);
    }
}

int DeviceMgr::GetState()
{
    ReadLockGuard guard(m_lock);
    return m_state;
}

void DeviceMgr::SetState(int state)
{
    WriteLockGuard guard(m_lock);
    m_state = state;
}

uint8_t DeviceMgr::GetCharging()
{
    ReadLockGuard guard(m_lock);
    return m_charging;
}

void DeviceMgr::SetCharging(uint8_t charging)
{
    // Written by the parser, read by the main page: under the lock like every other field.
    WriteLockGuard guard(m_lock);
    m_charging = charging;
}

int DeviceMgr::GetMouseMode()
{
    ReadLockGuard guard(m_lock);
    return m_mouseMode;
}

void DeviceMgr::SetMouseMode(int mode)
{
    {
        WriteLockGuard guard(m_lock);
        m_mouseMode = mode;
    }
    KMBSignalModeChange();
}

int DeviceMgr::GetDevType()
{
    ReadLockGuard guard(m_lock);
    return m_devType;
}

void DeviceMgr::SetDevType(int devType)
{
    WriteLockGuard guard(m_lock);
    m_devType = devType;
}

uint8_t DeviceMgr::GetHeartBan()
{
    ReadLockGuard guard(m_lock);
    return m_heartBan;
}

void DeviceMgr::SetHeartBan(uint8_t heartBan)
{
    {
        WriteLockGuard guard(m_lock);
        m_heartBan = heartBan;
    }
    KMBSignalModeChange();
}

void DeviceMgr::StartThread()
{
    if (!m_thread) {
        m_thread = std::make_unique<DeviceConnectThread>(this);
    }
    m_thread->Start();
}

bool DeviceMgr::StopThread(uint32_t boundMs)
{
    if (!m_thread || !m_thread->IsRunning()) {
        return true;
    }
    CmdInfo* exitCmd = m_cmdPool.newObj(0);
    if (exitCmd == nullptr) {
        return false;
    }
    exitCmd->exit_tag = 1;
    // A full queue means the thread is stuck: waiting for room would stop shutdown with it.
    if (m_cmdPool.offerObj(exitCmd) != 0) {
        return false;
    }
    // Ended by the record; not ended in time: let go and counted as not stopped.
    return m_thread->WaitEnd(boundMs);
}

void DeviceMgr::PushCmd(int cmdId, int devType)
{
    WriteLog(KMB_LOG_INFO, "DeviceMgr::PushCmd() CmdID:%d DevType:%d begin", cmdId, devType);
    CmdInfo* cmd = m_cmdPool.newObj(0);
    if (cmd == nullptr) {
        return;
    }
    cmd->cmdId = cmdId;
    cmd->devType = devType;
    KMBWorkQueued();
    m_cmdPool.putObj(cmd);
    WriteLog(KMB_LOG_INFO, "DeviceMgr::PushCmd() CmdID:%d DevType:%d end", cmdId, devType);
}

bool DeviceMgr::Run()
{
    CmdInfo* cmd = m_cmdPool.takeObj();
    if (cmd == nullptr) {
        WriteLog(KMB_LOG_ERROR, "DeviceMgr::Run return by: (cmdInfo == NULL)");
        return true;
    }
    if (cmd->exit_tag == 1) {
        m_cmdPool.recycleObj(cmd);
        WriteLog(KMB_LOG_ERROR, "DeviceMgr::Run return by: (1 == cmdInfo.exit_tag).");
        return false;
    }
    const int cmdId = cmd->cmdId;
    const int devType = cmd->devType;
    WriteLog(KMB_LOG_INFO, "DeviceMgr::Run, cmdId=%d devtype:%d begin", cmdId, devType);
    switch (cmdId) {
        case CMD_CONNECT_DEVICE:
            // Kind before state: a parser that sees the new state also sees the new kind.
            SetDevType(devType);
            SetState(KMB_STATE_CONNECTED);
            break;
        case CMD_CONNECT_TIMEOUT:
            ConnectTimeOut(devType);
            break;
        case CMD_SYNCH_DEVICE_PARAM:
            SynchDeviceParamters(devType);
            break;
        default:
            break;
    }
    WriteLog(KMB_LOG_INFO, "DeviceMgr::Run, cmdId=%d devtype:%d end", cmdId, devType);
    m_cmdPool.recycleObj(cmd);
    KMBWorkDone();
    return true;
}

void DeviceMgr::ConnectTimeOut(int devType)
{
    if (GetState() != KMB_STATE_CONNECTED) {
        return;
    }
    WriteLog(KMB_LOG_INFO, "ConnectTimeOut() DevType:%d begin", devType);
    SetMouseMode(0);
    SetState(KMB_STATE_DISCONNECTED);
    // The shown function stays until the next key release or stop command.
    WriteLog(KMB_LOG_INFO, "ConnectTimeOut() DevType:%d StopFunction()", devType);
    WriteLog(KMB_LOG_INFO, "ConnectTimeOut() DevType:%d End", devType);
}

void DeviceMgr::SynchDeviceParamters(int devType)
{
    if (devType != KMB_PRESENTER && devType != KMB_WIRLESS_MOUSE) {
        WriteLog(KMB_LOG_ERROR, "ConnectToDevice() Error DevType:%d", devType);
        return;
    }
    if (IKMBDeviceNotifier* notifier = KMBGetDeviceNotifier()) {
        notifier->PostDeviceConnected();
    }
    const int speed = KMBGetDeviceSettings()->GetMouseDPI();
    WriteLog(KMB_LOG_INFO, "SynchDeviceParamters() DevType:%d speed:%d", devType, speed);
    if (devType == KMB_WIRLESS_MOUSE) {
        KMBSensitivity sensitivity = KMBMouseSensitivity(speed);
        WriteLog(KMB_LOG_INFO, "SynchDeviceParamters() mouse speed:%d", sensitivity.dpi);
        SendSensitivityCmdFunc(sensitivity.dpi, sensitivity.rate);
        return;
    }
    SendTimeOutCmdFunc(KMB_LINKED_SLEEP_MS, KMB_UNLINKED_SLEEP_MS);
    KMBSensitivity sensitivity = KMBPresenterSensitivity(speed);
    SendSensitivityCmdFunc(sensitivity.dpi, sensitivity.rate);
    WriteLog(KMB_LOG_INFO, "SynchDeviceParamters() presenter speed:%d", sensitivity.dpi);
}
