// What Clikora costs at rest under Wine: the program is started beside this one, left to settle, then
// every thread of its Linux process and Wine's server are read twice, a measuring time apart. Printed
// per thread: wake-ups a second (voluntary context switches: each is a wait that ended) and CPU; then
// program, server and their sum as a share of one core. Before the program starts, the server alone is
// measured for a few seconds: that is the floor of Wine's own processes (desktop, tray, services).
// Then rounds alternate the program at rest with the program suspended (every thread of it), each
// counting program, server and display: the suspended phase is the floor of Wine's own processes in
// the same round, and what the program costs at rest is the difference.
//
// Run (from the build folder, on the virtual display):
//   cmake/wine-session.sh wine windows/app/idle_bench.exe [Clikora.exe|ClikoraSim.exe]
// NELVA_IDLE_SETTLE_S (20) and NELVA_IDLE_SECONDS (60) set the two times; ClikoraSim takes its script
// from CLIKORA_SIM_SCRIPT as usual (e.g. a linked remote at rest: "link presenter", "state").
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/bench/WineBench.h"

namespace {

using namespace winebench;

struct TaskSample {
    std::string name;
    double cpuMs = 0;
    double switches = 0;
};

// Voluntary context switches from a status file; negative when absent.
double VoluntarySwitches(const std::string& statusPath)
{
    std::string status;
    if (!ReadWholeFile(statusPath, &status)) return -1;
    const std::string key = "\nvoluntary_ctxt_switches:";
    const size_t at = status.find(key);
    return at == std::string::npos ? -1 : std::strtod(status.c_str() + at + key.size(), nullptr);
}

std::map<std::string, TaskSample> SampleTasks(const std::string& pid)
{
    std::map<std::string, TaskSample> tasks;
    const std::string folder = "Z:\\proc\\" + pid + "\\task\\";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return tasks;
    do {
        const std::string tid = found.cFileName;
        if (tid.empty() || tid.find_first_not_of("0123456789") != std::string::npos) continue;
        TaskSample sample;
        ReadWholeFile(folder + tid + "\\comm", &sample.name);
        while (!sample.name.empty() && (sample.name.back() == '\n' || sample.name.back() == '\r'))
            sample.name.pop_back();
        sample.cpuMs = LinuxStatCpuMs(folder + tid + "\\stat");
        sample.switches = VoluntarySwitches(folder + tid + "\\status");
        if (sample.cpuMs >= 0 && sample.switches >= 0) tasks[tid] = sample;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return tasks;
}

struct ProcessSample {
    double cpuMs = -1;
    double switches = -1;
};

ProcessSample SampleProcess(const std::string& pid)
{
    if (pid.empty()) return {};
    return {LinuxCpuMs(pid), VoluntarySwitches("Z:\\proc\\" + pid + "\\status")};
}

DWORD Seconds(const char* name, DWORD fallback)
{
    const std::string text = EnvText(name);
    const long value = text.empty() ? -1 : std::strtol(text.c_str(), nullptr, 10);
    return value > 0 ? static_cast<DWORD>(value) : fallback;
}

// The folder this benchmark lives in, with the trailing backslash.
std::string OwnFolder()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    const size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

void PrintServerFloor(const std::string& server)
{
    constexpr DWORD kFloorMs = 5000;
    const ProcessSample before = SampleProcess(server);
    Sleep(kFloorMs);
    const ProcessSample after = SampleProcess(server);
    if (before.cpuMs < 0 || after.cpuMs < 0) {
        std::printf("server floor: n/a (not under Wine?)\n");
        return;
    }
    std::printf(
        "server floor, Wine's own processes before the program starts (%lu s): %.2f%% of a core, "
        "%.1f wake-ups/s\n",
        kFloorMs / 1000, (after.cpuMs - before.cpuMs) * 100.0 / kFloorMs,
        (after.switches - before.switches) * 1000.0 / kFloorMs);
}

// Suspends (or resumes) every thread of a process; false when a thread could not be reached.
bool SuspendProcess(DWORD processId, bool suspend)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    bool all = true;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId) continue;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
        if (thread == nullptr) {
            all = false;
            continue;
        }
        const DWORD previous = suspend ? SuspendThread(thread) : ResumeThread(thread);
        all = all && previous != static_cast<DWORD>(-1);
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return all;
}

