// The magnifier road measured end to end under Wine: a motion report becomes readable at the simulated
// receiver; the HID reader, the parser and the move dispatcher bring it to the key state machine, the
// function manager moves the function point, the magnifier's move thread posts the newest point to the
// dialog's thread, which moves the window there and draws the enlarged frozen screen into it. The
// program is Clikora's own start-up pieces (services, function manager, veil, magnifier) over the
// simulated receiver. Every figure counts Wine's server and the display server beside the program (the
// emitter thread's own CPU left out; it paces without waking the server). The same run measures the
// floor of one wake between two threads, and alternates over several rounds: the bare reader (the
// reports read by one thread, no library), a bare window of the magnifier's size and kind moved and
// redrawn once a frame by a steady timer, the road with the magnifier's moves left out, and the
// magnifier. Ratios compare figures of the same round.
//
// Run: cmake/wine-session.sh wine <build>/windows/app/magnify_road_bench.exe (from the build folder; it
// needs the virtual display). NELVA_XVFB_SCREEN=3840x2160x24 gives the 4K display.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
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
#include "windows/device/bench/BareReader.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/bench/WineBench.h"
#include "windows/ui/UIlib.h"

namespace {

using namespace winebench;

constexpr int kReports = 5000;
constexpr int kRatePerSecond = 1000;
constexpr int kRounds = 5;
// A snake of one-pixel steps: every report leaves the function point somewhere it has not been yet,
// so the window's place tells which report a draw showed. Ten whole rows a run: each run ends above
// where it began, ten pixels lower.
constexpr int kRow = 500;

std::vector<Clock::time_point> g_drawn(kReports);
std::atomic<bool> g_armed{false};
// The road phase: motion reaches the magnifier, which does not pass it on.
std::atomic<bool> g_movesOff{false};
// Window thread only.
std::map<std::pair<LONG, LONG>, size_t> g_reportAt;
size_t g_drawnUpTo = 0;
size_t g_draws = 0;
double g_drawWallUs = 0;
double g_drawCpuMs = 0;
HWND g_dialog = nullptr;
KMBMagnifyManager* g_zoom = nullptr;

// The magnifier as the function manager holds it; its moves left out in the road phase.
class SkippableMagnifier final : public IPresenterFunction {
public:
    explicit SkippableMagnifier(std::unique_ptr<KMBMagnifyManager> inner) : inner_(std::move(inner)) {}

