// The spotlight road measured end to end under Wine: a motion report becomes readable at the simulated
// receiver; the HID reader, the parser and the move dispatcher bring it to the key state machine, the
// function manager moves the function point, and the spotlight hands the newest point to its window's
// thread, which places the hole (at once, or with the frame's paint while one waits) and repaints at
// most once a display frame. The program is Clikora's own start-up pieces (services, function manager,
// spotlight window) over the simulated receiver. Every figure counts Wine's server beside the program.
// The same run measures the floors: one wake between two threads, Wine's cost of painting a bare
// full-monitor layered window once a frame with and without the colour key, and the cost of pacing
// the reports alone. The road runs twice: painted, then with the spotlight's paints dropped.
//
// Run: cmake/wine-session.sh wine <build>/windows/app/spotlight_road_bench.exe (from the build folder;
// it needs the virtual display).
#include <windows.h>

#include <algorithm>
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
#include "windows/device/KMBLog.h"
#include "windows/app/bench/PresenterRoad.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/bench/WineBench.h"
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
// The second run: the spotlight's paints are dropped unhandled, which leaves the road alone.
std::atomic<bool> g_paintOff{false};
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

// Moves the spotlight took before the run was armed.
std::atomic<uint64_t> g_movesBeforeArmed{0};
std::atomic<uint64_t> g_allMoves{0};

// On the window's thread each time the spotlight draws taken motion: every report whose move is
// covered is applied now. Stamping here adds no post or wake of its own to the road.
void MovesDrawn(uint64_t covered)
{
    if (!g_armed.load()) return;
    const uint64_t base = g_movesBeforeArmed.load();
    const size_t upTo = covered > base ? static_cast<size_t>(covered - base) : 0;
    const auto now = Clock::now();
    for (; g_appliedCount < upTo && g_appliedCount < g_applied.size(); ++g_appliedCount)
        g_applied[g_appliedCount] = now;
}

// The spotlight itself, counting the moves it is given.
class TimedSpotlight final : public IPresenterFunction {
public:
    TimedSpotlight() : inner_(std::make_unique<CPresenterSearchLight>(StopFunctionCallback{}, MovesDrawn)) {}

    void Release() override { inner_->Release(); }
    void Create() override { inner_->Create(); }
    bool Show(POINT point) override { return inner_->Show(point); }
    void Move(POINT point) override
    {
        g_allMoves.fetch_add(1);
        if (g_armed.load()) g_moves.fetch_add(1);
        inner_->Move(point);
    }
    bool Hide(bool force) override { return inner_->Hide(force); }
    bool IsShow() override { return inner_->IsShow(); }
    void SetDoAndUp(POINT point) override { inner_->SetDoAndUp(point); }
    void SetDoAndDown(POINT point) override { inner_->SetDoAndDown(point); }

    HWND Window() { return inner_->GetWindow() ? inner_->GetWindow()->GetHWND() : nullptr; }
    DuiLib::CWindowLink Link() { return inner_->GetLink(); }

private:
    std::unique_ptr<CPresenterSearchLight> inner_;
};

TimedSpotlight* g_spot = nullptr;

