// The input road measured end to end under Wine: a report becomes readable at the simulated receiver,
// the HID reader takes it, the parser makes a move record and the dispatcher hands it to the key state
// machine. Every figure counts Wine's server beside the program, for under Wine each wake of a thread
// may cost a round trip through it, and the display server's. The same run measures the floor of one
// wake between two threads, and alternates the road with its floors over several rounds: the bare
// reader (the same reports read by one thread with no library) and the emitter's pacing alone (which
// wakes no other process: its own thread's CPU is left out of every figure). Ratios compare figures of
// the same round.
//
// Run: cmake/wine-session.sh wine <build>/windows/device/input_road_bench.exe (from the build folder).
// The server is found by NELVA_WINESERVER_PID, else through Z:\proc\self (see FindWineServer).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/SimulatedReceiver.h"
#include "testing/TestWait.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBDeviceHooks.h"
#include "windows/device/ServiceManager.h"
#include "windows/device/bench/BareReader.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/bench/WineBench.h"
#include "windows/device/tests/SimulatedHidSeam.h"

namespace {

using namespace winebench;

constexpr int kReports = 5000;
constexpr int kRatePerSecond = 1000;
constexpr int kIdleNoReceiverMs = 10000;
// Below the 5 s link time-out, so the road starts on a linked remote.
constexpr int kIdleLinkedMs = 4000;
constexpr int kRounds = 5;

// Each report's number travels in its motion bytes, 7 bits each.
// Counted from 1: a report without motion is no move at all, and would never arrive.
int EncodeX(int n) { return (n + 1) & 0x7F; }
int EncodeY(int n) { return ((n + 1) >> 7) & 0x7F; }

class TimingService final : public IPresenterService {
public:
    explicit TimingService(size_t count) : arrived_(count) {}

    void Bind(IFunctionMgr*, DeviceMgr*) override {}
    void DealWithPresenterKeyValue(int, int dx, int dy) override
    {
        const auto now = Clock::now();
        if (!armed_.load()) return;
        const size_t n = static_cast<size_t>(dx | (dy << 7)) - 1;
        if (n < arrived_.size()) {
            arrived_[n] = now;
            received_.fetch_add(1);
        }
    }
    void DealWithMouseKeyValue(int, int, int, int) override {}

    void Arm() { armed_.store(true); }
    // Ready for another run: nothing received yet.
    void Restart()
    {
        armed_.store(false);
        received_.store(0);
        std::fill(arrived_.begin(), arrived_.end(), Clock::time_point{});
    }
    int Received() const { return received_.load(); }
    Clock::time_point Arrived(size_t n) const { return arrived_[n]; }

private:
    std::vector<Clock::time_point> arrived_;
    std::atomic<bool> armed_{false};
    std::atomic<int> received_{0};
};

// Emits kReports motion reports at kRatePerSecond, each carrying its number; returns the emitter's CPU.
double Emit(SimulatedReceiver& receiver, std::vector<Clock::time_point>& emitted)
{
    return EmitPaced(kRatePerSecond, emitted, [&](size_t n) {
        receiver.EmitMotion(static_cast<int8_t>(EncodeX(static_cast<int>(n))),
                            static_cast<int8_t>(EncodeY(static_cast<int>(n))));
    });
}

void PrintLatency(const char* what, const std::vector<double>& us)
{
    Percentiles p = Summarise(us);
    std::printf("  latency (%s): median %.1f us  p99 %.1f us  p99.9 %.1f us  max %.1f us\n", what, p.median,
                p.p99, p.p999, p.max);
}

}  // namespace

int main()
{
    const WinePids pids = FindWinePids("input_road_bench.exe");
    const std::string& serverPid = pids.server;
    const std::string& programPid = pids.program;
    std::printf("%s\n", PidsText(pids).c_str());

    PrintWakeFloor();

    SimulatedReceiver receiver;
    SimulatedHidSeam seam(receiver);
    TimingService service(kReports);
    KMBDeviceHooks hooks;
    hooks.hidSeam = &seam;
    hooks.presenterService = &service;
    hooks.initComplete = true;
    KMBInstallHooks(hooks);

    // Idle with no receiver: the library started and waiting for one.
    receiver.Unplug();
    InitKMBControler();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    CpuMeter idleNone(programPid, serverPid);
    idleNone.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleNoReceiverMs));
    std::printf("idle, no receiver: %s\n", idleNone.Report().c_str());

    // Plugged in: the finder opens it within a second; two reports connect and synchronise.
    receiver.Plug();
    if (!WaitUntil([] { return static_cast<bool>(GetCommandHid()); }, std::chrono::seconds(5))) {
        std::printf("receiver was not opened\n");
        return 1;
    }
    DeviceMgr* devices = ServiceManager::GetInstance()->GetDeviceMgr();
    receiver.EmitState();
    if (!WaitUntil([&] { return devices->GetState() == KMB_STATE_CONNECTED; }, std::chrono::seconds(5))) {
        std::printf("receiver did not connect\n");
        return 1;
    }
    receiver.EmitState();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Idle with the remote linked: heart-beats only.
    CpuMeter idleLinked(programPid, serverPid);
    idleLinked.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleLinkedMs));
    std::printf("idle, receiver linked: %s\n", idleLinked.Report().c_str());

    // One run of the road: the latency of its reports printed, its share of a core returned.
    auto runRoad = [&] {
        service.Restart();
        service.Arm();
        std::vector<Clock::time_point> emitted(kReports);
        CpuMeter road(programPid, serverPid);
        road.Start();
        const double emitterCpuMs = Emit(receiver, emitted);
        WaitUntil([&] { return service.Received() >= kReports; }, std::chrono::seconds(1));
        const double percent = road.TotalPercent(emitterCpuMs);
        const std::string roadCpu = road.Report(emitterCpuMs);

        std::vector<double> latencyUs;
        std::string lost;
        for (int n = 0; n < kReports; ++n) {
            const auto arrived = service.Arrived(static_cast<size_t>(n));
            if (arrived.time_since_epoch().count() != 0) {
                latencyUs.push_back(UsSince(emitted[static_cast<size_t>(n)], arrived));
            } else if (lost.size() < 80) {
                lost += " " + std::to_string(n);
            }
        }
        std::printf("input road at %d reports/s, %d reports, delivered %zu%s%s\n", kRatePerSecond, kReports,
                    latencyUs.size(), lost.empty() ? "" : "; lost:", lost.c_str());
        PrintLatency("report readable -> key state machine", latencyUs);
        std::printf("  CPU (emitter thread %.1f ms left out): %s\n", emitterCpuMs, roadCpu.c_str());
        return percent;
    };

    RoundTable table;
    RunRounds(kRounds,
              {{"bare reader", [&] { return MeasureBareReader(pids, kReports, kRatePerSecond); }},
               {"pacing alone", [&] { return MeasurePacingAlone(pids, kReports, kRatePerSecond); }},
               {"input road", runRoad}},
              table);
    PrintRoadCpuHeading(kRounds, kRatePerSecond, kReports);
    table.PrintPhases("%");
    table.PrintRatio("input road", {"bare reader"}, 1.5);

    ExitKMBControler();
    KMBResetHooks();
    return 0;
}
