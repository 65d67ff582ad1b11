// The spotlight road measured end to end under Wine: a motion report becomes readable at the simulated
// receiver; the HID reader, the parser and the move dispatcher bring it to the key state machine, the
// function manager moves the function point, and the spotlight hands the newest point to its window's
// thread, which places the hole (at once, or with the frame's paint while one waits) and repaints at
// most once a display frame. The program is Clikora's own start-up pieces (services, function manager,
// spotlight window) over the simulated receiver. Every figure counts Wine's server beside the program.
// The same run measures the floors: one wake between two threads, Wine's cost of painting a bare
// full-monitor layered window once a frame with and without the colour key, and the cost of pacing
// the reports alone. The road runs twice: painted, then with the spotlight's paints dropped. The
// painted run also counts the pixels each paint of the window covers, beside the hole's area.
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

#include "testing/SimulatedReceiver.h"
#include "windows/app/bench/PresenterRoad.h"
#include "windows/app/functions/CPresenterSearchLight.h"
#include "windows/app/functions/FunctionMgr.h"
#include "windows/app/functions/Searchlight_UI.h"
#include "windows/app/program/ClikoraServices.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/bench/WineBench.h"
#include "windows/ui/UIlib.h"

namespace {

using namespace winebench;

constexpr int kReports = 5000;
constexpr int kRatePerSecond = 1000;
// Posted behind each paint of the spotlight (PaintStamps).
constexpr UINT kPaintedMarker = WM_APP + 77;

std::vector<Clock::time_point> g_applied(kReports);
PaintStamps g_paintStamps(kReports, kPaintedMarker);
std::atomic<bool> g_armed{false};
// The second run: the spotlight's paints are dropped unhandled, which leaves the road alone.
std::atomic<bool> g_paintOff{false};
std::atomic<size_t> g_moves{0};
// Window thread only.
size_t g_appliedCount = 0;
// Window thread only: what handling the spotlight's paints cost, flush to the display included.
double g_paintWallUs = 0;
double g_paintCpuMs = 0;
// Window thread only: pixels the spotlight's paints covered (the rectangle each paint repaints).
double g_paintedPixels = 0;
double g_paintedPixelsMax = 0;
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
    StampUpTo(g_applied, g_appliedCount, upTo, Clock::now());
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

// The hole's area from the settings the spotlight shows with.
double HoleArea()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const SearchlightHole hole =
        ComputeSearchlightHole({0, 0}, config->GetSearchlightWidth(), config->GetSearchlightAspectRatio(), 0);
    return double(hole.rect.right - hole.rect.left) * double(hole.rect.bottom - hole.rect.top);
}

