/*
 * Paces reports out of an emitter thread, then turns the time stamps and CPU readings into printed
 * figures. MeasureRoad holds the order together: flag up, meter started, reports emitted, arrivals
 * awaited, meter read, flag down. The emitter's own CPU time is carried along with each run so
 * that it can be taken off the program's share. RunRounds fills a RoundTable with one figure per
 * phase and round, and the table reduces them to medians and same-round ratios through Figure::Of.
 */
#include "windows/device/bench/RoadMeasure.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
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
    // An empty pid stands for unknown. CpuMeter then shows the server as n/a, or falls back to
    // Windows' own process times for the program.
    return "wineserver: " + (pids.server.empty() ? std::string("not found (not counted)") : pids.server) +
           "; program: " + (pids.program.empty() ? std::string("as Windows counts it") : pids.program);
}

void ExitBench(bool ok)
{
    // The flush comes first because ExitProcess bypasses the C runtime's exit, which would
    // otherwise write out buffered text.
    std::fflush(stdout);
    ExitProcess(ok ? 0 : 1);
}

std::wstring ZDrivePath(const char* linuxPath)
{
    std::wstring path = L"Z:";
    // "/home/x" becomes "Z:\home\x". Characters are widened one by one, so the path should be
    // plain ASCII.
    for (const char* c = linuxPath; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path;
}

void StampUpTo(std::vector<Clock::time_point>& stamps, size_t& count, size_t upTo, Clock::time_point at)
{
    // With count 3 and upTo 6, reports 3, 4 and 5 get the same time and count ends at 6. An upTo
    // at or below count changes nothing, so earlier stamps stand.
    for (; count < upTo && count < stamps.size(); ++count) stamps[count] = at;
}

namespace {

using DelayExecution = LONG(WINAPI*)(BOOLEAN alertable, const LARGE_INTEGER* timeout);

// Sleeps until the moment without a call to Wine's server: a sleep that cannot be alerted waits in
// the calling thread alone, where the C++ library's sleep waits on an event in the server.
void SleepUntilQuietly(Clock::time_point until)
{
    // Looked up once, on the first call. It stays null when the export is missing, and the library
    // sleep below takes over.
    static const auto delay = reinterpret_cast<DelayExecution>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDelayExecution")));
    const auto left = until - Clock::now();
    // A moment already past returns at once, so a late emitter catches up by sending back to back.
    if (left <= Clock::duration::zero()) return;
    if (delay == nullptr) {
        std::this_thread::sleep_until(until);
        return;
    }
    // Relative times are negative, in 100 ns.
    LARGE_INTEGER timeout;
    // 250 us left gives 250000 ns / 100, so -2500. The floor of 1 keeps a remainder under 100 ns
    // from becoming zero.
    timeout.QuadPart =
        -std::max<long long>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() / 100);
    delay(FALSE, &timeout);
}

}  // namespace

double EmitPaced(int ratePerSecond, std::vector<Clock::time_point>& emitted,
                 const std::function<void(size_t)>& emit)
{
    // Written by the emitter thread and read only after the join, so it needs no atomic.
    double emitterCpuMs = 0;
    std::thread emitter([&] {
        const double cpuStart = ThreadCpuMs(GetCurrentThread());
        // 8000 reports a second give 125 us. The rate must lie between 1 and 1000000, or there is
        // no usable period.
        const auto period = std::chrono::microseconds(1000000 / ratePerSecond);
        const auto start = Clock::now();
        for (size_t n = 0; n < emitted.size(); ++n) {
            // Due times count from the start, not from the previous report, so one late wake does
            // not delay the rest: at 1000 a second, report 5 is due 5000 us after the start.
            SleepUntilQuietly(start + period * static_cast<long long>(n));
            emitted[n] = Clock::now();
            emit(n);
        }
        emitterCpuMs = ThreadCpuMs(GetCurrentThread()) - cpuStart;
    });
    emitter.join();
    return emitterCpuMs;
}

// reached is indexed like emitted, so it must be at least as long.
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
    // Raised before the first report and lowered only after the meter is read, so the flag covers
    // the whole measured span.
    armed.store(true);
    RoadRun run(reports, pids);
    run.meter.Start();
    run.emitterCpuMs = EmitPaced(ratePerSecond, run.emitted, emit);
    WaitUntil(arrived, std::chrono::milliseconds(waitMs));
    // This quiet time is still inside the meter's wall time. It lowers the percentage, but the
    // cost per report multiplies the wall time back in.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.cpuText = run.meter.Report(run.emitterCpuMs);
    armed.store(false);
    return run;
}

