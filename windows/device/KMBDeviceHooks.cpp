#include "windows/device/KMBDeviceHooks.h"

#include "core/KMBProtocol.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBDeviceNotifier.h"
#include "windows/device/KMBDeviceSettings.h"
#include "windows/device/KMBHidSeam.h"
#include "windows/device/KMBHidThreadManager.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/ServiceManager.h"

void KMBInstallHooks(const KMBDeviceHooks& hooks)
{
    KMBResetHooks();
    KMBSetHidSeam(hooks.hidSeam);
    KMBSetDeviceSettings(hooks.settings);
    KMBSetDeviceNotifier(hooks.notifier);
    KMBSetDisplayQuery(hooks.displayQuery);
    ServiceManager* services = ServiceManager::GetInstance();
    services->SetFunctionMgr(hooks.functionMgr);
    services->SetPresenterService(hooks.presenterService);
    SetLogLevel(hooks.logLevel);
    g_bIsInitComplete.store(hooks.initComplete);
}

void KMBResetHooks()
{
    KMBSetHidSeam(nullptr);
    KMBSetDeviceSettings(nullptr);
    KMBSetDeviceNotifier(nullptr);
    KMBSetDisplayQuery(nullptr);
    ServiceManager* services = ServiceManager::GetInstance();
    services->SetFunctionMgr(nullptr);
    services->SetPresenterService(nullptr);
    SetLogLevel(kDefaultLogLevel);

    DeviceMgr* devices = services->GetDeviceMgr();
    devices->SetState(KMB_STATE_DISCONNECTED);
    devices->SetDevType(KMB_PRESENTER);
    devices->SetMouseMode(0);
    devices->SetHeartBan(0);
    devices->SetCharging(0);
    SetCommandHid(nullptr);
    SetCurrentPid(KMB_PID_PRESENTER);
    g_bIsInitComplete.store(false);
    g_bIsMultiDevice.store(false);
    g_bIsReboot.store(false);
    KMBSetExiting(false);
    KMBResetLinkActivity();
}