    void Release() override { inner_->Release(); }
    void Create() override { inner_->Create(); }
    bool Show(POINT point) override { return inner_->Show(point); }
    void Move(POINT point) override
    {
        if (!g_movesOff.load()) inner_->Move(point);
    }
    bool Hide(bool force) override { return inner_->Hide(force); }
    bool IsShow() override { return inner_->IsShow(); }
    void SetDoAndUp(POINT point) override { inner_->SetDoAndUp(point); }
    void SetDoAndDown(POINT point) override { inner_->SetDoAndDown(point); }

private:
    std::unique_ptr<KMBMagnifyManager> inner_;
};

// Wine's own cost of moving and redrawing a window of the magnifier's size and kind once a frame, with
// no road: a bare top-most window keyed on black, moved by a steady 16 ms timer and given a picture
// of the screen from memory each frame, for as long as a road run lasts.
constexpr int kRedrawFloorFrames = kReports * 1000 / kRatePerSecond / 16;
constexpr UINT_PTR kRedrawFloorTimer = 1;
struct RedrawFloor {
    int frames = 0;
    int width = 0;
    int height = 0;
    HDC picture = nullptr;
};
RedrawFloor g_redrawFloor;

LRESULT CALLBACK RedrawFloorProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == kRedrawFloorTimer) {
        RedrawFloor& floor = g_redrawFloor;
        ++floor.frames;
        SetWindowPos(hWnd, HWND_TOPMOST, 300 + floor.frames % 500, 300 + floor.frames % 7, floor.width,
                     floor.height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        HDC dc = GetDC(hWnd);
        if (dc) {
            BitBlt(dc, 0, 0, floor.width, floor.height, floor.picture, floor.frames % 3, 0, SRCCOPY);
            ReleaseDC(hWnd, dc);
        }
        ValidateRect(hWnd, nullptr);
        if (floor.frames >= kRedrawFloorFrames) PostQuitMessage(0);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hWnd, &ps);
        BitBlt(ps.hdc, 0, 0, g_redrawFloor.width, g_redrawFloor.height, g_redrawFloor.picture, 0, 0, SRCCOPY);
        EndPaint(hWnd, &ps);
        return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

double MeasureRedrawFloor(const WinePids& pids, int width, int height)
{
    double percent = -1;
    std::thread([&] {
        RedrawFloor& floor = g_redrawFloor;
        floor = RedrawFloor{0, width, height, CreateCompatibleDC(nullptr)};
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width + 3;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !floor.picture) return;
        HGDIOBJ old = SelectObject(floor.picture, bitmap);
        // What the magnifier shows: the screen as it is, black (the key) where the screen is black.
        HDC screen = GetDC(nullptr);
        BitBlt(floor.picture, 0, 0, width + 3, height, screen, 300, 300, SRCCOPY);
        ReleaseDC(nullptr, screen);
        WNDCLASSW wc{};
        wc.lpfnWndProc = RedrawFloorProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MagnifyRedrawFloor";
        RegisterClassW(&wc);
        HWND hWnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT,
                                    wc.lpszClassName, L"", WS_POPUP, 300, 300, width, height, nullptr,
                                    nullptr, wc.hInstance, nullptr);
        if (hWnd) {
            SetLayeredWindowAttributes(hWnd, 0, 0, LWA_COLORKEY);
            std::string report;
            percent = RunFloorWindow(pids, hWnd, kRedrawFloorTimer, 0, nullptr, &report);
            std::printf(
                "move-and-redraw floor, a bare %dx%d keyed window moved and redrawn once a frame: %d "
                "frames, %s\n",
                width, height, floor.frames, report.c_str());
            DestroyWindow(hWnd);
        }
        UnregisterClassW(wc.lpszClassName, wc.hInstance);
        SelectObject(floor.picture, old);
        DeleteObject(bitmap);
        DeleteDC(floor.picture);
        floor.picture = nullptr;
    }).join();
    return percent;
}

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
        functions.magnify = std::make_unique<SkippableMagnifier>(std::move(zoom));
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
            const bool timed =
                (msg.message == invoke || msg.message == WM_TIMER) && msg.hwnd == g_dialog && g_armed.load();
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

    // The snake starts left of and above the centre; the first reports walk there.
    POINT at = manager->GetCursorPoint();
    at.x -= kRow / 2;
    at.y -= 50;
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
    // Apart, as a hand moves: the magnifier's move queue holds two and drops what comes on top.
    for (const auto& step : lead) {
        receiver->EmitMotion(static_cast<int8_t>(step.first), static_cast<int8_t>(step.second));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!WaitUntil([&] { return CentreOf(g_dialog).x == at.x && CentreOf(g_dialog).y == at.y; },
                   std::chrono::seconds(5)))
        return Fail("the magnifier did not follow the lead-in motion");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // One run along the snake from where the point is; movesOff: the road alone. The run's share of a
    // core is returned.
    std::vector<std::pair<int, int>> steps(kReports);
    auto runRoad = [&](bool movesOff) {
        g_zoom->GetLink().InvokeForTest([] {
            g_drawnUpTo = 0;
            g_draws = 0;
            g_drawWallUs = g_drawCpuMs = 0;
            std::fill(g_drawn.begin(), g_drawn.end(), Clock::time_point{});
        });
        POINT walk = manager->GetCursorPoint();
        g_reportAt.clear();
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
        g_movesOff.store(movesOff);
        const RoadRun run = MeasureRoad(
            g_armed, pids, kReports, kRatePerSecond,
            [&](size_t n) {
                receiver->EmitMotion(static_cast<int8_t>(steps[n].first),
                                     static_cast<int8_t>(steps[n].second));
            },
            [&] {
                return movesOff
                           ? manager->GetCursorPoint().x == walk.x && manager->GetCursorPoint().y == walk.y
                           : CentreOf(g_dialog).x == walk.x && CentreOf(g_dialog).y == walk.y;
            },
            3000);
        const double percent = run.meter.TotalPercent(run.emitterCpuMs);
        g_movesOff.store(false);
        if (movesOff) {
            // The magnifier catches up with the point before the next run.
            g_zoom->Move(manager->GetCursorPoint());
            WaitUntil([&] { return CentreOf(g_dialog).x == walk.x && CentreOf(g_dialog).y == walk.y; },
                      std::chrono::seconds(2));
        }

        std::printf("magnifier road at %d reports/s, %d reports%s\n", kRatePerSecond, kReports,
                    movesOff ? ", the magnifier's moves left out" : "");
        if (!movesOff) {
            PrintLatency("report readable -> magnifier moved and redrawn on its thread", run.emitted,
                         g_drawn);
            std::printf(
                "  redraws on the window's thread while armed: %zu, each %.0f us (%.0f us CPU) with "
                "the start and ticks around them\n",
                g_draws, g_draws ? g_drawWallUs / g_draws : 0.0,
                g_draws ? g_drawCpuMs * 1000.0 / g_draws : 0.0);
        }
        PrintRoadCpu(run, kReports);
        return percent;
    };

    const int width = shown.right - shown.left;
    const int height = shown.bottom - shown.top;
    RoundTable table;
    RunRounds(kRounds,
              {{"bare reader", [&] { return MeasureBareReader(pids, kReports, kRatePerSecond); }},
               {"bare moved and redrawn window", [&] { return MeasureRedrawFloor(pids, width, height); }},
               {"road", [&] { return runRoad(true); }},
               {"magnifier", [&] { return runRoad(false); }}},
              table);
    PrintRoadCpuHeading(kRounds, kRatePerSecond, kReports);
    table.PrintPhases("%");
    table.PrintRatio("road", {"bare reader"}, 0);
    table.PrintRatio("magnifier", {"road"}, 0);
    table.PrintRatio("magnifier", {"road", "bare moved and redrawn window"}, 1.1);

    EndPresenterRoad(road);
    return true;
}

}  // namespace

int main() { ExitBench(Run()); }
