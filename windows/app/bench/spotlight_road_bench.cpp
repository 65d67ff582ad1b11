// The spotlight road measured end to end under Wine: a motion report becomes readable at the simulated
// receiver; the HID reader, the parser and the move dispatcher bring it to the key state machine, the
// function manager moves the function point, and the spotlight posts the new hole to its window's
// thread, which applies it and then repaints. The program is Clikora's own start-up pieces (services,
// function manager, spotlight window) over the simulated receiver. Every figure counts Wine's server
// beside the program; the same run measures the floor of one wake between two threads.
//
// Run: cmake/wine-session.sh wine <build>/windows/app/spotlight_road_bench.exe (from the build folder;
// it needs the virtual display).
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/KMBProtocol.h"
#include "testing/SimulatedReceiver.h"
#include "windows/app/CPresenterConfig.h"
#include "windows/app/CPresenterSearchLight.h"
#include "windows/app/ClikoraServices.h"
#include "windows/app/FunctionMgr.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/KMBLog.h"
#include "windows/device/ServiceManager.h"
#include "windows/device/bench/WineBench.h"
#include "windows/device/tests/SimulatedHidSeam.h"
#include "windows/ui/UIlib.h"

namespace {

using namespace winebench;

constexpr int kReports = 5000;
constexpr int kRatePerSecond = 1000;
// Posted to the window's thread once it has taken a paint of the spotlight: it comes out of the queue
// only after that paint has been handled.
constexpr UINT kPaintedMarker = WM_APP + 77;

std::vector<Clock::time_point> g_applied(kReports);
std::vector<Clock::time_point> g_painted(kReports);
std::atomic<bool> g_armed{false};
std::atomic<size_t> g_moves{0};
// Window thread only.
size_t g_appliedCount = 0;
size_t g_paintedCount = 0;
size_t g_paintCovers = 0;
size_t g_paints = 0;
// Window thread only: what handling the spotlight's paints cost, flush to the display included.
double g_paintWallUs = 0;
double g_paintCpuMs = 0;
HWND g_spotWindow = nullptr;

// The spotlight itself; after each Move a stamp follows the region update on the window's thread, so
// it runs once the update has been applied.
class TimedSpotlight final : public IPresenterFunction {
public:
    TimedSpotlight() : inner_(std::make_unique<CPresenterSearchLight>()) {}

    void Release() override { inner_->Release(); }
    void Create() override { inner_->Create(); }
    bool Show(POINT point) override { return inner_->Show(point); }
    void Move(POINT point) override
    {
        inner_->Move(point);
        if (!g_armed.load()) return;
        const size_t n = g_moves.fetch_add(1);
        inner_->GetLink().Post([n] {
            if (n < g_applied.size()) g_applied[n] = Clock::now();
            g_appliedCount = n + 1;
        });
    }
    bool Hide(bool force) override { return inner_->Hide(force); }
    bool IsShow() override { return inner_->IsShow(); }
    void SetDoAndUp(POINT point) override { inner_->SetDoAndUp(point); }
    void SetDoAndDown(POINT point) override { inner_->SetDoAndDown(point); }

    HWND Window() { return inner_->GetWindow() ? inner_->GetWindow()->GetHWND() : nullptr; }

private:
    std::unique_ptr<CPresenterSearchLight> inner_;
};

TimedSpotlight* g_spot = nullptr;

// Sees each message the window's thread takes from its queue.
LRESULT CALLBACK TakenMessage(int code, WPARAM removed, LPARAM param)
{
    const auto* msg = reinterpret_cast<const MSG*>(param);
    if (code == HC_ACTION && removed == PM_REMOVE) {
        if (msg->message == WM_PAINT && msg->hwnd == g_spotWindow && g_armed.load()) {
            g_paintCovers = g_appliedCount;
            ++g_paints;
            PostThreadMessageW(GetCurrentThreadId(), kPaintedMarker, 0, 0);
        } else if (msg->message == kPaintedMarker) {
            const auto now = Clock::now();
            for (; g_paintedCount < g_paintCovers && g_paintedCount < g_painted.size(); ++g_paintedCount)
                g_painted[g_paintedCount] = now;
        }
    }
    return CallNextHookEx(nullptr, code, removed, param);
}

template <typename Pred>
bool WaitFor(Pred pred, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PrintLatency(const char* what, const std::vector<Clock::time_point>& emitted,
                  const std::vector<Clock::time_point>& reached)
{
    std::vector<double> us;
    for (size_t n = 0; n < emitted.size(); ++n) {
        if (reached[n].time_since_epoch().count() != 0) us.push_back(UsSince(emitted[n], reached[n]));
    }
    const Percentiles p = Summarise(us);
    std::printf("  %s (%zu of %zu): median %.1f us  p99 %.1f us  p99.9 %.1f us  max %.1f us\n", what, p.count,
                emitted.size(), p.median, p.p99, p.p999, p.max);
}

bool Fail(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
    return false;
}

bool Run()
{
    const std::string serverPid = FindWineServer();
    const std::string programPid = FindOwnProcess("spotlight_road_bench.exe");
    std::printf("wineserver: %s; program: %s\n",
                serverPid.empty() ? "not found (not counted)" : serverPid.c_str(),
                programPid.empty() ? "as Windows counts it" : programPid.c_str());
    PrintWakeFloor();

    std::wstring resources = L"Z:";
    for (const char* c = CLIKORA_RESOURCE_DIR; *c; ++c)
        resources += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    DuiLib::CPaintManagerUI::SetResourcePath(resources.c_str());

    auto* receiver = new SimulatedReceiver;
    auto* seam = new SimulatedHidSeam(*receiver);
    KMBSetHidSeam(seam);
    InstallClikoraServices([] {
        PresenterFunctions functions;
        auto spot = std::make_unique<TimedSpotlight>();
        g_spot = spot.get();
        functions.searchlight = std::move(spot);
        return functions;
    });
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    config->Load();
    SetLogLevel(KMB_LOG_INFO);
    FunctionMgr* manager = GetClikoraFunctionMgr();
    if (manager == nullptr || g_spot == nullptr) return Fail("no function manager");

    // The window's thread, as the start-up thread is in the program: it creates the functions and
    // pumps their messages.
    std::atomic<bool> created{false};
    std::thread ui([&] {
        manager->CreateFunctions();
        g_spotWindow = g_spot->Window();
        HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, TakenMessage, nullptr, GetCurrentThreadId());
        created.store(true);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            const bool timed = msg.message == WM_PAINT && msg.hwnd == g_spotWindow && g_armed.load();
            const auto wallStart = Clock::now();
            const double cpuStart = timed ? ThreadCpuMs(GetCurrentThread()) : 0;
            DispatchMessageW(&msg);
            if (timed) {
                g_paintWallUs += UsSince(wallStart, Clock::now());
                g_paintCpuMs += ThreadCpuMs(GetCurrentThread()) - cpuStart;
            }
        }
        if (hook) UnhookWindowsHookEx(hook);
    });
    ui.detach();
    if (!WaitFor([&] { return created.load(); }, 5000) || g_spotWindow == nullptr)
        return Fail("the spotlight window was not created (is there a display?)");

