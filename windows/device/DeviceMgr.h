// What the program knows of the connected remote, and the thread that applies connection events
// from the report parser and synchronises the remote's parameters.
#pragma once

#include <cstdint>
#include <memory>

#include "core/CmdInfo.h"
#include "core/ObjectManager.h"
#include "core/RWLock.h"

class DeviceConnectThread;

// Command ids of the device manager's queue (devType carries the device kind).
constexpr int CMD_CONNECT_DEVICE = 10000;
constexpr int CMD_CONNECT_TIMEOUT = 10001;
constexpr int CMD_SYNCH_DEVICE_PARAM = 10006;

// Connection states.
constexpr int KMB_STATE_DISCONNECTED = 0;
constexpr int KMB_STATE_CONNECTED = 2;

class DeviceMgr {
public:
    DeviceMgr();
    ~DeviceMgr();
    DeviceMgr(const DeviceMgr&) = delete;
    DeviceMgr& operator=(const DeviceMgr&) = delete;

    int GetState();
    void SetState(int state);
    uint8_t GetCharging();
    void SetCharging(uint8_t charging);
    int GetMouseMode();
    void SetMouseMode(int mode);
    int GetDevType();
    void SetDevType(int devType);
    uint8_t GetHeartBan();
    void SetHeartBan(uint8_t heartBan);

    void StartThread();
    // Ends the command thread with an exit record. False when it did not end within boundMs (it is then
    // left running).
    bool StopThread(uint32_t boundMs);

    void PushCmd(int cmdId, int devType);
    // Takes and executes one command; false ends the thread.
    bool Run();

    void ConnectTimeOut(int devType);
    void SynchDeviceParamters(int devType);

private:
    RWLock m_lock;
    int m_state = 0;
    uint8_t m_charging = 0;
    int m_mouseMode = 0;
    int m_devType = 0;
    uint8_t m_heartBan = 0;
    ObjectManager<CmdInfo> m_cmdPool{512};
    std::unique_ptr<DeviceConnectThread> m_thread;
};
