// The spotlight road measured end to end under Wine: a motion report becomes readable at the simulated
// receiver; the HID reader, the parser and the move dispatcher bring it to the key state machine, the
// function manager moves the function point, and the spotlight hands the newest point to its window's
// thread, which places the hole (at once, or with the frame's paint while one waits) and repaints at
// most once a display frame. The program is Clikora's own start-up pieces (services, function manager,
// spotlight window) over the simulated receiver. Every figure counts Wine's server beside the program.
// Every figure counts Wine's server and the display server beside the program (the emitter thread's
// own CPU left out; it paces without waking the server). The same run measures the floor of one wake
// between two threads and Wine's cost of painting a bare full-monitor layered window once a frame
// without the colour key, and alternates over several rounds: the keyed paint floor (the same window
// keyed, its square moved once a frame by a steady timer), the road with the spotlight's paints
// dropped, and the spotlight with its hole moving along a path that sweeps across the monitor, plain
// and with jumps. The painted runs count the pixels each paint actually repaints (the area of its
// update region) beside the hole's area. Ratios compare figures of the same round.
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
constexpr int kRounds = 5;
// The sweep: kSweepStep pixels a report across the monitor, kSweepRow down at each side; with jumps,
// every kJumpEvery reports one report of kJump pixels sideways.
constexpr int kSweepStep = 4;
constexpr int kSweepRow = 24;
constexpr int kJumpEvery = 50;
constexpr int kJump = 120;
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
// Window thread only: pixels the spotlight's paints repainted (each paint's update region) and the
// rectangles around them.
double g_paintedPixels = 0;
double g_paintedPixelsMax = 0;
double g_boundsPixels = 0;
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

// Wine's own cost of painting a full-monitor layered window, measured with a bare Win32 window and
// no road: after each paint Wine's X11 driver rebuilds the window's shape from the key-coloured pixels
// of the whole surface. A square moves once a frame, as the hole does; run keyed and alpha-only.
struct PaintFloor {
    int paints = 0;
    double percent = -1;
};

constexpr int kFloorFrames = kReports * 1000 / kRatePerSecond / 16;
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
        result.percent = RunFloorWindow(
            pids, hWnd, kFloorTimer, 200,
            [] {
                g_floorStep = 0;
                g_floorPaints = 0;
            },
            nullptr);
        result.paints = g_floorPaints;
        DestroyWindow(hWnd);
        UnregisterClassW(wc.lpszClassName, wc.hInstance);
    }).join();
    return result;
}

// The pixels of a window's update region, and of the rectangle around it.
void UpdatePixels(HWND hWnd, double* region, double* bounds)
{
    *region = *bounds = 0;
    RECT rc;
    if (!GetUpdateRect(hWnd, &rc, FALSE)) return;
    *bounds = double(rc.right - rc.left) * double(rc.bottom - rc.top);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (GetUpdateRgn(hWnd, rgn, FALSE) != ERROR) {
        const DWORD size = GetRegionData(rgn, 0, nullptr);
        std::vector<char> buffer(size);
        auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
        if (size != 0 && GetRegionData(rgn, size, data) == size) {
            const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
            for (DWORD i = 0; i < data->rdh.nCount; ++i)
                *region += double(rects[i].right - rects[i].left) * double(rects[i].bottom - rects[i].top);
        }
    }
    DeleteObject(rgn);
}

// The function point's steps: across the monitor and back, a row lower at each side, within a margin
// of its edges; with jumps, a long sideways step now and then.
std::vector<std::pair<int, int>> PlanSweep(POINT start, bool jumps)
{
    const int margin = 20;
    const int right = GetSystemMetrics(SM_CXSCREEN) - margin;
    const int bottom = GetSystemMetrics(SM_CYSCREEN) - margin;
    std::vector<std::pair<int, int>> steps(kReports);
    int x = start.x;
    int y = start.y;
    int dirX = x < (right + margin) / 2 ? 1 : -1;
    int dirY = y < (bottom + margin) / 2 ? 1 : -1;
    int jumpDir = 1;
    for (int n = 0; n < kReports; ++n) {
        int dx = kSweepStep * dirX;
        int dy = 0;
        if (jumps && n % kJumpEvery == kJumpEvery - 1) {
            dx = kJump * jumpDir;
            jumpDir = -jumpDir;
        }
        if (x + dx < margin || x + dx > right) {
            dirX = -dirX;
            dx = 0;
            dy = kSweepRow * dirY;
            if (y + dy < margin || y + dy > bottom) {
                dirY = -dirY;
                dy = -dy;
            }
        }
        x += dx;
        y += dy;
        steps[static_cast<size_t>(n)] = {dx, dy};
    }
    return steps;
}

