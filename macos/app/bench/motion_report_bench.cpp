// One motion report of a held Do key, from the HID read to the moved function centre, at 1000 reports
// a second: the receiver behind the HID seam, the device library's reader and parser threads, and the
// central controller on the report thread. The baseline is the same road ending in a controller that
// only keeps the motion. Reported: median, 90th and 99th percentile latency in microseconds.
//
// Run by hand: build-*/native/macos/app/motion_report_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/device/KMBHidThreadManager.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/device/tests/FakeHidApi.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/Screen.h"
#include "macos/platform/UserDefaults.h"
#include "testing/SimulatedReceiver.h"
#include "testing/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReportPeriod = std::chrono::microseconds(1000);

// What the road ends in for the baseline: the motion is kept, nothing else happens.
class MotionSink final : public IMainViewController {
public:
    void keyEventType(int, int, int dx, int, int, double) override { sum_.fetch_add(dx, std::memory_order_release); }
    void presenterVersion(int) override {}
    void hidOffLine() override {}
    int sum() const { return sum_.load(std::memory_order_acquire); }

private:
    std::atomic<int> sum_{0};
};

IMainViewController* g_target = nullptr;
IMainViewController* Target() { return g_target; }

// A Library folder of its own, in place before anything reads or stores the user's settings.
class Home {
public:
    Home()
    {
        mk::LibraryFolder::setPath(folder_.string());
        mk::LibraryFolder::ensureDirectory(folder_.string("Presenter"));
        mk::UserDefaults::resetStandard();
        mk::Screen::setFrames({mk::Rect(0, 0, 1920, 1080)});
    }
    ~Home()
    {
        mk::UserDefaults::resetStandard();
        mk::LibraryFolder::setPath("");
    }

private:
    TempFolder folder_;
};

// The library over one simulated presenter receiver.
class Road {
public:
    Road()
    {
        hid_.Add(receiver_);
        KMBSetHidApi(&hid_);
        KMBSetMainViewControllerProvider(&Target);
        InitKMBControler();
    }
    ~Road()
    {
        KMBSetMainViewControllerProvider(nullptr);
        receiver_.Unplug();
        ExitKMBControler();
        KMBSetHidApi(nullptr);
    }
    SimulatedReceiver& receiver() { return receiver_; }

private:
    SimulatedReceiver receiver_;
    FakeHidApi hid_;
};

template <class Changed>
bool SpinUntil(const Changed& changed)
{
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (!changed()) {
        if (Clock::now() > deadline) return false;
        // The threads the report passes through may need this core.
        std::this_thread::yield();
    }
    return true;
}

// Paces one report a millisecond; each iteration's time is that report's latency.
template <class Moved>
void RunPaced(benchmark::State& state, SimulatedReceiver& receiver, const Moved& moved)
{
    std::vector<double> latencies;
    int8_t dx = 1;
    auto next = Clock::now();
    for (auto _ : state) {
        std::this_thread::sleep_until(next);
        next += kReportPeriod;
        const auto before = moved();
        const auto start = Clock::now();
        receiver.EmitMotion(dx, 0);
        if (!SpinUntil([&] { return moved() != before; })) {
            state.SkipWithError("the report did not arrive");
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e6);
        dx = static_cast<int8_t>(-dx);
        // The window side's main-queue work, outside the measured road.
        mk::MainLoop::runUntilIdle();
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) return;
    state.counters["p50_us"] = latencies[latencies.size() / 2];
    state.counters["p90_us"] = latencies[latencies.size() * 9 / 10];
    state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
}

void BM_MotionToSink(benchmark::State& state)
{
    Home home;
    MotionSink sink;
    g_target = &sink;
    Road road;
    road.receiver().SetLinkFlags(KMB_LINK_LINKED | KMB_LINK_PRESENTER);
    road.receiver().EmitKeys(KMB_KEY_DO);
    RunPaced(state, road.receiver(), [&] { return sink.sum(); });
    g_target = nullptr;
}

void BM_MotionToFunctionCentre(benchmark::State& state)
{
    Home home;
    std::unique_ptr<MainViewController> controller = MainViewController::makeDetached();
    controller->functionSetService()->setIsVersionInfoRequestSuccess(true);
    g_target = controller.get();
    Road road;
    // Gone before the road: the controller's threads end before the library they send through.
    struct DeviceThreadsStop {
        MainViewController& controller;
        ~DeviceThreadsStop() { controller.stopDeviceThreads(); }
    } deviceThreadsStop{*controller};
    MainService& service = *controller->mainService();
    road.receiver().SetLinkFlags(KMB_LINK_LINKED | KMB_LINK_PRESENTER);
    road.receiver().EmitState();
    if (!SpinUntil([&] { return controller->isDeviceConnected(); })) {
        state.SkipWithError("no link");
        return;
    }
    service.setActionType(1);
    road.receiver().EmitKeys(KMB_KEY_DO);
    const bool shown = SpinUntil([&] {
        mk::MainLoop::runUntilIdle();
        return service.isActionWindowShow();
    });
    if (!shown) {
        state.SkipWithError("the spotlight did not show");
        return;
    }
    RunPaced(state, road.receiver(), [&] { return service.functionCenter().x; });
    road.receiver().EmitKeys(0);
    SpinUntil([&] { return controller->remoteDoEventType() == 3; });
    mk::MainLoop::runUntilIdle();
    g_target = nullptr;
}

}  // namespace

BENCHMARK(BM_MotionToSink)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MotionToFunctionCentre)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    mk::MainLoop::bindMainThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // _Exit skips the flush at exit: into a file or pipe the report would still sit in the buffers.
    std::cout.flush();
    std::fflush(nullptr);
    // The library's threads end with the process.
    std::_Exit(EXIT_SUCCESS);
}
