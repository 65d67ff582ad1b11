// "DeviceStatusThread": runs the device manager's command loop.
#pragma once

#include "core/OSThread.h"

class DeviceMgr;

class DeviceConnectThread : public OSThread {
public:
    explicit DeviceConnectThread(DeviceMgr* owner);

    void Run() override;

private:
    DeviceMgr* m_owner;
};
