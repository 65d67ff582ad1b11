/*
 * Drives the presenter program with simulated key presses, so that its windows can be timed
 * without a device. StartPresenterRoad puts in the simulated receiver and the services,
 * LinkPresenter waits until the receiver counts as connected, PickAndShow chooses a function and
 * waits for its window, and EndPresenterRoad stops input and log. The rest measures:
 * RunFloorWindow gives the processor load of one window's message loop, DispatchTimed adds up the
 * cost of messages, and PaintStamps notes when painted work was done.
 */
#include "windows/app/bench/PresenterRoad.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "core/KMBProtocol.h"
#include "testing/SimulatedReceiver.h"
#include "testing/TestWait.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/KMBLog.h"
#include "windows/device/ServiceManager.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/tests/SimulatedHidSeam.h"
#include "windows/ui/UIlib.h"

using winebench::Clock;
using winebench::Fail;

namespace {

// Made before the services, so that the device library opens it; it lives as long as the process.
SimulatedReceiver* InstallSimulatedReceiver()
{
    auto* receiver = new SimulatedReceiver;
    auto* seam = new SimulatedHidSeam(*receiver);
    KMBSetHidSeam(seam);
    return receiver;
}

// Fun pressed and let go, times over, gap apart.
void PressFun(SimulatedReceiver& receiver, int times, std::chrono::milliseconds gap)
{
    for (int press = 0; press < times; ++press) {
        // 8 is Fun down and 0 is everything released; the gap follows each release, the last one
        // included.
        receiver.EmitKeys(8);
        receiver.EmitKeys(0);
        std::this_thread::sleep_for(gap);
    }
}

}  // namespace

PresenterRoad StartPresenterRoad(PresenterFunctionFactory functions)
{
    DuiLib::CPaintManagerUI::SetResourcePath(winebench::ZDrivePath(CLIKORA_RESOURCE_DIR).c_str());
    PresenterRoad road;
    road.receiver = InstallSimulatedReceiver();
    InstallClikoraServices(std::move(functions));
    CPresenterConfig::GetInstance()->Load();
    SetLogLevel(KMB_LOG_INFO);
    road.manager = GetClikoraFunctionMgr();
    return road;
}

void EndPresenterRoad(const PresenterRoad& road)
{
    // Lets go of the key that PickAndShow leaves pressed.
    road.receiver->EmitKeys(0);
    StopClikoraInput();
    StopClikoraLog();
}

double RunFloorWindow(const winebench::WinePids& pids, HWND window, UINT_PTR timerId, int settleMs,
                      const std::function<void()>& start, std::string* report)
{
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (settleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    // Runs after the first paint and the settling time, and before the meter starts, so none of
    // these count.
    if (start) start();
    winebench::CpuMeter meter(pids.program, pids.server);
    meter.Start();
    // The timer feeds the loop below about every 16 ms; the loop ends at WM_QUIT, so something has
    // to post it to this thread.
    SetTimer(window, timerId, 16, nullptr);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    const double percent = meter.TotalPercent();
    if (report) *report = meter.Report();
    return percent;
}

bool StartWindowThread(std::function<bool()> create, std::function<void(const MSG&)> dispatch)
{
    // 0 while create() runs, then 1 when the windows are there, 2 when not.
    auto created = std::make_shared<std::atomic<int>>(0);
    // create runs on the new thread because a window's messages go to the thread that made it. The
    // shared state is held by value, since the detached thread may outlive a wait that timed out.
    std::thread([created, create = std::move(create), dispatch = std::move(dispatch)] {
        created->store(create() ? 1 : 2);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            dispatch(msg);
        }
    }).detach();
    // False for a failed create and for one still running after five seconds.
    return WaitUntil([&] { return created->load() != 0; }, std::chrono::seconds(5)) && created->load() == 1;
}

Clock::time_point DispatchTimed(const MSG& msg, bool timed, double& wallUs, double& cpuMs)
{
    const auto wallStart = Clock::now();
    const double cpuStart = timed ? winebench::ThreadCpuMs(GetCurrentThread()) : 0;
    DispatchMessageW(&msg);
    // Untimed messages leave both sums alone and return an empty time point.
    if (!timed) return {};
    const auto end = Clock::now();
    wallUs += winebench::UsSince(wallStart, end);
    cpuMs += winebench::ThreadCpuMs(GetCurrentThread()) - cpuStart;
    return end;
}

bool LinkPresenter(SimulatedReceiver& receiver)
{
    InitKMBControler();
    g_bIsInitComplete.store(true);
    if (!WaitUntil([] { return static_cast<bool>(GetCommandHid()); }, std::chrono::seconds(5)))
        return Fail("receiver was not opened");
    DeviceMgr* devices = ServiceManager::GetInstance()->GetDeviceMgr();
    receiver.SetLinkFlags(KMB_LINK_LINKED | KMB_LINK_PRESENTER);
    receiver.EmitState();
    if (!WaitUntil([&] { return devices->GetState() == KMB_STATE_CONNECTED; }, std::chrono::seconds(5)))
        return Fail("receiver did not connect");
    receiver.EmitState();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return true;
}

bool PickAndShow(const PresenterRoad& road, const FunctionPick& pick, HWND window,
                 const std::function<bool()>& shown, int shownMs)
{
    PressFun(*road.receiver, pick.presses, pick.gap);
    // Key 4 below acts on the current pick, so the pick must be in place first.
    if (!WaitUntil([&] { return road.manager->GetSwitchFunction() == pick.function; },
                   std::chrono::seconds(5)))
        return Fail(std::string("Fun did not pick ") + pick.name);
    road.receiver->EmitKeys(4);
    if (!WaitUntil(
            [&] {
                RECT rc{};
                // Visibility alone would not do: the spotlight window, for one, hides by shrinking
                // to zero width.
                return shown() && GetWindowRect(window, &rc) && rc.right - rc.left > 0;
            },
            std::chrono::milliseconds(shownMs)))
        return Fail(std::string("Do did not show ") + pick.name);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return true;
}

void PaintStamps::Taken(const MSG& msg, bool paint, size_t reached)
{
    if (paint) {
        m_paintCovers = reached;
        ++m_paints;
        // The marker is fetched only on a later turn of this thread's message loop, and its
        // arrival supplies the paint's time.
        PostThreadMessageW(GetCurrentThreadId(), m_marker, 0, 0);
    } else if (msg.message == m_marker) {
        // If paints covered 5 and then 8 before a marker arrived, that marker already stamps up to
        // 8.
        winebench::StampUpTo(m_painted, m_paintedCount, m_paintCovers, Clock::now());
    }
}

void PaintStamps::Reset()
{
    // The vector keeps its length; only the times and counts start over.
    m_paintedCount = m_paintCovers = m_paints = 0;
    std::fill(m_painted.begin(), m_painted.end(), Clock::time_point{});
}