// Sees each message the window's thread takes from its queue.
LRESULT CALLBACK TakenMessage(int code, WPARAM removed, LPARAM param)
{
    const auto* msg = reinterpret_cast<const MSG*>(param);
    if (code == HC_ACTION && removed == PM_REMOVE) {
        if (msg->message == WM_PAINT && msg->hwnd == g_spotWindow && g_armed.load() && !g_paintOff.load()) {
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

// Wine's own cost of painting a full-monitor layered window, measured with a bare Win32 window and
// no road: after each paint Wine's X11 driver rebuilds the window's shape from the key-coloured pixels
// of the whole surface. A square moves once a frame, as the hole does; run keyed and alpha-only.
struct PaintFloor {
    int paints = 0;
    double percent = -1;
};

constexpr int kFloorFrames = 180;
constexpr UINT_PTR kFloorTimer = 1;
constexpr int kFloorSquare = 300;
int g_floorStep = 0;
int g_floorPaints = 0;

RECT FloorSquare(int step)
{
    const int x = 200 + (step % 2) * 40;
    return {x, 200, x + kFloorSquare, 200 + kFloorSquare};
}

LRESULT CALLBACK FloorProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hWnd, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        HBRUSH key = CreateSolidBrush(RGB(255, 0, 0));
        const RECT square = FloorSquare(g_floorStep);
        FillRect(dc, &square, key);
        DeleteObject(key);
        EndPaint(hWnd, &ps);
        ++g_floorPaints;
        return 0;
    }
    if (msg == WM_TIMER && wParam == kFloorTimer) {
        RECT before = FloorSquare(g_floorStep);
        InvalidateRect(hWnd, &before, FALSE);
        ++g_floorStep;
        RECT after = FloorSquare(g_floorStep);
        InvalidateRect(hWnd, &after, FALSE);
        if (g_floorStep >= kFloorFrames) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

PaintFloor MeasurePaintFloor(bool keyed, const std::string& programPid, const std::string& serverPid)
{
    PaintFloor result;
    std::thread([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = FloorProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SpotlightPaintFloor";
        RegisterClassW(&wc);
        const int width = GetSystemMetrics(SM_CXSCREEN);
        const int height = GetSystemMetrics(SM_CYSCREEN);
        HWND hWnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                    wc.lpszClassName, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                    wc.hInstance, nullptr);
        if (!hWnd) return;
        SetLayeredWindowAttributes(hWnd, RGB(255, 0, 0), 100, keyed ? LWA_COLORKEY | LWA_ALPHA : LWA_ALPHA);
        ShowWindow(hWnd, SW_SHOWNOACTIVATE);
        UpdateWindow(hWnd);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        g_floorStep = 0;
        g_floorPaints = 0;
        CpuMeter meter(programPid, serverPid);
        meter.Start();
        SetTimer(hWnd, kFloorTimer, 16, nullptr);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        result.percent = meter.TotalPercent();
        result.paints = g_floorPaints;
        DestroyWindow(hWnd);
        UnregisterClassW(wc.lpszClassName, wc.hInstance);
    }).join();
    return result;
}

void PrintPaintFloor(const std::string& programPid, const std::string& serverPid)
{
    std::printf("paint floor, a bare full-monitor layered window moving a %d-pixel square once a frame:\n",
                kFloorSquare);
    for (const bool keyed : {true, false}) {
        const PaintFloor floor = MeasurePaintFloor(keyed, programPid, serverPid);
        std::printf("  %-22s %d paints, %.1f%% of a core (program and server)\n",
                    keyed ? "colour key and alpha" : "alpha only", floor.paints, floor.percent);
    }
}

// What pacing the simulated reports costs without the road: the emitter's sleeps (a server wait each
// under Wine) at the same rate, emitting nothing; the emitter thread's own CPU is left out, as below.
void PrintPacingFloor(const std::string& programPid, const std::string& serverPid)
{
    constexpr int kTicks = 2000;
    CpuMeter meter(programPid, serverPid);
    meter.Start();
    double emitterCpuMs = 0;
    std::thread([&] {
        const double cpuStart = ThreadCpuMs(GetCurrentThread());
        const auto period = std::chrono::microseconds(1000000 / kRatePerSecond);
        const auto start = Clock::now();
        for (int n = 0; n < kTicks; ++n) std::this_thread::sleep_until(start + period * n);
        emitterCpuMs = ThreadCpuMs(GetCurrentThread()) - cpuStart;
    }).join();
    std::printf("pacing floor, the emitter's sleeps alone at %d a second: %s\n", kRatePerSecond,
                meter.Report(emitterCpuMs).c_str());
}

bool Run()
{
    const std::string serverPid = FindWineServer();
    const std::string programPid = FindOwnProcess("spotlight_road_bench.exe");
    std::printf("wineserver: %s; program: %s\n",
                serverPid.empty() ? "not found (not counted)" : serverPid.c_str(),
                programPid.empty() ? "as Windows counts it" : programPid.c_str());
    PrintWakeFloor();
    PrintPaintFloor(programPid, serverPid);
    PrintPacingFloor(programPid, serverPid);

    const std::wstring resources = ZDrivePath(CLIKORA_RESOURCE_DIR);
    DuiLib::CPaintManagerUI::SetResourcePath(resources.c_str());

    SimulatedReceiver* receiver = InstallSimulatedReceiver();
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
            if (msg.message == WM_PAINT && msg.hwnd == g_spotWindow && g_paintOff.load()) {
                ValidateRect(msg.hwnd, nullptr);
                continue;
            }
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

    if (!LinkPresenter(*receiver)) return false;

    // Fun picks the spotlight; Do shows it over the last monitor and stays held while the remote moves.
    PressFun(*receiver, 1, std::chrono::milliseconds(0));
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

    auto runPhase = [&](bool paintOff) {
        g_spot->Link().InvokeForTest([] {
            g_appliedCount = g_paintedCount = g_paintCovers = g_paints = 0;
            g_paintWallUs = g_paintCpuMs = 0;
            std::fill(g_applied.begin(), g_applied.end(), Clock::time_point{});
            std::fill(g_painted.begin(), g_painted.end(), Clock::time_point{});
        });
        g_moves.store(0);
        g_paintOff.store(paintOff);
        g_movesBeforeArmed.store(g_allMoves.load());
        g_armed.store(true);
        std::vector<Clock::time_point> emitted(kReports);
        CpuMeter road(programPid, serverPid);
        road.Start();
        // Back and forth: the point stays inside the monitor.
        const double emitterCpuMs = EmitPaced(kRatePerSecond, emitted, [&](size_t n) {
            receiver->EmitMotion(static_cast<int8_t>(n % 2 == 0 ? 3 : -3), static_cast<int8_t>(n % 2 == 0 ? 2 : -2));
        });
        WaitFor([] { return g_moves.load() >= static_cast<size_t>(kReports); }, 2000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string cpuText = road.Report(emitterCpuMs);
        const double percent = road.TotalPercent(emitterCpuMs);
        const double wallMs = road.WallMs();
        g_armed.store(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

        std::printf("spotlight road at %d reports/s, %d reports%s, moves reached the spotlight: %zu\n",
                    kRatePerSecond, kReports, paintOff ? ", painting off" : "", g_moves.load());
        PrintLatency("report readable -> hole applied on the window's thread", emitted, g_applied);
        if (!paintOff) {
            PrintLatency("report readable -> the next paint of the window handled", emitted, g_painted);
            std::printf(
                "  paints of the window while armed: %zu, each %.0f us (%.0f us CPU of the window's "
                "thread)\n",
                g_paints, g_paints ? g_paintWallUs / g_paints : 0.0,
                g_paints ? g_paintCpuMs * 1000.0 / g_paints : 0.0);
        }
        std::printf("  CPU (emitter thread %.1f ms left out): %s\n", emitterCpuMs, cpuText.c_str());
        std::printf("  CPU per report: %.1f us of program and server\n",
                    percent >= 0 ? percent / 100.0 * wallMs * 1000.0 / kReports : -1.0);
        std::fflush(stdout);
    };
    runPhase(false);
    runPhase(true);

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
