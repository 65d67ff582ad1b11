/*
 * Meters the CPU of Linux processes through Wine's view of /proc on drive Z:, and times hand-offs
 * between two threads. The pid lookups feed CpuMeter, which takes a baseline in Start and works
 * out differences in Report and TotalPercent, so Start must come first. Something unknown travels
 * as an empty pid, then as a negative time, and is tested before it enters a sum. The wake
 * measurements run one shared loop over three ways of signalling and reduce their samples with
 * Summarise.
 */
#include "windows/device/bench/WineBench.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace winebench {

namespace {

// Linux counts process times in ticks of 1/100 s.
constexpr double kTickMs = 10.0;

}  // namespace

// Reads in chunks until nothing more comes, because files under /proc do not tell their size
// beforehand. Zero bytes are kept, which the environment search relies on. An empty file counts as
// a failure.
bool ReadWholeFile(const std::string& path, std::string* text)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[4096];
    size_t n = 0;
    text->clear();
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text->append(buffer, n);
    std::fclose(file);
    return !text->empty();
}

double UsSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// CPU time (user + system) of a Linux process from its stat file as Wine shows it on drive Z:; negative
// when it cannot be read (not under Wine, or the process is gone).
double LinuxCpuMs(const std::string& pid)
{
    // Without this check the path would name no process at all.
    if (pid.empty()) return -1;
    return LinuxStatCpuMs("Z:\\proc\\" + pid + "\\stat");
}