bool Run()
{
    const WinePids pids = FindWinePids("spotlight_road_bench.exe");
    std::printf("%s\n", PidsText(pids).c_str());
    PrintWakeFloor();
    const PaintFloor alphaOnly = MeasurePaintFloor(false, pids);
    std::printf(
        "paint floor, a bare full-monitor layered window, alpha only, moving a %d-pixel square once a "
        "frame: %d paints, %.1f%% of a core\n",
        kFloorSquare, alphaOnly.paints, alphaOnly.percent);

    const PresenterRoad road = StartPresenterRoad([] {
        PresenterFunctions functions;
        auto spot = std::make_unique<TimedSpotlight>();
        g_spot = spot.get();
        functions.searchlight = std::move(spot);
        return functions;
    });
    FunctionMgr* manager = road.manager;
    if (manager == nullptr || g_spot == nullptr) return Fail("no function manager");

    const bool created = StartWindowThread(
        [manager] {
            manager->CreateFunctions();
            g_spotWindow = g_spot->Window();
            return g_spotWindow != nullptr;
        },
        [](const MSG& msg) {
            const bool ourPaint = msg.message == WM_PAINT && msg.hwnd == g_spotWindow;
            const bool paintOff = g_paintOff.load();
            g_paintStamps.Taken(msg, ourPaint && g_armed.load() && !paintOff, g_appliedCount);
            if (ourPaint && paintOff) {
                ValidateRect(msg.hwnd, nullptr);
                return;
            }
            const bool spotPaint = ourPaint && g_armed.load();
            if (spotPaint) {
                double pixels = 0;
                double bounds = 0;
                UpdatePixels(msg.hwnd, &pixels, &bounds);
                g_paintedPixels += pixels;
                g_boundsPixels += bounds;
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

    // One run along a sweep from where the point is; paintOff: the road alone. The run's share of a core
    // is returned.
    auto runPhase = [&](bool paintOff, bool jumps) {
        g_spot->Link().InvokeForTest([] {
            g_appliedCount = 0;
            g_paintStamps.Reset();
            g_paintWallUs = g_paintCpuMs = 0;
            g_paintedPixels = g_paintedPixelsMax = g_boundsPixels = 0;
            std::fill(g_applied.begin(), g_applied.end(), Clock::time_point{});
        });
        const std::vector<std::pair<int, int>> steps = PlanSweep(manager->GetCursorPoint(), jumps);
        g_moves.store(0);
        g_paintOff.store(paintOff);
        g_movesBeforeArmed.store(g_allMoves.load());
        const RoadRun run = MeasureRoad(
            g_armed, pids, kReports, kRatePerSecond,
            [&](size_t n) {
                road.receiver->EmitMotion(static_cast<int8_t>(steps[n].first),
                                          static_cast<int8_t>(steps[n].second));
            },
            // A move the road lost under load would hold the run for the whole wait.
            [] { return g_moves.load() >= static_cast<size_t>(kReports - kReports / 100); }, 2000);
        const double percent = run.meter.TotalPercent(run.emitterCpuMs);
        g_paintOff.store(false);

        std::printf("spotlight road at %d reports/s, %d reports%s%s, moves reached the spotlight: %zu\n",
                    kRatePerSecond, kReports, jumps ? ", sweeping with jumps" : ", sweeping",
                    paintOff ? ", painting off" : "", g_moves.load());
        PrintLatency("report readable -> hole applied on the window's thread", run.emitted, g_applied);
        if (!paintOff) {
            PrintLatency("report readable -> the next paint of the window handled", run.emitted,
                         g_paintStamps.Painted());
            const size_t paints = g_paintStamps.Paints();
            std::printf(
                "  paints of the window while armed: %zu, each %.0f us (%.0f us CPU of the window's "
                "thread)\n",
                paints, paints ? g_paintWallUs / paints : 0.0, paints ? g_paintCpuMs * 1000.0 / paints : 0.0);
            const double hole = HoleArea();
            const double perPaint = paints ? g_paintedPixels / paints : 0.0;
            std::printf(
                "  pixels repainted: %.0f a paint (a move of the hole) on average = %.2f holes (target <= "
                "3), "
                "%.0f at most = %.2f holes; rectangles around them %.0f a paint; the hole is %.0f pixels, "
                "the monitor %d\n",
                perPaint, hole > 0 ? perPaint / hole : 0.0, g_paintedPixelsMax,
                hole > 0 ? g_paintedPixelsMax / hole : 0.0, paints ? g_boundsPixels / paints : 0.0, hole,
                GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN));
        }
        PrintRoadCpu(run.cpuText, run.emitterCpuMs, percent, run.meter.WallMs(), kReports);
        return percent;
    };

    RoundTable table;
    RunRounds(kRounds,
              {{"keyed paint floor", [&] { return MeasurePaintFloor(true, pids).percent; }},
               {"road", [&] { return runPhase(true, false); }},
               {"spotlight sweeping", [&] { return runPhase(false, false); }},
               {"spotlight sweeping with jumps", [&] { return runPhase(false, true); }}},
              table);
    PrintRoadCpuHeading(kRounds, kRatePerSecond, kReports);
    table.PrintPhases("%");
    table.PrintRatio("spotlight sweeping", {"road", "keyed paint floor"}, 1.0);
    table.PrintRatio("spotlight sweeping with jumps", {"road", "keyed paint floor"}, 1.0);

    EndPresenterRoad(road);
    return true;
}

}  // namespace

int main() { ExitBench(Run()); }
