#include "windows/device/DeviceConnectThread.h"

#include <chrono>

#include "windows/device/DeviceMgr.h"

DeviceConnectThread::DeviceConnectThread(DeviceMgr* owner) : OSThread("DeviceStatusThread"), m_owner(owner) {}

void DeviceConnectThread::Start()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_ended = false;
    }
    OSThread::Start();
}

void DeviceConnectThread::Run()
{
    RunLoop([this] { return m_owner->Run(); });
    std::lock_guard<std::mutex> lock(m_lock);
    m_ended = true;
    m_endedCv.notify_all();
}

bool DeviceConnectThread::WaitEnded(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_endedCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_ended; });
}
