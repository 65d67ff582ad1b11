#include "windows/device/ServiceManager.h"

#include "core/CriticalSection.h"

namespace {

CriticalSection g_instanceLock;
ServiceManager* g_instance = nullptr;

}  // namespace

ServiceManager* ServiceManager::GetInstance()
{
    CLockGuard guard(g_instanceLock);
    if (g_instance == nullptr) {
        g_instance = new ServiceManager;
    }
    return g_instance;
}

void ServiceManager::Init()
{
    IFunctionMgr* functionMgr = GetFunctionMgr();
    if (functionMgr != nullptr) {
        functionMgr->BindDeviceMgr(&m_deviceMgr);
        functionMgr->CreateFunctions();
    }
    m_deviceMgr.StartThread();
    if (IPresenterService* service = GetPresenterService()) {
        service->Bind(functionMgr, &m_deviceMgr);
    }
}