double LinuxStatCpuMs(const std::string& statPath)
{
    std::string stat;
    if (!ReadWholeFile(statPath, &stat)) return -1;
    // The process name stands in parentheses and may itself hold spaces or parentheses, so fields
    // are counted from the last one.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // After the name: state is field 3, utime field 14, stime field 15.
    std::vector<std::string> fields;
    // Skips the parenthesis and the space, so fields[0] is field 3, and utime and stime land at 11
    // and 12. 250 and 50 ticks give 3000 ms.
    size_t at = close + 2;
    while (at < stat.size()) {
        size_t end = stat.find(' ', at);
        if (end == std::string::npos) end = stat.size();
        fields.push_back(stat.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 13) return -1;
    return (std::strtod(fields[11].c_str(), nullptr) + std::strtod(fields[12].c_str(), nullptr)) * kTickMs;
}

std::string EnvText(const char* name)
{
    char value[1024];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    // The call returns 0 for an unset variable and the needed size for one that does not fit; both
    // become empty text.
    return n > 0 && n < sizeof(value) ? std::string(value, n) : std::string();
}

// Wine looks up paths on Z: inside its server, so "Z:\proc\self" is the server serving this program.
std::string FindWineServer()
{
    // A pid given in the environment wins and is used as it stands.
    std::string named = EnvText("NELVA_WINESERVER_PID");
    if (!named.empty()) return named;
    std::string stat;
    // The name is checked because "self" is some other process when the path is not looked up by
    // the server.
    if (!ReadWholeFile("Z:\\proc\\self\\stat", &stat) || stat.find("(wineserver") == std::string::npos)
        return {};
    return stat.substr(0, stat.find(' '));
}

std::string FindDisplayServer()
{
    const std::string named = EnvText("NELVA_DISPLAY_SERVER_PID");
    // An unset variable has no non-digit and passes through as empty. Other text is turned into
    // empty too, since the value becomes part of a path.
    return named.find_first_not_of("0123456789") == std::string::npos ? named : std::string();
}

// This program's Linux process: the one named after exeName whose environment carries this WINEPREFIX.
std::string FindOwnProcess(const std::string& exeName)
{
    // Without a prefix, programs of the same name could not be told apart, so none is chosen.
    const std::string prefix = EnvText("WINEPREFIX");
    if (prefix.empty()) return {};
    const std::string entry = "WINEPREFIX=" + prefix;
    // Linux keeps 15 characters of a process name.
    const std::string comm15 = exeName.substr(0, 15);
    std::vector<std::string> matching;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    do {
        const std::string pid = found.cFileName;
        // /proc also holds entries that are not processes; only all-digit names are pids.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string comm;
        // Compared as a prefix because the file ends in a newline. "benchmark_runner.exe" is
        // looked for as "benchmark_runne".
        if (!ReadWholeFile("Z:\\proc\\" + pid + "\\comm", &comm) || comm.rfind(comm15, 0) != 0) continue;
        std::string environment;
        if (!ReadWholeFile("Z:\\proc\\" + pid + "\\environ", &environment)) continue;
        // Entries are separated by zero bytes and compared whole, so a prefix of /home/a does not
        // match /home/ab.
        for (size_t at = 0; at < environment.size();) {
            size_t end = environment.find('\0', at);
            if (end == std::string::npos) end = environment.size();
            if (environment.compare(at, end - at, entry) == 0) matching.push_back(pid);
            at = end + 1;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Several matches are ambiguous, so the result is empty and the meter uses Windows' times.
    return matching.size() == 1 ? matching.front() : std::string();
}

double WindowsProcessCpuMs()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // These times count in 100 ns, 10000 to the millisecond: 25000000 is 2500 ms.
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

// GetCurrentThread() means whichever thread makes the call, so a thread measuring itself must call
// this on its own.
double ThreadCpuMs(HANDLE thread)
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(thread, &created, &exited, &kernel, &user);
    auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

CpuMeter::CpuMeter(std::string programPid, std::string serverPid)
    : programPid_(std::move(programPid)), serverPid_(std::move(serverPid)), displayPid_(FindDisplayServer())
{
}

// A process that cannot be read leaves a negative baseline, which later readings check for.
void CpuMeter::Start()
{
    wallStart_ = Clock::now();
    programStart_ = ProgramMs();
    serverStart_ = LinuxCpuMs(serverPid_);
    displayStart_ = LinuxCpuMs(displayPid_);
}

// Nothing stops the meter; each call measures up to now.
double CpuMeter::WallMs() const
{
    return std::chrono::duration<double, std::milli>(Clock::now() - wallStart_).count();
}

std::string CpuMeter::Report(double extraProgramMs) const
{
    const double wallMs = WallMs();
    // 250 ms used, 50 ms of it extra, over 1000 ms gives 20%.
    const double program = (ProgramMs() - programStart_ - extraProgramMs) * 100.0 / wallMs;
    const double serverEnd = LinuxCpuMs(serverPid_);
    const double displayEnd = LinuxCpuMs(displayPid_);
    // Both ends must be known, or a -1 would enter the difference as if it were a time.
    const bool displayKnown = displayStart_ >= 0 && displayEnd >= 0;
    const double display = displayKnown ? (displayEnd - displayStart_) * 100.0 / wallMs : 0;
    char displayText[48];
    if (displayKnown)
        std::snprintf(displayText, sizeof(displayText), " + display %.2f%%", display);
    else
        std::snprintf(displayText, sizeof(displayText), " + display n/a");
    char text[200];
    // With the server unknown no total is printed, as it would leave out a main part.
    if (serverStart_ < 0 || serverEnd < 0) {
        std::snprintf(text, sizeof(text), "program %.2f%% + server n/a%s of a core over %.0f ms", program,
                      displayText, wallMs);
    } else {
        const double server = (serverEnd - serverStart_) * 100.0 / wallMs;
        std::snprintf(text, sizeof(text), "program %.2f%% + server %.2f%%%s = %.2f%% of a core over %.0f ms",
                      program, server, displayText, program + server + display, wallMs);
    }
    return text;
}

double CpuMeter::TotalPercent(double extraProgramMs) const
{
    const double wallMs = WallMs();
    const double serverEnd = LinuxCpuMs(serverPid_);
    // The server is required, while an unknown display adds 0. The program needs no check because
    // ProgramMs has a fallback.
    if (serverStart_ < 0 || serverEnd < 0) return -1;
    const double displayEnd = LinuxCpuMs(displayPid_);
    const double display = displayStart_ >= 0 && displayEnd >= 0 ? displayEnd - displayStart_ : 0;
    return (ProgramMs() - programStart_ - extraProgramMs + serverEnd - serverStart_ + display) * 100.0 /
           wallMs;
}

double CpuMeter::ProgramMs() const
{
    const double linux = LinuxCpuMs(programPid_);
    return linux >= 0 ? linux : WindowsProcessCpuMs();
}

// Takes the value at the rank rounded down, without interpolating: of 1000 sorted values, p99 is
// index 989 (0.99 * 999 = 989.01) and p99.9 is index 998.
Percentiles Summarise(std::vector<double> values)
{
    Percentiles p;
    if (values.empty()) return p;
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
    };
    p.count = values.size();
    p.median = at(0.5);
    p.p99 = at(0.99);
    p.p999 = at(0.999);
    p.max = values.back();
    return p;
}

// One hand-off between two threads, the waiter parked as the road's threads are between reports: the
// signalling thread stamps the time and wakes; the waiter reads the time as soon as it runs.
namespace {

// The waiter alone appends samples, and they are read only after the join. Each hand-off ends when
// done passes i, so sentNs is not overwritten before the waiter has read it.
std::vector<double> MeasureWakes(const std::function<void()>& wait, const std::function<void()>& wake,
                                 std::atomic<bool>& quit)
{
    std::vector<double> us;
    // Reserved up front so that no hand-off pays for a reallocation.
    us.reserve(kWakes);
    std::atomic<int64_t> sentNs{0};
    std::atomic<int> done{0};
    std::thread waiter([&] {
        while (true) {
            wait();
            // Checked right after waking, so the final wake adds no sample.
            if (quit.load()) return;
            const auto now = Clock::now();
            us.push_back(static_cast<double>(now.time_since_epoch().count() - sentNs.load()) / 1000.0);
            done.fetch_add(1);
        }
    });
    for (int i = 0; i < kWakes; ++i) {
        // Gives the waiter time to get back into its wait and park.
        Sleep(1);
        // Stamped before the wake, so the cost of the signalling call is included.
        sentNs.store(Clock::now().time_since_epoch().count());
        wake();
        while (done.load() <= i) std::this_thread::yield();
    }
    // Set before the last wake; the other way round, the waiter could park again and the join
    // would hang.
    quit.store(true);
    wake();
    waiter.join();
    return us;
}

}  // namespace

// The flag makes this hold up against spurious wakes, and against a wake sent before the waiter
// sleeps. The locals captured by reference outlive the waiter, as MeasureWakes joins it before
// returning.
std::vector<double> SrwWakes()
{
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE cv = CONDITION_VARIABLE_INIT;
    bool flag = false;
    std::atomic<bool> quit{false};
    return MeasureWakes(
        [&] {
            AcquireSRWLockExclusive(&lock);
            while (!flag) SleepConditionVariableSRW(&cv, &lock, INFINITE, 0);
            flag = false;
            ReleaseSRWLockExclusive(&lock);
        },
        [&] {
            AcquireSRWLockExclusive(&lock);
            flag = true;
            // Released before the wake, so the waiter does not wake into a lock still held.
            ReleaseSRWLockExclusive(&lock);
            WakeConditionVariable(&cv);
        },
        quit);
}

std::vector<double> EventWakes()
{
    // Auto-reset and unsignalled at first: a signal stays until one wait takes it, so no flag is
    // needed.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> quit{false};
    std::vector<double> us =
        MeasureWakes([&] { WaitForSingleObject(event, INFINITE); }, [&] { SetEvent(event); }, quit);
    CloseHandle(event);
    return us;
}

std::vector<double> StdCondVarWakes()
{
    std::mutex lock;
    std::condition_variable cv;
    bool flag = false;
    std::atomic<bool> quit{false};
    return MeasureWakes(
        [&] {
            std::unique_lock<std::mutex> guard(lock);
            // The predicate plays the part of the loop in SrwWakes; clearing the flag afterwards
            // readies the next hand-off.
            cv.wait(guard, [&] { return flag; });
            flag = false;
        },
        [&] {
            {
                // The inner scope frees the mutex before notify_one.
                std::lock_guard<std::mutex> guard(lock);
                flag = true;
            }
            cv.notify_one();
        },
        quit);
}

void PrintWakes(const char* name, const std::vector<double>& us)
{
    Percentiles p = Summarise(us);
    std::printf("  %-30s median %7.1f us  p99 %7.1f us  p99.9 %7.1f us  max %7.1f us\n", name, p.median,
                p.p99, p.p999, p.max);
}

void PrintWakeFloor()
{
    // The three run one after another, so they do not compete for the processor.
    std::printf("wake floor, one hand-off between two threads (%d wakes, waiter parked):\n", kWakes);
    PrintWakes("SRWLOCK + CONDITION_VARIABLE", SrwWakes());
    PrintWakes("Win32 auto-reset event", EventWakes());
    PrintWakes("std::condition_variable", StdCondVarWakes());
}

}  // namespace winebench
