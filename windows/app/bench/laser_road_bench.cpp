// The laser road measured end to end under Wine: a motion report becomes readable at the simulated
// receiver; the HID reader, the parser and the move dispatcher bring it to the key state machine, the
// function manager moves the function point, the laser queues a move for its worker, and the worker
// posts the newest point to the window's thread, which moves the dot there (and repaints it if the
// system asks). The program is Clikora's own start-up pieces (services, function manager, laser) over
// the simulated receiver, on whatever screen the virtual display has. Every figure counts Wine's
// server and the display server beside the program (the emitter thread's own CPU left out; it paces
// without waking the server). The same run measures the floor of one wake between two threads, and
// alternates over several rounds: the bare reader (the reports read by one thread, no library), a bare
// window of the dot's kind moved once a frame by a steady timer, the road with the laser's moves left
// out, and the laser. Ratios compare figures of the same round.
//
// Run: cmake/wine-session.sh wine <build>/windows/app/laser_road_bench.exe (from the build folder; it
// needs the virtual display; NELVA_XVFB_SCREEN=3840x2160x24 for a large screen).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/SimulatedReceiver.h"
#include "windows/app/bench/PresenterRoad.h"
#include "windows/app/functions/CPresenterDigitalLaser.h"
#include "windows/app/functions/FunctionMgr.h"
#include "windows/app/program/ClikoraServices.h"
#include "windows/device/bench/BareReader.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/bench/WineBench.h"
#include "windows/ui/UIlib.h"

namespace {

using namespace winebench;

constexpr int kReports = 5000;
constexpr int kRatePerSecond = 1000;
constexpr int kRounds = 5;
// Steps along one row of the path before it turns down by one pixel and comes back: eight whole rows
// a run, so each run ends above where it began, one pixel lower per row.
constexpr int kRow = 624;
// Posted behind each paint of the dot (PaintStamps).
constexpr UINT kPaintedMarker = WM_APP + 78;

std::vector<Clock::time_point> g_moved(kReports);
PaintStamps g_paintStamps(kReports, kPaintedMarker);
std::atomic<bool> g_armed{false};
// The road phase: motion reaches the laser, which does not pass it on to its window.
std::atomic<bool> g_movesOff{false};
std::atomic<size_t> g_moves{0};
// The function point after each report (every point of the path is a different one), and the report
// that brings the point there. Written before the run, read only during it.
std::vector<std::pair<int, int>> g_motion(kReports);
std::map<std::pair<int, int>, size_t> g_reportAt;
// Window thread only.
size_t g_movedCount = 0;
size_t g_windowMoves = 0;
double g_moveWallUs = 0;
HWND g_laserWindow = nullptr;

// The laser itself; counts the moves that reach it.
class CountedLaser final : public IPresenterFunction {
public:
    CountedLaser() : inner_(std::make_unique<CPresenterDigitalLaser>()) {}

    void Release() override { inner_->Release(); }
    void Create() override { inner_->Create(); }
    bool Show(POINT point) override { return inner_->Show(point); }
    void Move(POINT point) override
    {
        if (!g_movesOff.load()) inner_->Move(point);
        if (g_armed.load()) g_moves.fetch_add(1);
    }
    bool Hide(bool force) override { return inner_->Hide(force); }
    bool IsShow() override { return inner_->IsShow(); }
    void SetDoAndUp(POINT point) override { inner_->SetDoAndUp(point); }
    void SetDoAndDown(POINT point) override { inner_->SetDoAndDown(point); }

