// What the main window costs the user's wait: a click on the status item until the window's first
// whole picture at scale 2 (a fresh controller each time: its interface, the tab bar, the function
// settings page, the services and the window), and one click on a tab until the next picture. Time is
// wall time, and the CPU column counts every thread of the process (the services' and the watchdog's
// too). Run from anywhere: interfaces and pictures come from the sources, the user defaults go to a
// temporary folder.
#include <benchmark/benchmark.h>

#include <memory>

#include "macos/app/bench/SettingsBenchStage.h"
#include "macos/app/controller/MainViewController.h"
#include "macos/app/program/AppDelegate.h"
#include "macos/platform/Application.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/StatusBar.h"
#include "macos/platform/Window.h"

namespace {

SettingsBenchStage& TheStage()
{
    static SettingsBenchStage stage("main_window_bench");
    return stage;
}

// The program after its start, its main window not made yet: the delegate with its status item.
struct Started {
    Started()
    {
        delegate = std::make_unique<AppDelegate>();
        delegate->addMenuStatusBar();
    }
    ~Started()
    {
        mk::StatusBar::system().removeStatusItem(delegate->statusItem());
        mk::Application::shared().setMainWindow(nullptr);
        MainViewController::releaseShared();
        mk::MainLoop::runUntilIdle();
    }
    // A click on the status item up to the first picture of the window. The permission wait the
    // controller starts runs on beside the window and is not waited for, as the user does not.
    const mk::Image& Open()
    {
        delegate->statusItem()->button()->performClick();
        return delegate->window()->display(2.0);
    }
    std::unique_ptr<AppDelegate> delegate;
};

void BM_MainWindowReady(benchmark::State& state)
{
    TheStage();
    for (auto _ : state) {
        state.PauseTiming();
        auto started = std::make_unique<Started>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(started->Open().pixelAt(0, 0));
        state.PauseTiming();
        started.reset();
        state.ResumeTiming();
    }
}

// One click on the tab given, from the tab before it in the bar's order, to the next picture.
void BM_TabSwitch(benchmark::State& state)
{
    TheStage();
    Started started;
    started.Open();
    MainViewController& controller = MainViewController::sharedInstance();
    const int64_t tab = state.range(0);
    const int64_t before = tab == 1 ? 4 : tab == 2 ? 1 : 2;
    auto button = [&](int64_t t) {
        return std::dynamic_pointer_cast<mk::Button>(
            controller.view()->viewWithTag(MainViewController::kTabTagBase + t));
    };
    std::shared_ptr<mk::Window> window = started.delegate->window();
    for (auto _ : state) {
        state.PauseTiming();
        button(before)->performClick();
        window->display(2.0);
        state.ResumeTiming();
        button(tab)->performClick();
        benchmark::DoNotOptimize(window->display(2.0).pixelAt(0, 0));
    }
    if (controller.tabBarSelectedIndex() != static_cast<uint64_t>(tab)) state.SkipWithError("tab not selected");
}

BENCHMARK(BM_MainWindowReady)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_TabSwitch)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