// Rounds of the program at rest and suspended; its cost at rest is the difference, round by round.
void PrintRestAboveFloor(DWORD processId, const std::string& pid, const std::string& server)
{
    constexpr int kRounds = 5;
    const DWORD phaseMs = Seconds("NELVA_IDLE_PHASE_S", 12) * 1000;
    auto measure = [&] {
        CpuMeter meter(pid, server);
        meter.Start();
        Sleep(phaseMs);
        return meter.TotalPercent();
    };
    RoundTable table;
    RunRounds(kRounds,
              {{"at rest", measure},
               {"suspended (Wine's floor)",
                [&] {
                    if (!SuspendProcess(processId, true)) std::printf("  (a thread could not be suspended)\n");
                    const double percent = measure();
                    SuspendProcess(processId, false);
                    return percent;
                }}},
              table);
    const std::vector<double> rest = table.Values("at rest");
    const std::vector<double> floor = table.Values("suspended (Wine's floor)");
    for (size_t round = 0; round < rest.size() && round < floor.size(); ++round) {
        table.Set(static_cast<int>(round), "at rest above the floor", rest[round] - floor[round]);
    }
    std::printf("%d rounds of %lu s; CPU of program + Wine's server + display server:\n", kRounds,
                phaseMs / 1000);
    table.PrintPhases("%");
    const Figure above = Figure::Of(table.Values("at rest above the floor"));
    std::printf("  at rest above the floor: median %.2f%% of a core against a target of 0.70%%: %s\n",
                above.median, above.median <= 0.70 ? "met" : "NOT met");
}

int Run(const std::string& exeName)
{
    const DWORD settleS = Seconds("NELVA_IDLE_SETTLE_S", 20);
    const DWORD measureS = Seconds("NELVA_IDLE_SECONDS", 60);
    const std::string server = FindWineServer();
    PrintServerFloor(server);

    const std::string folder = OwnFolder();
    std::string commandLine = "\"" + folder + exeName + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        std::printf("FAIL: %s did not start (error %lu)\n", exeName.c_str(), GetLastError());
        return 1;
    }
    std::printf("%s started; settling %lu s, then measuring %lu s\n", exeName.c_str(), settleS, measureS);
    std::fflush(stdout);
    int result = 0;
    if (WaitForSingleObject(process.hProcess, settleS * 1000) != WAIT_TIMEOUT) {
        std::printf("FAIL: %s ended while settling\n", exeName.c_str());
        result = 1;
    }
    const std::string pid = result == 0 ? FindOwnProcess(exeName) : std::string();
    if (result == 0 && pid.empty()) {
        std::printf("FAIL: the Linux process of %s was not found (one copy under this prefix only)\n",
                    exeName.c_str());
        result = 1;
    }
    if (result == 0) {
        const std::map<std::string, TaskSample> before = SampleTasks(pid);
        const ProcessSample programBefore = SampleProcess(pid);
        const ProcessSample serverBefore = SampleProcess(server);
        const Clock::time_point start = Clock::now();
        Sleep(measureS * 1000);
        const std::map<std::string, TaskSample> after = SampleTasks(pid);
        const ProcessSample programAfter = SampleProcess(pid);
        const ProcessSample serverAfter = SampleProcess(server);
        const double wallMs = UsSince(start, Clock::now()) / 1000.0;

        struct Row {
            std::string tid, name;
            double wakes, percent;
        };
        std::vector<Row> rows;
        for (const auto& [tid, end] : after) {
            const auto from = before.find(tid);
            // A thread born while measuring counts from zero.
            const TaskSample begin = from != before.end() ? from->second : TaskSample{};
            rows.push_back({tid, end.name, (end.switches - begin.switches) * 1000.0 / wallMs,
                            (end.cpuMs - begin.cpuMs) * 100.0 / wallMs});
        }
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.wakes > b.wakes; });
        std::printf("%s at rest over %.0f ms, by thread (Linux thread id, name):\n", exeName.c_str(), wallMs);
        double allWakes = 0;
        for (const Row& row : rows) {
            allWakes += row.wakes;
            std::printf("  %-8s %-18s %8.1f wake-ups/s  %6.2f%% of a core\n", row.tid.c_str(),
                        row.name.c_str(), row.wakes, row.percent);
        }
        const double program = (programAfter.cpuMs - programBefore.cpuMs) * 100.0 / wallMs;
        std::printf("  program: %zu threads, %.1f wake-ups/s, %.2f%% of a core\n", rows.size(), allWakes,
                    program);
        if (serverBefore.cpuMs >= 0 && serverAfter.cpuMs >= 0) {
            const double serverPercent = (serverAfter.cpuMs - serverBefore.cpuMs) * 100.0 / wallMs;
            std::printf("  server:  %.1f wake-ups/s, %.2f%% of a core\n",
                        (serverAfter.switches - serverBefore.switches) * 1000.0 / wallMs, serverPercent);
            std::printf("program + server = %.2f%% of a core\n", program + serverPercent);
        } else {
            std::printf("server: n/a\n");
        }
        std::fflush(stdout);
        PrintRestAboveFloor(process.dwProcessId, pid, server);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rc = Run(argc > 1 ? argv[1] : "Clikora.exe");
    std::fflush(stdout);
    return rc;
}
