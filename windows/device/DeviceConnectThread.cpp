#include "windows/device/DeviceConnectThread.h"

#include "windows/device/DeviceMgr.h"

DeviceConnectThread::DeviceConnectThread(DeviceMgr* owner) : OSThread("DeviceStatusThread"), m_owner(owner) {}

void DeviceConnectThread::Run()
{
    RunLoop([this] { return m_owner->Run(); });
}
