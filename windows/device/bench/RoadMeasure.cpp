#include "windows/device/bench/RoadMeasure.h"

#include <windows.h>

#include <cstdio>
#include <thread>

#include "testing/TestWait.h"

namespace winebench {

bool Fail(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
    return false;
}

bool Fail(const std::string& what) { return Fail(what.c_str()); }

WinePids FindWinePids(const char* exeName) { return {FindWineServer(), FindOwnProcess(exeName)}; }

std::string PidsText(const WinePids& pids)
{
    return "wineserver: " + (pids.server.empty() ? std::string("not found (not counted)") : pids.server) +
           "; program: " + (pids.program.empty() ? std::string("as Windows counts it") : pids.program);
}

void ExitBench(bool ok)
{
    std::fflush(stdout);
    ExitProcess(ok ? 0 : 1);
}

std::wstring ZDrivePath(const char* linuxPath)
{
    std::wstring path = L"Z:";
    for (const char* c = linuxPath; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path;
}

void StampUpTo(std::vector<Clock::time_point>& stamps, size_t& count, size_t upTo, Clock::time_point at)
{
    for (; count < upTo && count < stamps.size(); ++count) stamps[count] = at;
}

double EmitPaced(int ratePerSecond, std::vector<Clock::time_point>& emitted,
                 const std::function<void(size_t)>& emit)
{
    double emitterCpuMs = 0;
    std::thread emitter([&] {
        const double cpuStart = ThreadCpuMs(GetCurrentThread());
        const auto period = std::chrono::microseconds(1000000 / ratePerSecond);
        const auto start = Clock::now();
        for (size_t n = 0; n < emitted.size(); ++n) {
            std::this_thread::sleep_until(start + period * static_cast<long long>(n));
            emitted[n] = Clock::now();
            emit(n);
        }
        emitterCpuMs = ThreadCpuMs(GetCurrentThread()) - cpuStart;
    });
    emitter.join();
    return emitterCpuMs;
}

void PrintLatency(const char* what, const std::vector<Clock::time_point>& emitted,
                  const std::vector<Clock::time_point>& reached)
{
    std::vector<double> us;
    for (size_t n = 0; n < emitted.size(); ++n) {
        if (reached[n].time_since_epoch().count() != 0) us.push_back(UsSince(emitted[n], reached[n]));
    }
    const Percentiles p = Summarise(us);
    std::printf("  %s (%zu of %zu): median %.1f us  p99 %.1f us  p99.9 %.1f us  max %.1f us\n", what, p.count,
                emitted.size(), p.median, p.p99, p.p999, p.max);
}

RoadRun MeasureRoad(std::atomic<bool>& armed, const WinePids& pids, int reports, int ratePerSecond,
                    const std::function<void(size_t)>& emit, const std::function<bool()>& arrived, int waitMs)
{
    armed.store(true);
    RoadRun run(reports, pids);
    run.meter.Start();
    run.emitterCpuMs = EmitPaced(ratePerSecond, run.emitted, emit);
    WaitUntil(arrived, std::chrono::milliseconds(waitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.cpuText = run.meter.Report(run.emitterCpuMs);
    armed.store(false);
    return run;
}

void PrintRoadCpu(const std::string& cpuText, double emitterCpuMs, double percent, double wallMs, int reports)
{
    std::printf("  CPU (emitter thread %.1f ms left out): %s\n", emitterCpuMs, cpuText.c_str());
    std::printf("  CPU per report: %.1f us of program and server\n",
                percent >= 0 ? percent / 100.0 * wallMs * 1000.0 / reports : -1.0);
    std::fflush(stdout);
}

void PrintRoadCpu(const RoadRun& run, int reports)
{
    PrintRoadCpu(run.cpuText, run.emitterCpuMs, run.meter.TotalPercent(run.emitterCpuMs), run.meter.WallMs(),
                 reports);
}

}  // namespace winebench
