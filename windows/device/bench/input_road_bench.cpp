// The input road measured end to end: a report becomes readable at the simulated receiver, the HID
// reader takes it, the parser makes a move record and the dispatcher hands it to the key state
// machine. Reports come at 1000 per second; prints latency (median, p99, max) and CPU time per report.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "testing/SimulatedReceiver.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBLog.h"
#include "windows/device/ServiceManager.h"
#include "windows/device/tests/SimulatedHidSeam.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReports = 5000;
constexpr int kRatePerSecond = 1000;

// Each report's number travels in its motion bytes, 7 bits each.
int EncodeX(int n) { return n & 0x7F; }
int EncodeY(int n) { return (n >> 7) & 0x7F; }

class TimingService final : public IPresenterService {
public:
    explicit TimingService(size_t count) : arrived_(count) {}

    void Bind(IFunctionMgr*, DeviceMgr*) override {}
    void DealWithPresenterKeyValue(int, int dx, int dy) override
    {
        const auto now = Clock::now();
        if (!armed_.load()) return;
        const size_t n = static_cast<size_t>(dx | (dy << 7));
        if (n < arrived_.size()) {
            arrived_[n] = now;
            received_.fetch_add(1);
        }
    }
    void DealWithMouseKeyValue(int, int, int, int) override {}

    void Arm() { armed_.store(true); }
    int Received() const { return received_.load(); }
    Clock::time_point Arrived(size_t n) const { return arrived_[n]; }

private:
    std::vector<Clock::time_point> arrived_;
    std::atomic<bool> armed_{false};
    std::atomic<int> received_{0};
};

double ProcessCpuMs()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

double ThreadCpuMs(HANDLE thread)
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(thread, &created, &exited, &kernel, &user);
    auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

template <typename Pred>
bool WaitFor(Pred pred, int ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

int main()
{
    SimulatedReceiver receiver;
    SimulatedHidSeam seam(receiver);
    TimingService service(kReports);
    KMBSetHidSeam(&seam);
    ServiceManager::GetInstance()->SetPresenterService(&service);
    g_bIsInitComplete.store(true);

    InitKMBControler();
    DeviceMgr* devices = ServiceManager::GetInstance()->GetDeviceMgr();
    receiver.EmitState();
    if (!WaitFor([&] { return devices->GetState() == KMB_STATE_CONNECTED; }, 5000)) {
        std::printf("receiver did not connect\n");
        return 1;
    }
    receiver.EmitState();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // What the library costs with nothing coming in (heart-beat, finder, reader polls).
    const double idleStart = ProcessCpuMs();
    const auto idleWall = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double idleCpuPerMs = (ProcessCpuMs() - idleStart) /
                                std::chrono::duration<double, std::milli>(Clock::now() - idleWall).count();

    service.Arm();
    std::vector<Clock::time_point> emitted(kReports);
    double emitterCpuMs = 0;
    const double runCpuStart = ProcessCpuMs();
    const auto runStart = Clock::now();
    std::thread emitter([&] {
        const double cpuStart = ThreadCpuMs(GetCurrentThread());
        const auto period = std::chrono::microseconds(1000000 / kRatePerSecond);
        for (int n = 0; n < kReports; ++n) {
            std::this_thread::sleep_until(runStart + period * n);
            emitted[static_cast<size_t>(n)] = Clock::now();
            receiver.EmitMotion(static_cast<int8_t>(EncodeX(n)), static_cast<int8_t>(EncodeY(n)));
        }
        emitterCpuMs = ThreadCpuMs(GetCurrentThread()) - cpuStart;
    });
    emitter.join();
    WaitFor([&] { return service.Received() >= kReports; }, 5000);
    const double runWallMs = std::chrono::duration<double, std::milli>(Clock::now() - runStart).count();
    const double runCpuMs = ProcessCpuMs() - runCpuStart;

    std::vector<double> latencyUs;
    for (int n = 0; n < kReports; ++n) {
        const auto arrived = service.Arrived(static_cast<size_t>(n));
        if (arrived.time_since_epoch().count() != 0) {
            latencyUs.push_back(
                std::chrono::duration<double, std::micro>(arrived - emitted[static_cast<size_t>(n)]).count());
        }
    }
    std::sort(latencyUs.begin(), latencyUs.end());
    auto at = [&](double q) {
        return latencyUs[static_cast<size_t>(q * static_cast<double>(latencyUs.size() - 1))];
    };

    const double roadCpuMs = runCpuMs - emitterCpuMs - idleCpuPerMs * runWallMs;
    std::printf("input road, simulated receiver at %d reports/s, %d reports\n", kRatePerSecond, kReports);
    std::printf("delivered: %zu of %d\n", latencyUs.size(), kReports);
    if (!latencyUs.empty()) {
        std::printf(
            "latency (report readable -> key state machine): median %.1f us, p99 %.1f us, max %.1f us\n",
            at(0.5), at(0.99), latencyUs.back());
    }
    std::printf("CPU per report: %.1f us (process %.1f ms - emitter %.1f ms - idle %.1f ms over %.0f ms)\n",
                roadCpuMs * 1000.0 / kReports, runCpuMs, emitterCpuMs, idleCpuPerMs * runWallMs, runWallMs);
    std::printf("idle library CPU: %.2f ms per second\n", idleCpuPerMs * 1000.0);

    ExitKMBControler();
    ServiceManager::GetInstance()->SetPresenterService(nullptr);
    KMBSetHidSeam(nullptr);
    return 0;
}