    // The window's thread.
    HWND Window() { return inner_->GetWindow() ? inner_->GetWindow()->GetHWND() : nullptr; }
    DuiLib::CWindowLink Link() { return inner_->GetLink(); }

private:
    std::unique_ptr<CPresenterDigitalLaser> inner_;
};

CountedLaser* g_laser = nullptr;

// Every report up to the one that brought the point to the window's new centre has now moved.
void StampMoved(const WINDOWPOS& pos)
{
    RECT rc{};
    GetWindowRect(g_laserWindow, &rc);
    const auto found = g_reportAt.find({pos.x + (rc.right - rc.left) / 2, pos.y + (rc.bottom - rc.top) / 2});
    if (found == g_reportAt.end()) return;
    StampUpTo(g_moved, g_movedCount, found->second + 1, Clock::now());
    ++g_windowMoves;
}

WNDPROC g_laserProc = nullptr;

// In front of the dot's own procedure: the move is done when the window has handled its new position.
// A procedure of our own rather than a message hook, which under Wine costs a round trip through the
// server for every message of the thread and would be counted as the laser's.
LRESULT CALLBACK WatchedLaserProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CallWindowProcW(g_laserProc, hWnd, msg, wParam, lParam);
    if (msg == WM_WINDOWPOSCHANGED && g_armed.load()) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if ((pos->flags & SWP_NOMOVE) == 0) StampMoved(*pos);
    }
    return result;
}

// A serpentine from the start: kRow steps right, one down, kRow left, one down... so that no point
// repeats and each new window position names the report that asked for it.
void PlanPath(POINT start)
{
    g_reportAt.clear();
    int x = start.x;
    int y = start.y;
    for (int n = 0; n < kReports; ++n) {
        const int leg = n / (kRow + 1);
        const bool turn = n % (kRow + 1) == kRow;
        const int dx = turn ? 0 : (leg % 2 == 0 ? 1 : -1);
        const int dy = turn ? 1 : 0;
        g_motion[static_cast<size_t>(n)] = {dx, dy};
        x += dx;
        y += dy;
        g_reportAt[{x, y}] = static_cast<size_t>(n);
    }
}

// Wine's own cost of moving a window once a frame, with no road: a bare 28-pixel top-most keyed window,
// as the dot is, moved by a steady 16 ms timer for as long as a road run lasts. What the laser cannot go
// below while it follows motion.
constexpr int kMoveFloorFrames = kReports * 1000 / kRatePerSecond / 16;
constexpr UINT_PTR kMoveFloorTimer = 1;
int g_floorMoves = 0;

LRESULT CALLBACK MoveFloorProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == kMoveFloorTimer) {
        ++g_floorMoves;
        SetWindowPos(hWnd, HWND_TOPMOST, 400 + g_floorMoves % 600, 400, 0, 0,
                     SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER);
        if (g_floorMoves >= kMoveFloorFrames) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

double MeasureMoveFloor(const WinePids& pids)
{
    double percent = -1;
    std::thread([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = MoveFloorProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = L"LaserMoveFloor";
        RegisterClassW(&wc);
        HWND hWnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName, L"",
                                    WS_POPUP, 400, 400, 28, 28, nullptr, nullptr, wc.hInstance, nullptr);
        if (!hWnd) return;
        SetLayeredWindowAttributes(hWnd, RGB(255, 0, 255), 255, LWA_COLORKEY);
        std::string report;
        percent = RunFloorWindow(
            pids, hWnd, kMoveFloorTimer, 0, [] { g_floorMoves = 0; }, &report);
        std::printf("move floor, a bare 28-pixel keyed window moved once a frame: %d moves, %s\n",
                    g_floorMoves, report.c_str());
        DestroyWindow(hWnd);
        UnregisterClassW(wc.lpszClassName, wc.hInstance);
    }).join();
    return percent;
}

