// The input road measured end to end under Wine: a report becomes readable at the simulated receiver,
// the HID reader takes it, the parser makes a move record and the dispatcher hands it to the key state
// machine. Every figure counts Wine's server beside the program, for under Wine each wake of a thread
// may cost a round trip through it. The same run measures the floor of one wake between two threads,
// so a figure can be read against what this machine gives at that moment.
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
#include "windows/device/KMBControler.h"
#include "windows/device/KMBDeviceHooks.h"
#include "windows/device/ServiceManager.h"
#include "windows/device/tests/SimulatedHidSeam.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReports = 5000;
constexpr int kRatePerSecond = 1000;
constexpr int kWakes = 1000;
constexpr int kIdleNoReceiverMs = 10000;
// Below the 5 s link time-out, so the road starts on a linked remote.
constexpr int kIdleLinkedMs = 4000;
// Linux counts process times in ticks of 1/100 s.
constexpr double kTickMs = 10.0;

// Each report's number travels in its motion bytes, 7 bits each.
int EncodeX(int n) { return n & 0x7F; }
int EncodeY(int n) { return (n >> 7) & 0x7F; }

double UsSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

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

// CPU time (user + system) of a Linux process from its stat file as Wine shows it on drive Z:; negative
// when it cannot be read (not under Wine, or the process is gone).
double LinuxCpuMs(const std::string& pid)
{
    std::string stat;
    if (pid.empty() || !ReadWholeFile("Z:\\proc\\" + pid + "\\stat", &stat)) return -1;
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // After the name: state is field 3, utime field 14, stime field 15.
    std::vector<std::string> fields;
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
    return n > 0 && n < sizeof(value) ? std::string(value, n) : std::string();
}

// Wine looks up paths on Z: inside its server, so "Z:\proc\self" is the server serving this program.
std::string FindWineServer()
{
    std::string named = EnvText("NELVA_WINESERVER_PID");
    if (!named.empty()) return named;
    std::string stat;
    if (!ReadWholeFile("Z:\\proc\\self\\stat", &stat) || stat.find("(wineserver") == std::string::npos)
        return {};
    return stat.substr(0, stat.find(' '));
}

// This program's Linux process: the one of this name whose environment carries this WINEPREFIX.
std::string FindOwnProcess()
{
    const std::string prefix = EnvText("WINEPREFIX");
    if (prefix.empty()) return {};
    const std::string entry = "WINEPREFIX=" + prefix;
    std::vector<std::string> matching;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    do {
        const std::string pid = found.cFileName;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string comm;
        if (!ReadWholeFile("Z:\\proc\\" + pid + "\\comm", &comm) || comm.rfind("input_road_benc", 0) != 0)
            continue;
        std::string environment;
        if (!ReadWholeFile("Z:\\proc\\" + pid + "\\environ", &environment)) continue;
        for (size_t at = 0; at < environment.size();) {
            size_t end = environment.find('\0', at);
            if (end == std::string::npos) end = environment.size();
            if (environment.compare(at, end - at, entry) == 0) matching.push_back(pid);
            at = end + 1;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return matching.size() == 1 ? matching.front() : std::string();
}

double WindowsProcessCpuMs()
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

// CPU of the program and of the server over an interval.
class CpuMeter {
public:
    CpuMeter(std::string programPid, std::string serverPid)
        : programPid_(std::move(programPid)), serverPid_(std::move(serverPid))
    {
    }

    void Start()
    {
        wallStart_ = Clock::now();
        programStart_ = ProgramMs();
        serverStart_ = LinuxCpuMs(serverPid_);
    }

    // "program a% + server b% = c% of a core", with extraMs of the program left out.
    std::string Report(double extraProgramMs = 0) const
    {
        const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - wallStart_).count();
        const double program = (ProgramMs() - programStart_ - extraProgramMs) * 100.0 / wallMs;
        const double serverEnd = LinuxCpuMs(serverPid_);
        char text[160];
        if (serverStart_ < 0 || serverEnd < 0) {
            std::snprintf(text, sizeof(text), "program %.2f%% + server n/a of a core over %.0f ms", program,
                          wallMs);
        } else {
            const double server = (serverEnd - serverStart_) * 100.0 / wallMs;
            std::snprintf(text, sizeof(text),
                          "program %.2f%% + server %.2f%% = %.2f%% of a core over %.0f ms", program, server,
                          program + server, wallMs);
        }
        return text;
    }

private:
    double ProgramMs() const
    {
        const double linux = LinuxCpuMs(programPid_);
        return linux >= 0 ? linux : WindowsProcessCpuMs();
    }

    std::string programPid_;
    std::string serverPid_;
    Clock::time_point wallStart_;
    double programStart_ = 0;
    double serverStart_ = -1;
};

struct Percentiles {
    size_t count = 0;
    double median = 0, p99 = 0, p999 = 0, max = 0;
};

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
std::vector<double> MeasureWakes(const std::function<void()>& wait, const std::function<void()>& wake,
                                 std::atomic<bool>& quit)
{
    std::vector<double> us;
    us.reserve(kWakes);
    std::atomic<int64_t> sentNs{0};
    std::atomic<int> done{0};
    std::thread waiter([&] {
        while (true) {
            wait();
            if (quit.load()) return;
            const auto now = Clock::now();
            us.push_back(static_cast<double>(now.time_since_epoch().count() - sentNs.load()) / 1000.0);
            done.fetch_add(1);
        }
    });
    for (int i = 0; i < kWakes; ++i) {
        Sleep(1);
        sentNs.store(Clock::now().time_since_epoch().count());
        wake();
        while (done.load() <= i) std::this_thread::yield();
    }
    quit.store(true);
    wake();
    waiter.join();
    return us;
}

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
            ReleaseSRWLockExclusive(&lock);
            WakeConditionVariable(&cv);
        },
        quit);
}

