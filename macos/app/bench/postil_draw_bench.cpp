// What one new annotation point costs in drawing (the point added to the stroke and the draw window
// redrawn) as finished strokes pile up under it: 10, 100 and 1000 strokes across a full-HD screen.
// The baseline, in the same run, is the same point over no earlier stroke. Each stroke is 20 points
// long; after every stroke the scene is rebuilt (untimed) so that the count stays put.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "macos/app/windows/DrawView.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/Window.h"

namespace {

constexpr double kWidth = 1920;
constexpr double kHeight = 1080;
constexpr int kStrokePoints = 20;

struct Scene {
    explicit Scene(int strokes)
        : window(mk::Rect(0, 0, kWidth, kHeight)),
          view(std::make_shared<DrawView>(mk::Rect(0, 0, kWidth, kHeight)))
    {
        window.setBackgroundColor(mk::Color::clear());
        window.setContentView(view);
        view->setLineWidth(6.0f);
        view->setLineColor(mk::Color::redColor());
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24);
        };
        for (int s = 0; s < strokes; ++s) {
            view->setIsDrawing(true);
            const double x = 40 + next() * (kWidth - 240);
            const double y = 40 + next() * (kHeight - 80);
            for (int i = 0; i < kStrokePoints; ++i)
                view->postilWithPoint(mk::Point{x + 8.0 * i, y + (i % 2) * 5.0});
            view->setIsDrawing(false);
        }
        window.display();
        view->setIsDrawing(true);
        mk::MainLoop::runUntilIdle();
    }
    // One new point of the current stroke, near the middle of the screen.
    void point()
    {
        view->postilWithPoint(mk::Point{900 + 7.0 * n, 500 + (n % 3) * 4.0});
        ++n;
        window.display();
    }
    bool strokeDone() const { return n == kStrokePoints; }

    mk::Window window;
    std::shared_ptr<DrawView> view;
    int n = 0;
};

void BM_PostilNewPoint(benchmark::State& state)
{
    const int strokes = int(state.range(0));
    auto scene = std::make_unique<Scene>(strokes);
    for (auto _ : state) {
        scene->point();
        if (scene->strokeDone()) {
            state.PauseTiming();
            scene = std::make_unique<Scene>(strokes);
            state.ResumeTiming();
        }
    }
    state.counters["strokes"] = strokes;
}
// Strokes 0 is the baseline.
BENCHMARK(BM_PostilNewPoint)
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