bool Run()
{
    const WinePids pids = FindWinePids("laser_road_bench.exe");
    std::printf("%s\n", PidsText(pids).c_str());
    std::printf("screen %d x %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    PrintWakeFloor();

    const PresenterRoad road = StartPresenterRoad([] {
        PresenterFunctions functions;
        auto laser = std::make_unique<CountedLaser>();
        g_laser = laser.get();
        functions.laser = std::move(laser);
        return functions;
    });
    FunctionMgr* manager = road.manager;
    if (manager == nullptr || g_laser == nullptr) return Fail("no function manager");

    const bool created = StartWindowThread(
        [manager] {
            manager->CreateFunctions();
            g_laserWindow = g_laser->Window();
            if (g_laserWindow == nullptr) return false;
            const auto watched = reinterpret_cast<LONG_PTR>(WatchedLaserProc);
            g_laserProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(g_laserWindow, GWLP_WNDPROC, watched));
            return g_laserProc != nullptr;
        },
        [](const MSG& msg) {
            const bool timed = g_armed.load();
            const bool paint = msg.message == WM_PAINT && msg.hwnd == g_laserWindow && timed;
            g_paintStamps.Taken(msg, paint, g_movedCount);
            const size_t movesBefore = g_windowMoves;
            const auto wallStart = Clock::now();
            DispatchMessageW(&msg);
            if (timed && g_windowMoves != movesBefore) g_moveWallUs += UsSince(wallStart, Clock::now());
        });
    if (!created) return Fail("the laser window was not created (is there a display?)");

    if (!LinkPresenter(*road.receiver)) return false;

    // Fun twice picks the laser (mouse, spotlight, laser); Do shows it and stays held while the remote
    // moves.
    if (!PickAndShow(
            road, {2, std::chrono::milliseconds(200), KMB_FUNCTION_LASER, "the laser"}, g_laserWindow,
            [manager] { return manager->GetShowing() == KMB_SHOWING_SHOWN; }, 5000))
        return false;
    // One run along a fresh path from where the point is; movesOff: the road alone. The run's share of
    // a core is returned.
    auto runRoad = [&](bool movesOff) {
        g_laser->Link().InvokeForTest([] {
            g_movedCount = 0;
            g_windowMoves = 0;
            g_moveWallUs = 0;
            g_paintStamps.Reset();
            std::fill(g_moved.begin(), g_moved.end(), Clock::time_point{});
        });
        PlanPath(manager->GetCursorPoint());
        g_moves.store(0);
        g_movesOff.store(movesOff);
        const RoadRun run = MeasureRoad(
            g_armed, pids, kReports, kRatePerSecond,
            [&](size_t n) {
                const auto& step = g_motion[n];
                road.receiver->EmitMotion(static_cast<int8_t>(step.first), static_cast<int8_t>(step.second));
            },
            // A move the road lost under load would hold the run for the whole wait.
            [] { return g_moves.load() >= static_cast<size_t>(kReports - kReports / 100); }, 2000);
        const double percent = run.meter.TotalPercent(run.emitterCpuMs);
        g_movesOff.store(false);

        std::printf("laser road at %d reports/s, %d reports%s, moves reached the laser: %zu\n",
                    kRatePerSecond, kReports, movesOff ? ", the laser's moves left out" : "", g_moves.load());
        if (!movesOff) {
            PrintLatency("report readable -> dot moved on the window's thread", run.emitted, g_moved);
            if (g_paintStamps.Paints() != 0) {
                PrintLatency("report readable -> the next paint of the dot handled", run.emitted,
                             g_paintStamps.Painted());
            } else {
                std::printf("  no paints while armed: the picture moves with the window\n");
            }
            std::printf("  window moves while armed: %zu, each %.0f us on the window's thread; paints: %zu\n",
                        g_windowMoves, g_windowMoves ? g_moveWallUs / g_windowMoves : 0.0,
                        g_paintStamps.Paints());
        }
        PrintRoadCpu(run, kReports);
        return percent;
    };

    RoundTable table;
    RunRounds(kRounds,
              {{"bare reader", [&] { return MeasureBareReader(pids, kReports, kRatePerSecond); }},
               {"bare moved window", [&] { return MeasureMoveFloor(pids); }},
               {"road", [&] { return runRoad(true); }},
               {"laser", [&] { return runRoad(false); }}},
              table);
    PrintRoadCpuHeading(kRounds, kRatePerSecond, kReports);
    table.PrintPhases("%");
    table.PrintRatio("road", {"bare reader"}, 0);
    table.PrintRatio("laser", {"road"}, 0);
    table.PrintRatio("laser", {"road", "bare moved window"}, 1.1);

    EndPresenterRoad(road);
    return true;
}

}  // namespace

int main() { ExitBench(Run()); }
