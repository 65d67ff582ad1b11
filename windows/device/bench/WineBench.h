// What the benchmarks under Wine share: CPU of this program and of Wine's server read from their Linux
// stat files (Wine shows them on drive Z:), percentiles, and the floor of one wake between two threads
// measured in the same run, so a figure can be read against what the machine gives at that moment.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace winebench {

using Clock = std::chrono::steady_clock;

double UsSince(Clock::time_point from, Clock::time_point to);
// The whole file (Linux files through drive Z:); false when it cannot be read or is empty.
bool ReadWholeFile(const std::string& path, std::string* text);
// CPU time (user + system) of a Linux process; negative when it cannot be read.
double LinuxCpuMs(const std::string& pid);
// The same from a stat file of a process or of one of its threads ("Z:\proc\<pid>\task\<tid>\stat").
double LinuxStatCpuMs(const std::string& statPath);
std::string EnvText(const char* name);
// The wineserver serving this program: NELVA_WINESERVER_PID, else through Z:\proc\self.
std::string FindWineServer();
// The display server (Xvfb) the Wine session started: NELVA_DISPLAY_SERVER_PID; empty when not known.
std::string FindDisplayServer();
// This program's Linux process (exeName as Linux names it, e.g. "input_road_bench.exe"); empty when
// not found.
std::string FindOwnProcess(const std::string& exeName);
double WindowsProcessCpuMs();
double ThreadCpuMs(HANDLE thread);

// CPU of the program, of Wine's server and of the display server (when known, FindDisplayServer) over
// an interval: every process that works for the program's windows.
class CpuMeter {
public:
    CpuMeter(std::string programPid, std::string serverPid);
    void Start();
    // "program a% + server b% + display c% = d% of a core", with extraProgramMs of the program left out.
    std::string Report(double extraProgramMs = 0) const;
    // The same as a share of one core (program + server + display; -1 when the server cannot be read).
    double TotalPercent(double extraProgramMs = 0) const;
    double WallMs() const;

private:
    double ProgramMs() const;

    std::string programPid_;
    std::string serverPid_;
    std::string displayPid_;
    Clock::time_point wallStart_;
    double programStart_ = 0;
    double serverStart_ = -1;
    double displayStart_ = -1;
};

struct Percentiles {
    size_t count = 0;
    double median = 0, p99 = 0, p999 = 0, max = 0;
};
Percentiles Summarise(std::vector<double> values);

// The wake floor: one hand-off between two threads, the waiter parked, kWakes times each way.
constexpr int kWakes = 1000;
std::vector<double> SrwWakes();
std::vector<double> EventWakes();
std::vector<double> StdCondVarWakes();
void PrintWakes(const char* name, const std::vector<double>& us);
// All three, with a heading.
void PrintWakeFloor();

}  // namespace winebench
