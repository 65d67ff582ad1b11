// What one motion report costs in drawing when the spotlight's hole moves by a few points inside a
// window that covers the screen (the several-screens case): redrawing only the old and the new hole,
// against redrawing the whole window. The baseline, in the same run, fills the whole surface once.
#include <benchmark/benchmark.h>

#include <memory>

#include "macos/app/windows/HSearchlightView.h"
#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainLoop.h"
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
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

void BM_BaselineFullSurfaceFill(benchmark::State& state)
{
    mk::Image surface(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        surface.fill(mk::Color::black().withAlpha(0.75));
        benchmark::DoNotOptimize(surface.surface());
    }
}
BENCHMARK(BM_BaselineFullSurfaceFill)->Apply(Sizes);

void BM_SpotlightMoveDirtyRects(benchmark::State& state)
{
    Scene scene(double(state.range(0)), double(state.range(1)));
    for (auto _ : state) scene.move(false);
}
BENCHMARK(BM_SpotlightMoveDirtyRects)->Apply(Sizes);

void BM_SpotlightMoveWholeWindow(benchmark::State& state)
{
    Scene scene(double(state.range(0)), double(state.range(1)));
    for (auto _ : state) scene.move(true);
}
BENCHMARK(BM_SpotlightMoveWholeWindow)->Apply(Sizes);

}  // namespace
