// The process-wide pair of the function manager and the device manager, read by both Windows
// subsystems. The device manager lives here; the program wires its function manager and key state
// machine in at start-up, before Init.
#pragma once

#include <atomic>

#include "core/KMBSingleton.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/IFunctionMgr.h"
#include "windows/device/IPresenterService.h"

class ServiceManager {
public:
    // Created on first use, never destroyed.
    static ServiceManager* GetInstance() { return KMBSingleton<ServiceManager>::GetInstance(); }

    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    // Binds the function manager to the device manager and creates the functions' windows, starts the
    // device command thread and binds the key state machine to both.
    void Init();

    // Null until the program sets it.
    IFunctionMgr* GetFunctionMgr() { return m_functionMgr.load(); }
    DeviceMgr* GetDeviceMgr() { return &m_deviceMgr; }
    IPresenterService* GetPresenterService() { return m_presenterService.load(); }

    // Not owned.
    void SetFunctionMgr(IFunctionMgr* functionMgr) { m_functionMgr.store(functionMgr); }
    void SetPresenterService(IPresenterService* service) { m_presenterService.store(service); }

private:
    friend class KMBSingleton<ServiceManager>;
    ServiceManager() = default;

    std::atomic<IFunctionMgr*> m_functionMgr{nullptr};
    DeviceMgr m_deviceMgr;
    std::atomic<IPresenterService*> m_presenterService{nullptr};
};
