/*
 * Brings the managers up in a fixed order, functions before the command thread, tolerating an
 * unset function manager or presenter service.
 */
#include "windows/device/ServiceManager.h"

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
