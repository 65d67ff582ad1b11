#include "windows/app/program/ClikoraServices.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "windows/app/functions/AppActions.h"
#include "windows/app/functions/CPresenterService.h"
#include "windows/app/notices/CPresenterHelp.h"
#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/app/program/CMainDeviceNotifier.h"
#include "windows/app/program/ClikoraActions.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/PresenterDeviceSettings.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/device/KMBControler.h"
#include "windows/device/ServiceManager.h"

namespace {

// How long shutdown waits for the function manager's threads.
constexpr DWORD kFunctionStopBoundMs = 5000;

std::mutex g_lock;
PresenterFunctionFactory g_factory;
std::atomic<FunctionMgr*> g_functionMgr{nullptr};

// Live until the process ends: the link's threads may read them up to their last step.
PresenterDeviceSettings* const g_settings = new PresenterDeviceSettings;
CMainDeviceNotifier* const g_notifier = new CMainDeviceNotifier;
ClikoraActions* const g_actions = new ClikoraActions;

CPresenterConfig::DeviceKindReader CreateServices()
{
    ServiceManager* services = ServiceManager::GetInstance();
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_functionMgr.load() == nullptr && g_factory) {
            auto* manager = new FunctionMgr(g_factory());
            g_functionMgr.store(manager);
            services->SetFunctionMgr(manager);
            services->SetPresenterService(CPresenterService::GetInstance());
        }
    }
    DeviceMgr* devices = services->GetDeviceMgr();
    return [devices] { return devices->GetDevType(); };
}

struct Job {
    std::function<void()> fn;
};

DWORD WINAPI RunJob(LPVOID param)
{
    std::unique_ptr<Job> job(static_cast<Job*>(param));
    job->fn();
    return 0;
}

// Runs fn on a helper thread and dispatches this thread's messages meanwhile. False when fn did not
// end within the bound; it then finishes on its own.
bool RunPumping(std::function<void()> fn, DWORD boundMs)
{
    auto* job = new Job{std::move(fn)};
    HANDLE thread = CreateThread(nullptr, 0, RunJob, job, 0, nullptr);
    if (thread == nullptr) {
        RunJob(job);
        return true;
    }
    const ULONGLONG deadline = GetTickCount64() + boundMs;
    bool ended = false;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) break;
        const DWORD result =
            MsgWaitForMultipleObjects(1, &thread, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
        if (result == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        if (result != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    CloseHandle(thread);
    return ended;
}

}  // namespace

KMBDisplayLayout ClikoraDisplayLayout()
{
    KMBDisplayLayout layout;
    layout.monitorCount = GetMonitorCount();
    GetVirtualScreenSize(&layout.virtualWidth, &layout.virtualHeight);
    return layout;
}

void InstallClikoraServices(PresenterFunctionFactory factory)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_factory = std::move(factory);
    }
    KMBSetDeviceSettings(g_settings);
    KMBSetDeviceNotifier(g_notifier);
    KMBSetDisplayQuery(ClikoraDisplayLayout);
    SetAppActions(g_actions);
    CPresenterConfig::SetServiceHook(CreateServices);
}

FunctionMgr* GetClikoraFunctionMgr() { return g_functionMgr.load(); }

bool StopClikoraInput()
{
    g_bIsInitComplete.store(false);
    // The log writer stays: the rest of the shutdown still logs. StopClikoraLog ends it.
    ExitKMBLink();
    return KMBLibraryThreadCount() == 0;
}

void StopClikoraLog() { ExitKMBLog(); }

bool DeleteClikoraServices(bool inputStopped)
{
    if (!inputStopped) return false;
    ServiceManager* services = ServiceManager::GetInstance();
    services->SetPresenterService(nullptr);
    services->SetFunctionMgr(nullptr);
    CPresenterConfig::SetServiceHook(nullptr);

    FunctionMgr* manager = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        manager = g_functionMgr.exchange(nullptr);
    }
    if (manager != nullptr && !RunPumping([manager] { delete manager; }, kFunctionStopBoundMs)) {
        // A function is still at work: what it may call stays.
        return false;
    }
    // Nothing calls these any more: the link's threads and the function manager's have ended.
    SetAppActions(nullptr);
    KMBSetDeviceNotifier(nullptr);
    KMBSetDisplayQuery(nullptr);
    ToolTip_Fun::DeleteInstance();
    CPresenterService::DeleteInstance();
    CPresenterHelp::DeleteInstance();
    return true;
}
