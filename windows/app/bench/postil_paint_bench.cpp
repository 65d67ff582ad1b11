// What one new point of the annotation costs on screen, after 10, 100 and 1000 strokes are on it: the
// segment drawn into the kept picture plus the paint of what changed, handled on the window's thread.
// The same run measures it on a fresh overlay (no strokes) as the baseline, and one full repaint of the
// overlay for scale (what a point would cost if every stroke were painted again).
//
// Run: cmake/wine-session.sh wine <build>/windows/app/postil_paint_bench.exe (it needs the virtual
// display).
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "windows/app/functions/CPostilWnd.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/bench/WineBench.h"
#include "windows/ui/UIlib.h"

namespace {

using namespace winebench;

constexpr int kPointsPerStroke = 12;
constexpr int kMeasuredPoints = 400;
const int kLevels[] = {10, 100, 1000};

HWND g_overlay = nullptr;
double g_drawUs = 0;
double g_paintUs = 0;
int g_paints = 0;

// Runs this thread's messages until none is left, the paints included; times the overlay's paints.
void PumpIdle()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        const bool paint = msg.message == WM_PAINT && msg.hwnd == g_overlay;
        const auto start = Clock::now();
        DispatchMessageW(&msg);
        if (paint) {
            g_paintUs += UsSince(start, Clock::now());
            ++g_paints;
        }
    }
}

// A point on a wandering path over the display, about 15 pixels from the one before.
POINT PathPoint(int n, const RECT& area)
{
    const double cx = (area.left + area.right) / 2.0;
    const double cy = (area.top + area.bottom) / 2.0;
    const double rx = (area.right - area.left) * 0.4;
    const double ry = (area.bottom - area.top) * 0.4;
    const double t = n * 0.013;
    return {static_cast<LONG>(cx + rx * std::sin(t * 3.1) * std::cos(t * 0.7)),
            static_cast<LONG>(cy + ry * std::sin(t * 2.3 + 1.0))};
}

// Strokes until `strokes` are on the overlay: each starts where the pen is put down (a show while
// shown forgets the last point and keeps the picture).
void DrawStrokes(CPostilWnd& wnd, int from, int strokes, int* pathIndex, const RECT& area)
{
    for (int s = from; s < strokes; ++s) {
        wnd.Show(PathPoint(*pathIndex, area));
        for (int p = 0; p < kPointsPerStroke; ++p) wnd.DrawTo(PathPoint((*pathIndex)++, area));
        PumpIdle();
    }
}

// The measured points: the same 16-pixel steps round the same circle at every level, so that only the
// number of strokes underneath differs.
POINT CirclePoint(int n, const RECT& area)
{
    constexpr double kRadius = 200;
    const double step = 16.0 / kRadius;
    return {static_cast<LONG>((area.left + area.right) / 2 + kRadius * std::cos(n * step)),
            static_cast<LONG>((area.top + area.bottom) / 2 + kRadius * std::sin(n * step))};
}

// One new point at a time: drawn, then every message handled until the change is on screen.
Percentiles MeasurePoints(CPostilWnd& wnd, const RECT& area)
{
    std::vector<double> us;
    us.reserve(kMeasuredPoints);
    wnd.Show(CirclePoint(0, area));
    wnd.DrawTo(CirclePoint(0, area));
    PumpIdle();
    g_paintUs = 0;
    g_paints = 0;
    g_drawUs = 0;
    for (int n = 0; n < kMeasuredPoints; ++n) {
        const auto start = Clock::now();
        wnd.DrawTo(CirclePoint(n + 1, area));
        g_drawUs += UsSince(start, Clock::now());
        PumpIdle();
        us.push_back(UsSince(start, Clock::now()));
    }
    return Summarise(us);
}

void Print(const char* what, const Percentiles& p)
{
    std::printf(
        "  %-26s median %6.1f us  p99 %7.1f us  max %7.1f us  (drawing %.1f us, paint %.1f us over %d "
        "paints)\n",
        what, p.median, p.p99, p.max, g_drawUs / kMeasuredPoints, g_paints ? g_paintUs / g_paints : 0.0,
        g_paints);
}

bool Run()
{
    DuiLib::CPaintManagerUI::SetResourcePath(ZDrivePath(CLIKORA_RESOURCE_DIR).c_str());
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    config->SetLineColor(kPostilRainbow, false);
    config->SetLineSize(8, false);

    CPostilWnd wnd;
    if (!wnd.Create()) return Fail("the overlay was not created (is there a display?)");
    g_overlay = wnd.GetOverlay()->GetHWND();
    const RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    std::printf("annotation: one new point drawn and painted, %d points per level, pen 8, display %ldx%ld\n",
                kMeasuredPoints, area.right, area.bottom);

    int pathIndex = 0;
    wnd.Show(PathPoint(0, area));
    PumpIdle();
    const Percentiles baseline = MeasurePoints(wnd, area);
    Print("baseline (fresh overlay)", baseline);

    // One full repaint of the overlay, for scale.
    std::vector<double> full;
    for (int n = 0; n < 50; ++n) {
        const auto start = Clock::now();
        InvalidateRect(g_overlay, nullptr, FALSE);
        UpdateWindow(g_overlay);
        full.push_back(UsSince(start, Clock::now()));
    }
    const Percentiles fullRepaint = Summarise(full);
    std::printf("  %-28s median %7.1f us\n", "full repaint of the overlay", fullRepaint.median);

    wnd.Hide();
    PumpIdle();
    wnd.Show(PathPoint(0, area));
    PumpIdle();
    int strokes = 0;
    double first = 0;
    double last = 0;
    for (int level : kLevels) {
        DrawStrokes(wnd, strokes, level, &pathIndex, area);
        strokes = level;
        const Percentiles p = MeasurePoints(wnd, area);
        char label[64];
        std::snprintf(label, sizeof(label), "after %d strokes", level);
        Print(label, p);
        if (first == 0) first = p.median;
        last = p.median;
    }
    std::printf("  1000 strokes / 10 strokes: %.2fx (target within 1.5x); 10 strokes / baseline: %.2fx\n",
                first > 0 ? last / first : 0.0, baseline.median > 0 ? first / baseline.median : 0.0);
    wnd.Hide();
    PumpIdle();
    return true;
}

}  // namespace

int main() { ExitBench(Run()); }
