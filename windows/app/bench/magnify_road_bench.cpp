// The magnifier road measured end to end under Wine: a motion report becomes readable at the simulated
// receiver; the HID reader, the parser and the move dispatcher bring it to the key state machine, the
// function manager moves the function point, the magnifier's move thread posts the newest point to the
// dialog's thread, which moves the window there and draws the enlarged frozen screen into it. The
// program is Clikora's own start-up pieces (services, function manager, veil, magnifier) over the
// simulated receiver. Every figure counts Wine's server beside the program; the same run measures the
// floor of one wake between two threads.
//
// Run: cmake/wine-session.sh wine <build>/windows/app/magnify_road_bench.exe (from the build folder; it
// needs the virtual display). NELVA_XVFB_SCREEN=3840x2160x24 gives the 4K display.
#include <windows.h>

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
#include "testing/TestWait.h"
#include "windows/app/bench/PresenterRoad.h"
#include "windows/app/functions/FunctionMgr.h"
#include "windows/app/functions/KMBMagnifyManager.h"
#include "windows/app/functions/Zoom_UI.h"
#include "windows/app/program/ClikoraServices.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/bench/WineBench.h"
#include "windows/ui/UIlib.h"

namespace {

using namespace winebench;

constexpr int kReports = 5000;
constexpr int kRatePerSecond = 1000;
// A snake of one-pixel steps: every report leaves the function point somewhere it has not been yet,
// so the window's place tells which report a draw showed.
constexpr int kRow = 400;

std::vector<Clock::time_point> g_drawn(kReports);
std::atomic<bool> g_armed{false};
// Window thread only.
std::map<std::pair<LONG, LONG>, size_t> g_reportAt;
size_t g_drawnUpTo = 0;
size_t g_draws = 0;
double g_drawWallUs = 0;
double g_drawCpuMs = 0;
HWND g_dialog = nullptr;
KMBMagnifyManager* g_zoom = nullptr;

POINT CentreOf(HWND window)
{
    RECT rc{};
    GetWindowRect(window, &rc);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// After a posted call for the magnifier ran on its thread: the window now sits where the newest drawn
// point put it, and every report up to that point's is on the screen.
void NoteDraw(Clock::time_point at)
{
    const POINT centre = CentreOf(g_dialog);
    const auto it = g_reportAt.find({centre.x, centre.y});
    if (it == g_reportAt.end()) return;
    StampUpTo(g_drawn, g_drawnUpTo, it->second + 1, at);
}

bool Run()
{
    const WinePids pids = FindWinePids("magnify_road_bench.exe");
    std::printf("display %dx%d; %s\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                PidsText(pids).c_str());
    PrintWakeFloor();

    const PresenterRoad road = StartPresenterRoad([] {
        PresenterFunctions functions;
        auto zoom = std::make_unique<KMBMagnifyManager>(ZoomStopCallback{}, [] {
            FunctionMgr* manager = GetClikoraFunctionMgr();
            return manager ? manager->GetCursorPoint() : POINT{0, 0};
        });
        g_zoom = zoom.get();
        functions.magnify = std::move(zoom);
        return functions;
    });
    FunctionMgr* manager = road.manager;
    SimulatedReceiver* receiver = road.receiver;
    if (manager == nullptr || g_zoom == nullptr) return Fail("no function manager");

    // The windows' thread also makes the veil.
    const UINT invoke = DuiLib::CPaintManagerUI::GetInvokeMessage();
    const bool created = StartWindowThread(
        [manager] {
            CreateZoomWindow();
            manager->CreateFunctions();
            g_dialog = g_zoom->GetDialog() ? g_zoom->GetDialog()->GetHWND() : nullptr;
            return g_dialog != nullptr && GetZoomVeil().window != nullptr;
        },
        [invoke](const MSG& msg) {
            // Motion reaches the dialog in a posted take, or at its frame's end when it waited for it.
            const bool timed = (msg.message == invoke || msg.message == WM_TIMER) && msg.hwnd == g_dialog &&
                               g_armed.load();
            const int drawsBefore = g_zoom->GetDialog()->GetDrawCount();
            const auto drawn = DispatchTimed(msg, timed, g_drawWallUs, g_drawCpuMs);
            if (timed) {
                g_draws += static_cast<size_t>(g_zoom->GetDialog()->GetDrawCount() - drawsBefore);
                NoteDraw(drawn);
            }
        });
    if (!created) return Fail("the magnifier windows were not created (is there a display?)");

    if (!LinkPresenter(*receiver)) return false;

    // Fun three times picks the magnifier; Do shows it at the centre and stays held while the remote moves.
    if (!PickAndShow(
            road, {3, std::chrono::milliseconds(100), KMB_FUNCTION_MAGNIFY, "the magnifier"}, g_dialog,
            [] { return g_zoom->GetState() == KMBMagnifyManager::kShown; }, 10000))
        return false;
    RECT shown{};
    GetWindowRect(g_dialog, &shown);
    std::printf("magnifier %ldx%ld, factor %.1f\n", shown.right - shown.left, shown.bottom - shown.top,
                CPresenterConfig::GetInstance()->GetZoomMom());

    // Where each report leaves the function point: the snake starts left of the centre.
    std::vector<std::pair<int, int>> steps(kReports);
    POINT at = manager->GetCursorPoint();
    at.x -= kRow / 2;
    at.y -= kReports / kRow / 2;
    // The first report walks there.
    std::vector<std::pair<int, int>> lead;
    {
        POINT from = manager->GetCursorPoint();
        int dx = at.x - from.x;
        int dy = at.y - from.y;
        while (dx != 0 || dy != 0) {
            const int sx = dx > 100 ? 100 : (dx < -100 ? -100 : dx);
            const int sy = dy > 100 ? 100 : (dy < -100 ? -100 : dy);
            lead.push_back({sx, sy});
            dx -= sx;
            dy -= sy;
        }
    }
    for (const auto& step : lead)
        receiver->EmitMotion(static_cast<int8_t>(step.first), static_cast<int8_t>(step.second));
    if (!WaitUntil([&] { return CentreOf(g_dialog).x == at.x && CentreOf(g_dialog).y == at.y; },
                   std::chrono::seconds(5)))
        return Fail("the magnifier did not follow the lead-in motion");
    POINT walk = at;
    for (int n = 0; n < kReports; ++n) {
        const int row = n / kRow;
        const bool lastOfRow = n % kRow == kRow - 1;
        const int dx = lastOfRow ? 0 : (row % 2 == 0 ? 1 : -1);
        const int dy = lastOfRow ? 1 : 0;
        steps[static_cast<size_t>(n)] = {dx, dy};
        walk.x += dx;
        walk.y += dy;
        g_reportAt[{walk.x, walk.y}] = static_cast<size_t>(n);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const RoadRun run = MeasureRoad(
        g_armed, pids, kReports, kRatePerSecond,
        [&](size_t n) {
            receiver->EmitMotion(static_cast<int8_t>(steps[n].first), static_cast<int8_t>(steps[n].second));
        },
        [&] { return CentreOf(g_dialog).x == walk.x && CentreOf(g_dialog).y == walk.y; }, 3000);

    std::printf("magnifier road at %d reports/s, %d reports\n", kRatePerSecond, kReports);
    PrintLatency("report readable -> magnifier moved and redrawn on its thread", run.emitted, g_drawn);
    std::printf("  redraws on the window's thread while armed: %zu, each %.0f us (%.0f us CPU) with the "
                "takes and frame ends around them\n",
                g_draws, g_draws ? g_drawWallUs / g_draws : 0.0,
                g_draws ? g_drawCpuMs * 1000.0 / g_draws : 0.0);
    PrintRoadCpu(run, kReports);

    EndPresenterRoad(road);
    return true;
}

}  // namespace

int main() { ExitBench(Run()); }
