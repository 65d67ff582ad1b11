// What the road benchmarks under Wine measure alike: reports emitted at a steady rate from a thread of
// their own, the latency from each report to where it arrived, and the road's CPU per report with the
// emitter left out.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "windows/device/bench/WineBench.h"

namespace winebench {

// Polls pred every millisecond until it holds or ms have passed.
template <typename Pred>
bool WaitFor(Pred pred, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Prints what went wrong; false, so that a run can return it.
bool Fail(const char* what);

// A Linux folder as Wine shows it on drive Z:.
std::wstring ZDrivePath(const char* linuxPath);

// Calls emit(n) for each n below emitted.size(), ratePerSecond of them a second from a thread of its
// own, stamping emitted[n] just before; returns that thread's CPU in ms.
double EmitPaced(int ratePerSecond, std::vector<Clock::time_point>& emitted,
                 const std::function<void(size_t)>& emit);

// Percentiles of emitted[n] -> reached[n] over the reports that arrived (a zero time never did).
void PrintLatency(const char* what, const std::vector<Clock::time_point>& emitted,
                  const std::vector<Clock::time_point>& reached);

// The road's CPU as the meter read it (cpuText), and per report, with the emitter's share left out.
void PrintRoadCpu(const CpuMeter& road, const std::string& cpuText, double emitterCpuMs, int reports);

}  // namespace winebench
