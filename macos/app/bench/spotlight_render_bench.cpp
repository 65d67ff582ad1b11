// What one motion report costs in drawing when the spotlight's hole moves by a few points inside a
// window that covers the screen (the several-screens case): redrawing only the old and the new hole,
// against redrawing the whole window. The baseline, in the same run, fills the whole surface once.
// The dimming is filled on a dispatch worker while the main thread waits, so the CPU column counts
// every thread of the process and the time column is wall time; the counters give each move's wall
// latency and process CPU at the median and the 99th percentile.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "macos/app/windows/HSearchlightView.h"
#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/Screen.h"
#include "macos/platform/Window.h"

namespace {

struct Scene {
    Scene(double w, double h)
        : window(mk::Rect(0, 0, w, h)), view(std::make_shared<HSearchlightView>(mk::Rect(0, 0, w, h)))
    {
        window.setBackgroundColor(mk::Color::black().withAlpha(0.01));
        window.setContentView(view);
        view->setMagnifyScale(1.0);
        view->setSearchlightRect(mk::Rect(w / 2 - 250, h / 2 - 162.5, 500, 325));
        view->setCornerRadio(125);
        view->setFillColor(mk::Color::rgba(0.82, 0.82, 0.82, 0.0));
        view->setMaskColor(mk::Color::black().withAlpha(0.75));
        view->setShouldCursorEnable(true);
        view->drawStart();
        window.display();
        mk::MainLoop::runUntilIdle();
    }
    // One report: the centre moves 3 points and back on the next.
    void move(bool wholeWindow)
    {
        const mk::Rect r = view->searchlightRect();
        step = -step;
        view->searchlightPoint(mk::Point{r.midX() + step, r.midY() + step / 3});
        view->drawStart();
        if (wholeWindow) window.setViewsNeedDisplay();
        window.display();
        // The draw pass posts a small block back to the main queue.
        mk::MainLoop::runUntilIdle();
    }
    mk::Window window;
    std::shared_ptr<HSearchlightView> view;
    double step = 3.0;
};

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})
        ->Args({3840, 2160})
        ->Unit(benchmark::kMicrosecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

double ProcessCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Wall latency and process CPU of each call, at the median and the 99th percentile.
template <class Step>
void MeasureEach(benchmark::State& state, const Step& step)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuUs();
        step();
        cpu.push_back(ProcessCpuUs() - cpuStart);
        wall.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    if (wall.empty()) return;
    auto at = [](std::vector<double>& v, size_t percent) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * percent / 100)];
    };
    state.counters["wall_p50_us"] = at(wall, 50);
    state.counters["wall_p99_us"] = at(wall, 99);
    state.counters["cpu_p50_us"] = at(cpu, 50);
    state.counters["cpu_p99_us"] = at(cpu, 99);
}

void BM_BaselineFullSurfaceFill(benchmark::State& state)
{
    mk::Image surface(int(state.range(0)), int(state.range(1)));
    MeasureEach(state, [&] {
        surface.fill(mk::Color::black().withAlpha(0.75));
        benchmark::DoNotOptimize(surface.surface());
    });
}
BENCHMARK(BM_BaselineFullSurfaceFill)->Apply(Sizes);

void BM_SpotlightMoveDirtyRects(benchmark::State& state)
{
    Scene scene(double(state.range(0)), double(state.range(1)));
    MeasureEach(state, [&] { scene.move(false); });
}
BENCHMARK(BM_SpotlightMoveDirtyRects)->Apply(Sizes);

void BM_SpotlightMoveWholeWindow(benchmark::State& state)
{
    Scene scene(double(state.range(0)), double(state.range(1)));
    MeasureEach(state, [&] { scene.move(true); });
}
BENCHMARK(BM_SpotlightMoveWholeWindow)->Apply(Sizes);

// The kit's composition of a whole screen (the desktop and the visible windows with their alpha), which
// Screen::snapshot and the kit's screen captures make. It stands in for the system's compositor so that
// tests can look at pictures: test machinery, not a cost of Nelva, and the label says so.
void BM_KitScreenComposition(benchmark::State& state)
{
    const double w = double(state.range(0));
    const double h = double(state.range(1));
    mk::Screen::setFrames({mk::Rect(0, 0, w, h)});
    Scene scene(w, h);
    scene.window.orderFront();
    mk::MainLoop::runUntilIdle();
    MeasureEach(state, [&] {
        mk::Image shot = mk::Screen::snapshot(0);
        benchmark::DoNotOptimize(shot.surface());
    });
    state.SetLabel("test machinery (the kit's stand-in for the system compositor), not Nelva's cost");
}
BENCHMARK(BM_KitScreenComposition)->Apply(Sizes);

}  // namespace
