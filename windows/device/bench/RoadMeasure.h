// What the road benchmarks under Wine measure alike: reports emitted at a steady rate from a thread of
// their own, the latency from each report to where it arrived, and the road's CPU per report with the
// emitter left out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "windows/device/bench/WineBench.h"

namespace winebench {

// Prints what went wrong; false, so that a run can return it.
bool Fail(const char* what);
bool Fail(const std::string& what);

// The Linux processes whose CPU the figures count: Wine's server and this program.
struct WinePids {
    std::string server;
    std::string program;
};
WinePids FindWinePids(const char* exeName);
// "wineserver: ...; program: ...", saying what is not counted or counted otherwise.
std::string PidsText(const WinePids& pids);

// Flushes what was printed and ends the process at once, 0 when ok, else 1: the windows, their
// workers and the services go with it, as tearing a window down from here would touch it off its own
// thread.
[[noreturn]] void ExitBench(bool ok);

// A Linux folder as Wine shows it on drive Z:.
std::wstring ZDrivePath(const char* linuxPath);

// Stamps `at` on every report from count up to, not including, upTo (or the last), and moves count on.
void StampUpTo(std::vector<Clock::time_point>& stamps, size_t& count, size_t upTo, Clock::time_point at);

// Calls emit(n) for each n below emitted.size(), ratePerSecond of them a second from a thread of its
// own, stamping emitted[n] just before; returns that thread's CPU in ms. The thread paces itself
// without waking Wine's server, so the server's figure holds the road's work alone.
double EmitPaced(int ratePerSecond, std::vector<Clock::time_point>& emitted,
                 const std::function<void(size_t)>& emit);

// Percentiles of emitted[n] -> reached[n] over the reports that arrived (a zero time never did).
void PrintLatency(const char* what, const std::vector<Clock::time_point>& emitted,
                  const std::vector<Clock::time_point>& reached);

// One measured run of a road.
struct RoadRun {
    RoadRun(int reports, const WinePids& pids)
        : emitted(static_cast<size_t>(reports)), meter(pids.program, pids.server)
    {
    }

    std::vector<Clock::time_point> emitted;
    CpuMeter meter;
    double emitterCpuMs = 0;
    // The meter's text as the run ended.
    std::string cpuText;
};
// Armed for the run: the reports emitted (EmitPaced), then at most waitMs until arrived() holds and
// 100 ms for the road to go quiet; the meter read, then disarmed.
RoadRun MeasureRoad(std::atomic<bool>& armed, const WinePids& pids, int reports, int ratePerSecond,
                    const std::function<void(size_t)>& emit, const std::function<bool()>& arrived,
                    int waitMs);

// The road's CPU as the meter read it (cpuText), and per report from its share of a core (percent,
// negative when unknown) over wallMs, with the emitter's share left out; the last figures of a run, so
// flushed.
void PrintRoadCpu(const std::string& cpuText, double emitterCpuMs, double percent, double wallMs,
                  int reports);
// The same with the share and the wall time read from the run's meter now.
void PrintRoadCpu(const RoadRun& run, int reports);

// Median and spread of one figure over the rounds of a run.
struct Figure {
    size_t count = 0;
    double median = 0, low = 0, high = 0;
    static Figure Of(std::vector<double> values);
};

// The figures of a run by phase and round, so that a ratio compares figures of the same round.
class RoundTable {
public:
    void Set(int round, const std::string& phase, double value);
    std::vector<double> Values(const std::string& phase) const;
    // Each phase: median, spread and every round's figure.
    void PrintPhases(const char* unit) const;
    // phase over the sum of the phases named in over, round by round; the median against target (none
    // when 0).
    Figure PrintRatio(const std::string& phase, const std::vector<std::string>& over, double target) const;

private:
    std::vector<std::string> m_order;
    std::map<std::string, std::map<int, double>> m_values;
};

// One phase of a run: run() measures it and returns its figure (a share of a core, in percent).
struct Phase {
    std::string name;
    std::function<double()> run;
};
// The phases alternated over rounds, each round starting one phase later; each figure printed as it
// comes and kept in the table.
void RunRounds(int rounds, const std::vector<Phase>& phases, RoundTable& table);
// The heading of a road run's CPU table: what was counted and what was left out.
void PrintRoadCpuHeading(int rounds, int ratePerSecond, int reports);

}  // namespace winebench