    InitKMBControler();
    g_bIsInitComplete.store(true);
    if (!WaitFor([] { return static_cast<bool>(GetCommandHid()); }, 5000))
        return Fail("receiver was not opened");
    DeviceMgr* devices = ServiceManager::GetInstance()->GetDeviceMgr();
    receiver->SetLinkFlags(KMB_LINK_LINKED | KMB_LINK_PRESENTER);
    receiver->EmitState();
    if (!WaitFor([&] { return devices->GetState() == KMB_STATE_CONNECTED; }, 5000))
        return Fail("receiver did not connect");
    receiver->EmitState();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Fun picks the spotlight; Do shows it over the last monitor and stays held while the remote moves.
    receiver->EmitKeys(8);
    receiver->EmitKeys(0);
    if (!WaitFor([&] { return manager->GetSwitchFunction() == KMB_FUNCTION_SEARCHLIGHT; }, 5000))
        return Fail("Fun did not pick the spotlight");
    receiver->EmitKeys(4);
    if (!WaitFor(
            [&] {
                RECT rc{};
                return manager->GetShowing() == KMB_SHOWING_SHOWN && GetWindowRect(g_spotWindow, &rc) &&
                       rc.right - rc.left > 0;
            },
            5000))
        return Fail("Do did not show the spotlight");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    g_armed.store(true);
    std::vector<Clock::time_point> emitted(kReports);
    CpuMeter road(programPid, serverPid);
    road.Start();
    double emitterCpuMs = 0;
    std::thread emitter([&] {
        const double cpuStart = ThreadCpuMs(GetCurrentThread());
        const auto period = std::chrono::microseconds(1000000 / kRatePerSecond);
        const auto start = Clock::now();
        for (int n = 0; n < kReports; ++n) {
            std::this_thread::sleep_until(start + period * n);
            emitted[static_cast<size_t>(n)] = Clock::now();
            // Back and forth: the point stays inside the monitor.
            receiver->EmitMotion(static_cast<int8_t>(n % 2 == 0 ? 3 : -3),
                                 static_cast<int8_t>(n % 2 == 0 ? 2 : -2));
        }
        emitterCpuMs = ThreadCpuMs(GetCurrentThread()) - cpuStart;
    });
    emitter.join();
    WaitFor([] { return g_moves.load() >= static_cast<size_t>(kReports); }, 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string cpuText = road.Report(emitterCpuMs);
    g_armed.store(false);

    std::printf("spotlight road at %d reports/s, %d reports, moves reached the spotlight: %zu\n",
                kRatePerSecond, kReports, g_moves.load());
    PrintLatency("report readable -> hole applied on the window's thread", emitted, g_applied);
    PrintLatency("report readable -> the next paint of the window handled", emitted, g_painted);
    std::printf(
        "  paints of the window while armed: %zu, each %.0f us (%.0f us CPU of the window's thread)\n",
        g_paints, g_paints ? g_paintWallUs / g_paints : 0.0,
        g_paints ? g_paintCpuMs * 1000.0 / g_paints : 0.0);
    std::printf("  CPU (emitter thread %.1f ms left out): %s\n", emitterCpuMs, cpuText.c_str());
    std::printf("  CPU per report: %.1f us of program and server\n",
                road.TotalPercent(emitterCpuMs) >= 0
                    ? road.TotalPercent(emitterCpuMs) / 100.0 * road.WallMs() * 1000.0 / kReports
                    : -1.0);
    std::fflush(stdout);

    receiver->EmitKeys(0);
    StopClikoraInput();
    return true;
}

}  // namespace

int main()
{
    const bool ok = Run();
    std::fflush(stdout);
    // The window and the services go with the process: tearing the window down from here would touch
    // it off its own thread.
    ExitProcess(ok ? 0 : 1);
}
