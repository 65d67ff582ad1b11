// What a settings panel costs the user's wait: loading each panel from its interface resource with its
// first refresh and first picture at scale 2, and one step of the spotlight panel's height slider
// (the write to the user defaults, the preview's new hole and the redraw). The CPU column counts every
// thread of the process: the drawing hands work to the dispatch workers. Run from anywhere: the
// interfaces and pictures are read from the sources, the user defaults go to a temporary folder.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "macos/app/bench/SettingsBenchStage.h"
#include "macos/app/services/FunctionSetService.h"
#include "macos/app/settings/FunSetLaserView.h"
#include "macos/app/settings/FunSetMagnifyView.h"
#include "macos/app/settings/FunSetPostilView.h"
#include "macos/app/settings/FunSetSearchLightView.h"
#include "macos/app/settings/FunSetSettingView.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/Window.h"

namespace {

struct Stage {
    SettingsBenchStage base{"settings_panel_bench"};
    std::shared_ptr<FunctionSetService> service = std::make_shared<FunctionSetService>();
    ~Stage()
    {
        service.reset();
        mk::MainLoop::runUntilIdle();
    }
};

Stage& TheStage()
{
    static Stage stage;
    return stage;
}

template <class Panel, void (Panel::*Refresh)(std::shared_ptr<FunctionSetService>)>
void BM_PanelReady(benchmark::State& state, const char* name)
{
    Stage& stage = TheStage();
    for (auto _ : state) {
        auto panel = mk::Nib::loadFirst<Panel>(name, nullptr);
        if (!panel) {
            state.SkipWithError("interface did not load");
            break;
        }
        mk::Window window(panel->frame());
        window.setContentView(panel);
        (panel.get()->*Refresh)(stage.service);
        benchmark::DoNotOptimize(window.display(2.0).pixelAt(0, 0));
    }
}

void BM_SpotlightSliderStep(benchmark::State& state)
{
    Stage& stage = TheStage();
    auto panel = mk::Nib::loadFirst<FunSetSearchLightView>("FunSetSearchLightView", nullptr);
    mk::Window window(panel->frame());
    window.setContentView(panel);
    panel->refreshSearchlightViewForService(stage.service);
    window.display(2.0);
    double value = 60;
    for (auto _ : state) {
        value = value == 60 ? 61 : 60;
        panel->heightSlider->setDoubleValue(value);
        panel->heightSlider->sendAction();
        benchmark::DoNotOptimize(window.display(2.0).pixelAt(0, 0));
    }
    mk::MainLoop::runUntilIdle();
}

void BM_SpotlightPanelReady(benchmark::State& state)
{
    BM_PanelReady<FunSetSearchLightView, &FunSetSearchLightView::refreshSearchlightViewForService>(
        state, "FunSetSearchLightView");
}
void BM_LaserPanelReady(benchmark::State& state)
{
    BM_PanelReady<FunSetLaserView, &FunSetLaserView::refreshLaserViewForService>(state, "FunSetLaserView");
}
void BM_MagnifierPanelReady(benchmark::State& state)
{
    BM_PanelReady<FunSetMagnifyView, &FunSetMagnifyView::refreshMagnifyViewForService>(state,
                                                                                       "FunSetMagnifyView");
}
void BM_AnnotationPanelReady(benchmark::State& state)
{
    BM_PanelReady<FunSetPostilView, &FunSetPostilView::refreshPostilViewForService>(state,
                                                                                    "FunSetPostilView");
}
void BM_DevicePanelReady(benchmark::State& state)
{
    BM_PanelReady<FunSetSettingView, &FunSetSettingView::refreshSettingViewForService>(state,
                                                                                       "FunSetSettingView");
}

BENCHMARK(BM_SpotlightPanelReady)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LaserPanelReady)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MagnifierPanelReady)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AnnotationPanelReady)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DevicePanelReady)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SpotlightSliderStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