std::vector<double> EventWakes()
{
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
            cv.wait(guard, [&] { return flag; });
            flag = false;
        },
        [&] {
            {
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

template <typename Pred>
bool WaitFor(Pred pred, int ms);

// Emits kReports motion reports at kRatePerSecond, each carrying its number; returns the emitter's CPU.
double Emit(SimulatedReceiver& receiver, std::vector<Clock::time_point>& emitted)
{
    double emitterCpuMs = 0;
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
    return emitterCpuMs;
}

void PrintLatency(const char* what, const std::vector<double>& us)
{
    Percentiles p = Summarise(us);
    std::printf("  latency (%s): median %.1f us  p99 %.1f us  p99.9 %.1f us  max %.1f us\n", what, p.median,
                p.p99, p.p999, p.max);
}

// What the simulated receiver alone costs: the same reports read straight off the seam by one thread,
// with no library. The road's figures include this share.
void MeasureHarness(const std::string& programPid, const std::string& serverPid)
{
    SimulatedReceiver receiver;
    SimulatedHidSeam seam(receiver);
    std::vector<KMBHidCollection> collections = seam.Enumerate();
    KMBHidHandle handle = seam.OpenForRead(collections.front().path);
    std::vector<Clock::time_point> arrived(kReports);
    std::atomic<int> received{0};
    std::thread reader([&] {
        uint8_t report[64];
        while (received.load() < kReports) {
            if (seam.Read(handle, report, KMB_INPUT_REPORT_LENGTH) == 0) return;
            const auto now = Clock::now();
            const size_t n =
                static_cast<size_t>(report[KMB_INPUT_POINT_X] | (report[KMB_INPUT_POINT_Y] << 7));
            if (n < arrived.size()) arrived[n] = now;
            received.fetch_add(1);
        }
    });
    std::vector<Clock::time_point> emitted(kReports);
    CpuMeter cpu(programPid, serverPid);
    cpu.Start();
    const double emitterCpuMs = Emit(receiver, emitted);
    WaitFor([&] { return received.load() >= kReports; }, 1000);
    const std::string cpuText = cpu.Report(emitterCpuMs);
    seam.Cancel(handle);
    reader.join();
    seam.Close(handle);
    std::vector<double> latencyUs;
    for (int n = 0; n < kReports; ++n) {
        if (arrived[static_cast<size_t>(n)].time_since_epoch().count() != 0) {
            latencyUs.push_back(UsSince(emitted[static_cast<size_t>(n)], arrived[static_cast<size_t>(n)]));
        }
    }
    std::printf("simulated receiver alone (one reader thread, no library), %d reports/s:\n", kRatePerSecond);
    PrintLatency("report readable -> reader", latencyUs);
    std::printf("  CPU (emitter thread %.1f ms left out): %s\n", emitterCpuMs, cpuText.c_str());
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
    const std::string serverPid = FindWineServer();
    const std::string programPid = FindOwnProcess();
    std::printf("wineserver: %s; program: %s\n",
                serverPid.empty() ? "not found (not counted)" : serverPid.c_str(),
                programPid.empty() ? "as Windows counts it" : programPid.c_str());

    std::printf("wake floor, one hand-off between two threads (%d wakes, waiter parked):\n", kWakes);
    PrintWakes("SRWLOCK + CONDITION_VARIABLE", SrwWakes());
    PrintWakes("Win32 auto-reset event", EventWakes());
    PrintWakes("std::condition_variable", StdCondVarWakes());
    MeasureHarness(programPid, serverPid);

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
    if (!WaitFor([] { return static_cast<bool>(GetCommandHid()); }, 5000)) {
        std::printf("receiver was not opened\n");
        return 1;
    }
    DeviceMgr* devices = ServiceManager::GetInstance()->GetDeviceMgr();
    receiver.EmitState();
    if (!WaitFor([&] { return devices->GetState() == KMB_STATE_CONNECTED; }, 5000)) {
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

    service.Arm();
    std::vector<Clock::time_point> emitted(kReports);
    CpuMeter road(programPid, serverPid);
    road.Start();
    const double emitterCpuMs = Emit(receiver, emitted);
    WaitFor([&] { return service.Received() >= kReports; }, 1000);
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

    ExitKMBControler();
    KMBResetHooks();
    return 0;
}
