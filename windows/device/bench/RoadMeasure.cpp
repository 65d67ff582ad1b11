#include "windows/device/bench/RoadMeasure.h"

#include <windows.h>

#include <cstdio>

namespace winebench {

bool Fail(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
    return false;
}

std::wstring ZDrivePath(const char* linuxPath)
{
    std::wstring path = L"Z:";
    for (const char* c = linuxPath; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path;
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

void PrintRoadCpu(const CpuMeter& road, const std::string& cpuText, double emitterCpuMs, int reports)
{
    std::printf("  CPU (emitter thread %.1f ms left out): %s\n", emitterCpuMs, cpuText.c_str());
    std::printf("  CPU per report: %.1f us of program and server\n",
                road.TotalPercent(emitterCpuMs) >= 0
                    ? road.TotalPercent(emitterCpuMs) / 100.0 * road.WallMs() * 1000.0 / reports
                    : -1.0);
}

}  // namespace winebench