void PrintRoadCpu(const std::string& cpuText, double emitterCpuMs, double percent, double wallMs, int reports)
{
    std::printf("  CPU (emitter thread %.1f ms left out): %s\n", emitterCpuMs, cpuText.c_str());
    // 5% over 2000 ms is 100 ms of CPU; over 1000 reports that is 100 us each. An unknown share
    // prints as -1.0.
    std::printf("  CPU per report: %.1f us of program and server\n",
                percent >= 0 ? percent / 100.0 * wallMs * 1000.0 / reports : -1.0);
    std::fflush(stdout);
}

void PrintRoadCpu(const RoadRun& run, int reports)
{
    // The meter is still running, so CPU spent since the run ended counts here. Call this straight
    // after MeasureRoad.
    PrintRoadCpu(run.cpuText, run.emitterCpuMs, run.meter.TotalPercent(run.emitterCpuMs), run.meter.WallMs(),
                 reports);
}

// Sorts its own copy. {4, 1, 3, 2} gives median (2 + 3) / 2 = 2.5, low 1 and high 4; no values
// give a count of 0.
Figure Figure::Of(std::vector<double> values)
{
    Figure figure;
    if (values.empty()) return figure;
    std::sort(values.begin(), values.end());
    figure.count = values.size();
    figure.median = values.size() % 2 == 1 ? values[values.size() / 2]
                                           : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    figure.low = values.front();
    figure.high = values.back();
    return figure;
}

void RoundTable::Set(int round, const std::string& phase, double value)
{
    // The map sorts by name, so m_order keeps phases in the order they first came. Setting the
    // same phase and round again replaces the figure.
    if (std::find(m_order.begin(), m_order.end(), phase) == m_order.end()) m_order.push_back(phase);
    m_values[phase][round] = value;
}

std::vector<double> RoundTable::Values(const std::string& phase) const
{
    std::vector<double> values;
    const auto found = m_values.find(phase);
    if (found == m_values.end()) return values;
    for (const auto& [round, value] : found->second) values.push_back(value);
    return values;
}

void RoundTable::PrintPhases(const char* unit) const
{
    for (const std::string& phase : m_order) {
        const std::vector<double> values = Values(phase);
        const Figure figure = Figure::Of(values);
        std::printf("  %-44s median %7.2f%s  spread %.2f..%.2f over %zu rounds:", phase.c_str(),
                    figure.median, unit, figure.low, figure.high, figure.count);
        for (double value : values) std::printf(" %.2f", value);
        std::printf("\n");
    }
    std::fflush(stdout);
}

Figure RoundTable::PrintRatio(const std::string& phase, const std::vector<std::string>& over,
                              double target) const
{
    std::string name = phase + " / (";
    for (size_t i = 0; i < over.size(); ++i) name += (i ? " + " : "") + over[i];
    name += ")";
    std::vector<double> ratios;
    const auto found = m_values.find(phase);
    if (found != m_values.end()) {
        for (const auto& [round, value] : found->second) {
            double sum = 0;
            bool whole = true;
            for (const std::string& part : over) {
                const auto values = m_values.find(part);
                // A round lacking any part is dropped whole, so a ratio never rests on a partial
                // sum.
                if (values == m_values.end() || values->second.count(round) == 0) {
                    whole = false;
                    break;
                }
                sum += values->second.at(round);
            }
            // A phase at 6 over parts 2 and 1 gives 2.0. The check on the sum also rules out
            // dividing by zero.
            if (whole && sum > 0) ratios.push_back(value / sum);
        }
    }
    const Figure figure = Figure::Of(ratios);
    std::printf("  ratio %s: median %.3f  spread %.3f..%.3f over %zu rounds", name.c_str(), figure.median,
                figure.low, figure.high, figure.count);
    // The empty case is tested first, because its median of 0 would otherwise pass as met.
    if (target > 0)
        std::printf("; target <= %.2f: %s", target,
                    figure.count == 0         ? "not measured"
                    : figure.median <= target ? "met"
                                              : "NOT met");
    std::printf("\n");
    std::fflush(stdout);
    return figure;
}

void RunRounds(int rounds, const std::vector<Phase>& phases, RoundTable& table)
{
    for (int round = 0; round < rounds; ++round) {
        // Each round starts one phase further on, so no phase always follows the same one.
        for (size_t i = 0; i < phases.size(); ++i) {
            // With three phases, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0.
            const Phase& phase = phases[(i + static_cast<size_t>(round)) % phases.size()];
            const double value = phase.run();
            // Rounds print from 1 but are stored from 0.
            std::printf("round %d: %s %.2f%%\n", round + 1, phase.name.c_str(), value);
            std::fflush(stdout);
            table.Set(round, phase.name, value);
        }
    }
}

void PrintRoadCpuHeading(int rounds, int ratePerSecond, int reports)
{
    std::printf(
        "%d rounds at %d reports/s, %d reports a phase; CPU of program + Wine's server + display "
        "server, the emitter thread's own left out:\n",
        rounds, ratePerSecond, reports);
}

}  // namespace winebench
