// "DeviceStatusThread": runs the device manager's command loop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "core/OSThread.h"

class DeviceMgr;

class DeviceConnectThread : public OSThread {
public:
    explicit DeviceConnectThread(DeviceMgr* owner);

    void Start() override;
    void Run() override;
    // True once Run has returned (or the thread never started), waiting at most ms.
    bool WaitEnded(uint32_t ms);

private:
    DeviceMgr* m_owner;
    std::mutex m_lock;
    std::condition_variable m_endedCv;
    bool m_ended = true;
};
