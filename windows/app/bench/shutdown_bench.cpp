// From the tray's close entry to the end of Clikora's process, beside its baseline from the same run: a
// bare window program (this benchmark started again as one) from WM_CLOSE to its end under the same Wine.
// Clikora's figure holds the shutdown's own 1000 ms wait; "above_wait_ms" is what is left besides it.
// Clikora runs without a receiver, from a folder of its own with the settings past the first run.
//
// Run (from the build folder, on the virtual display):
//   cmake/wine-session.sh wine windows/app/shutdown_bench.exe
#include <benchmark/benchmark.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/ProcessWindow.h"

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kBareArgument[] = L"--bare-window";
constexpr wchar_t kBareClass[] = L"ShutdownBenchBareWindow";
constexpr UINT kTrayClose = 1126;
constexpr double kShutdownWaitMs = 1000;
constexpr DWORD kBoundMs = 60000;

using Clock = std::chrono::steady_clock;

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The baseline program: one visible window; WM_CLOSE destroys it and the process ends.
int RunBareWindow()
{
    WNDCLASSW cls{};
    cls.lpfnWndProc = BareProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = kBareClass;
    RegisterClassW(&cls);
    CreateWindowExW(0, kBareClass, L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                    nullptr, cls.hInstance, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

fs::path OwnFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, n)).parent_path();
}

// The process's visible window of that class, once it shows; null when the process ended or the bound
// passed.
HWND WaitForWindow(const PROCESS_INFORMATION& process, const wchar_t* className)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kBoundMs);
    while (Clock::now() < end) {
        if (HWND found = FindProcessWindow(process.dwProcessId, className, true)) return found;
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

bool StartProcess(const fs::path& exe, const std::wstring& arguments, PROCESS_INFORMATION* process)
{
    std::wstring command = L"\"" + exe.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    return CreateProcessW(exe.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          exe.parent_path().wstring().c_str(), &startup, process) != FALSE;
}

// One start, the close posted to the window, and the time until the process has ended.
template <typename Close>
void MeasureCloseToExit(benchmark::State& state, const fs::path& exe, const std::wstring& arguments,
                        const wchar_t* className, Close close)
{
    double sumMs = 0;
    for (auto _ : state) {
        PROCESS_INFORMATION process{};
        if (!StartProcess(exe, arguments, &process)) {
            state.SkipWithError("the program did not start");
            break;
        }
        HWND window = WaitForWindow(process, className);
        if (window == nullptr) {
            TerminateProcess(process.hProcess, 1);
            state.SkipWithError("no window");
        } else {
            const Clock::time_point closed = Clock::now();
            close(window);
            const bool ended = WaitForSingleObject(process.hProcess, kBoundMs) == WAIT_OBJECT_0;
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - closed).count();
            if (!ended) {
                TerminateProcess(process.hProcess, 1);
                state.SkipWithError("still running after the bound");
            } else {
                state.SetIterationTime(ms / 1000.0);
                sumMs += ms;
            }
        }
        WaitForSingleObject(process.hProcess, kBoundMs);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (state.iterations() > 0) state.counters["mean_ms"] = sumMs / static_cast<double>(state.iterations());
}

void BM_BareWindowCloseToExit(benchmark::State& state)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    MeasureCloseToExit(state, fs::path(self), kBareArgument, kBareClass,
                       [](HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); });
}

void BM_ClikoraTrayCloseToExit(benchmark::State& state)
{
    // A folder of its own, as a user would have it: the program, its pictures, crash reporter and hook.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const fs::path folder =
        fs::path(temp) / ("clikora_shutdown_bench_" + std::to_string(GetCurrentProcessId()));
    std::error_code error;
    fs::create_directories(folder, error);
    for (const char* name : {"Clikora.exe", "ImgRes.zip", "CrashRpt1403.dll", "Hook.dll"}) {
        fs::copy_file(OwnFolder() / name, folder / name, fs::copy_options::overwrite_existing, error);
        if (error) {
            state.SkipWithError((std::string(name) + ": " + error.message()).c_str());
            return;
        }
    }
    std::ofstream(folder / "config.ini") << "[UpdateVersion]\r\nIsFirstRun=0\r\nIsCheckUpdate=0\r\n";
    MeasureCloseToExit(state, folder / "Clikora.exe", L"", L"CMainControl",
                       [](HWND window) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(kTrayClose, 0), 0); });
    if (state.iterations() > 0) state.counters["above_wait_ms"] = state.counters["mean_ms"] - kShutdownWaitMs;
    fs::remove_all(folder, error);
}

BENCHMARK(BM_BareWindowCloseToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ClikoraTrayCloseToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (wcsstr(GetCommandLineW(), kBareArgument)) return RunBareWindow();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