// Sees each message the window's thread takes from its queue.
LRESULT CALLBACK TakenMessage(int code, WPARAM removed, LPARAM param)
{
    const auto* msg = reinterpret_cast<const MSG*>(param);
    if (code == HC_ACTION && removed == PM_REMOVE)
        g_paintStamps.Taken(
            *msg,
            msg->message == WM_PAINT && msg->hwnd == g_spotWindow && g_armed.load() && !g_paintOff.load(),
            g_appliedCount);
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

PaintFloor MeasurePaintFloor(bool keyed, const WinePids& pids)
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
        CpuMeter meter(pids.program, pids.server);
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

void PrintPaintFloor(const WinePids& pids)
{
    std::printf("paint floor, a bare full-monitor layered window moving a %d-pixel square once a frame:\n",
                kFloorSquare);
    for (const bool keyed : {true, false}) {
        const PaintFloor floor = MeasurePaintFloor(keyed, pids);
        std::printf("  %-22s %d paints, %.1f%% of a core (program and server)\n",
                    keyed ? "colour key and alpha" : "alpha only", floor.paints, floor.percent);
    }
}

// What pacing the simulated reports costs without the road: the emitter's sleeps (a server wait each
// under Wine) at the same rate, emitting nothing; the emitter thread's own CPU is left out, as below.
void PrintPacingFloor(const WinePids& pids)
{
    constexpr int kTicks = 2000;
    CpuMeter meter(pids.program, pids.server);
    meter.Start();
    std::vector<Clock::time_point> ticks(kTicks);
    const double emitterCpuMs = EmitPaced(kRatePerSecond, ticks, [](size_t) {});
    std::printf("pacing floor, the emitter's sleeps alone at %d a second: %s\n", kRatePerSecond,
                meter.Report(emitterCpuMs).c_str());
}

bool Run()
{
    const WinePids pids = FindWinePids("spotlight_road_bench.exe");
    std::printf("%s\n", PidsText(pids).c_str());
    PrintWakeFloor();
    PrintPaintFloor(pids);
    PrintPacingFloor(pids);

    const PresenterRoad road = StartPresenterRoad([] {
        PresenterFunctions functions;
        auto spot = std::make_unique<TimedSpotlight>();
        g_spot = spot.get();
        functions.searchlight = std::move(spot);
        return functions;
    });
    FunctionMgr* manager = road.manager;
    if (manager == nullptr || g_spot == nullptr) return Fail("no function manager");

    // The hook goes with the window's thread, at the process's end.
    const bool created = StartWindowThread(
        [manager] {
            manager->CreateFunctions();
            g_spotWindow = g_spot->Window();
            SetWindowsHookExW(WH_GETMESSAGE, TakenMessage, nullptr, GetCurrentThreadId());
            return g_spotWindow != nullptr;
        },
        [](const MSG& msg) {
            if (msg.message == WM_PAINT && msg.hwnd == g_spotWindow && g_paintOff.load()) {
                ValidateRect(msg.hwnd, nullptr);
                return;
            }
            const bool spotPaint = msg.message == WM_PAINT && msg.hwnd == g_spotWindow && g_armed.load();
            RECT update;
            if (spotPaint && GetUpdateRect(msg.hwnd, &update, FALSE)) {
                const double pixels = double(update.right - update.left) * double(update.bottom - update.top);
                g_paintedPixels += pixels;
                g_paintedPixelsMax = std::max(g_paintedPixelsMax, pixels);
            }
            DispatchTimed(msg, spotPaint, g_paintWallUs, g_paintCpuMs);
        });
    if (!created) return Fail("the spotlight window was not created (is there a display?)");

    if (!LinkPresenter(*road.receiver)) return false;

    // Fun picks the spotlight; Do shows it over the last monitor and stays held while the remote moves.
    if (!PickAndShow(
            road, {1, std::chrono::milliseconds(0), KMB_FUNCTION_SEARCHLIGHT, "the spotlight"}, g_spotWindow,
            [manager] { return manager->GetShowing() == KMB_SHOWING_SHOWN; }, 5000))
        return false;

    auto runPhase = [&](bool paintOff) {
        g_spot->Link().InvokeForTest([] {
            g_appliedCount = 0;
            g_paintStamps.Reset();
            g_paintWallUs = g_paintCpuMs = 0;
            g_paintedPixels = g_paintedPixelsMax = 0;
            std::fill(g_applied.begin(), g_applied.end(), Clock::time_point{});
        });
        g_moves.store(0);
        g_paintOff.store(paintOff);
        g_movesBeforeArmed.store(g_allMoves.load());
        // Back and forth: the point stays inside the monitor.
        const RoadRun run = MeasureRoad(
            g_armed, pids, kReports, kRatePerSecond,
            [&](size_t n) {
                road.receiver->EmitMotion(static_cast<int8_t>(n % 2 == 0 ? 3 : -3),
                                          static_cast<int8_t>(n % 2 == 0 ? 2 : -2));
            },
            [] { return g_moves.load() >= static_cast<size_t>(kReports); }, 2000);
        // Read as the run ended, before the pause below.
        const double percent = run.meter.TotalPercent(run.emitterCpuMs);
        const double wallMs = run.meter.WallMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

        std::printf("spotlight road at %d reports/s, %d reports%s, moves reached the spotlight: %zu\n",
                    kRatePerSecond, kReports, paintOff ? ", painting off" : "", g_moves.load());
        PrintLatency("report readable -> hole applied on the window's thread", run.emitted, g_applied);
        if (!paintOff) {
            PrintLatency("report readable -> the next paint of the window handled", run.emitted,
                         g_paintStamps.Painted());
            const size_t paints = g_paintStamps.Paints();
            std::printf(
                "  paints of the window while armed: %zu, each %.0f us (%.0f us CPU of the window's "
                "thread)\n",
                paints, paints ? g_paintWallUs / paints : 0.0, paints ? g_paintCpuMs * 1000.0 / paints : 0.0);
            const double moves = static_cast<double>(std::max<size_t>(g_moves.load(), 1));
            std::printf(
                "  pixels painted: %.0f a paint on average, %.0f at most, %.0f a move; the hole is %.0f "
                "pixels (a paint covers %.2f holes), the monitor %d\n",
                paints ? g_paintedPixels / paints : 0.0, g_paintedPixelsMax, g_paintedPixels / moves,
                HoleArea(), paints && HoleArea() > 0 ? g_paintedPixels / paints / HoleArea() : 0.0,
                GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN));
        }
        PrintRoadCpu(run.cpuText, run.emitterCpuMs, percent, wallMs, kReports);
    };
    runPhase(false);
    runPhase(true);

    EndPresenterRoad(road);
    return true;
}

}  // namespace

int main() { ExitBench(Run()); }
