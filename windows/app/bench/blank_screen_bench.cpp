// The blank screen's slide-in with a picture, from the key to the screen covered, and the program's peak
// memory, beside a bare window of the display's size grown in the same steps of 80 pixels every 30 ms
// with a plain colour (this benchmark started again as one), in the same run.
//
// ClikoraSim runs from a folder of its own with the custom key bound to the blank screen and the picture
// chosen; a fresh process per picture and round, so that each peak is the picture's. The pictures are
// made here at run time with GDI+: a 1920 x 1080 and a 12000 x 8000 PNG of gradients and a photo-like
// 6000 x 4000 JPEG (gradients and noise). The key is the held page-down's second report (the custom
// action fires on it); covered is the display's bottom row no longer showing the magenta backdrop,
// polled every millisecond. CPU counts the program, Wine's server and the display server over each
// slide-in. Rounds alternate the order of the cases.
//
// Run (from the build folder, on the virtual display, pinned):
//   taskset -c 6,7 ../../cmake/wine-session.sh wine windows/app/blank_screen_bench.exe
// NELVA_BLANK_ROUNDS (3) rounds; NELVA_BLANK_SHOWS (2) slide-ins per process.
#include <windows.h>

// GDI+ wants min and max from somewhere before its headers.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/ProcessWindow.h"
#include "windows/app/util/ImageUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/bench/WineBench.h"

namespace fs = std::filesystem;
using namespace winebench;

namespace {

constexpr wchar_t kBareArgument[] = L"--bare-slide";
constexpr wchar_t kBareClass[] = L"BlankBenchBareSlide";
constexpr char kBareExe[] = "blank_bare_slide.exe";
constexpr COLORREF kBackdrop = RGB(255, 0, 255);
constexpr int kSlideStep = 80;
constexpr UINT kSlideTickMs = 30;
// The custom action fires on a report of page-down held longer than a second.
constexpr DWORD kHoldMs = 1300;
constexpr DWORD kRelinkMs = 800;
constexpr double kBoundMs = 180000;

double Setting(const char* name, double fallback)
{
    const std::string text = EnvText(name);
    const double value = text.empty() ? -1 : std::strtod(text.c_str(), nullptr);
    return value > 0 ? value : fallback;
}

fs::path OwnExe()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, n));
}

// ---- the bare slide: a plain window of the display's size grown and shrunk as the blank screen is ----

struct BareSlide {
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    int shown = 0;
    bool down = false;
};
BareSlide g_bare;

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_TIMER) {
        BareSlide& s = g_bare;
        s.shown = s.down ? std::min(s.shown + kSlideStep, s.height) : std::max(s.shown - kSlideStep, 0);
        SetWindowPos(window, HWND_TOPMOST, 0, 0, s.width, s.shown, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        if (s.shown == 0 || s.shown == s.height) KillTimer(window, 1);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int RunBareSlide(const std::wstring& name)
{
    HANDLE show = CreateEventW(nullptr, FALSE, FALSE, (name + L"_hold").c_str());
    HANDLE hide = CreateEventW(nullptr, FALSE, FALSE, (name + L"_hide").c_str());
    WNDCLASSW cls{};
    cls.lpfnWndProc = BareProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = kBareClass;
    RegisterClassW(&cls);
    g_bare.width = GetSystemMetrics(SM_CXSCREEN);
    g_bare.height = GetSystemMetrics(SM_CYSCREEN);
    g_bare.window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kBareClass, L"", WS_POPUP | WS_VISIBLE,
                                    0, 0, 0, 0, nullptr, nullptr, cls.hInstance, nullptr);
    const HANDLE events[] = {show, hide};
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(2, events, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0 || woke == WAIT_OBJECT_0 + 1) {
            g_bare.down = woke == WAIT_OBJECT_0;
            SetTimer(g_bare.window, 1, kSlideTickMs, nullptr);
            continue;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

// ---- the pictures ----

struct Picture {
    const char* name;
    int width;
    int height;
    bool photo;  // a JPEG of gradients and noise; else a PNG of gradients
    std::wstring path;
};

// Gradients, a soft pattern and (photo-like) noise; the green never drops below 40, so no pixel is the
// backdrop's magenta.
bool MakePicture(Picture& picture, const fs::path& folder)
{
    CLSID encoder;
    if (!GetEncoderClsid(picture.photo ? L"image/jpeg" : L"image/png", &encoder)) return false;
    std::string file = picture.name;
    std::replace(file.begin(), file.end(), ' ', '_');
    picture.path = (folder / (file + (picture.photo ? ".jpg" : ".png"))).wstring();
    Gdiplus::Bitmap bitmap(picture.width, picture.height, PixelFormat24bppRGB);
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, picture.width, picture.height);
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat24bppRGB, &data) != Gdiplus::Ok)
        return false;
    uint32_t noise = 2463534242u;
    for (int y = 0; y < picture.height; ++y) {
        auto* row = static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        const int g = 64 + y * 128 / picture.height;
        for (int x = 0; x < picture.width; ++x) {
            int r = x * 230 / picture.width;
            int b = 90 + (((x * 16 / picture.width) + (y * 9 / picture.height)) % 2) * 70;
            int gg = g;
            if (picture.photo) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                r += static_cast<int>(noise % 41) - 20;
                gg += static_cast<int>((noise >> 8) % 41) - 20;
                b += static_cast<int>((noise >> 16) % 41) - 20;
            }
            row[3 * x] = static_cast<uint8_t>(std::clamp(b, 0, 255));
            row[3 * x + 1] = static_cast<uint8_t>(std::clamp(gg, 40, 255));
            row[3 * x + 2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
        }
    }
    bitmap.UnlockBits(&data);
    return bitmap.Save(picture.path.c_str(), &encoder, nullptr) == Gdiplus::Ok;
}

// ---- one process of a case ----

struct CaseRun {
    std::vector<double> slideMs;  // each slide-in, key to covered; negative when not covered in the bound
    std::vector<double> cpuMs;
    double peakMb = -1;
    std::string error;
};

double PeakMb(const std::string& pid)
{
    std::string status;
    if (pid.empty() || !ReadWholeFile("Z:\\proc\\" + pid + "\\status", &status)) return -1;
    const size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::strtod(status.c_str() + at + 6, nullptr) / 1024.0;
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

COLORREF BottomPixel()
{
    HDC screen = GetDC(nullptr);
    const COLORREF pixel =
        GetPixel(screen, GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) - 1);
    ReleaseDC(nullptr, screen);
    return pixel;
}

// Polls every millisecond until done() or the bound; the time it took, negative at the bound.
template <typename Done>
double PollMs(Clock::time_point from, Done done)
{
    for (;;) {
        Pump();
        if (done()) return UsSince(from, Clock::now()) / 1000.0;
        if (UsSince(from, Clock::now()) / 1000.0 > kBoundMs) return -1;
        Sleep(1);
    }
}

// Until the process has used under 3 ms of CPU in each of two 300 ms stretches (its start-up done).
void Settle(const std::string& pid)
{
    const Clock::time_point start = Clock::now();
    int quiet = 0;
    double last = LinuxCpuMs(pid);
    while (quiet < 2 && UsSince(start, Clock::now()) < 120e6) {
        Sleep(300);
        Pump();
        const double now = LinuxCpuMs(pid);
        quiet = now - last < 3 ? quiet + 1 : 0;
        last = now;
    }
}

bool StartProgram(const fs::path& exe, const std::wstring& arguments, PROCESS_INFORMATION* process)
{
    std::wstring command = L"\"" + exe.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (CreateProcessW(exe.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           exe.parent_path().wstring().c_str(), &startup, process))
            return true;
        Sleep(200);
    }
    return false;
}

// Starts the program (ClikoraSim with the picture, or the bare slide), lets it settle, then shows and
// hides its cover `shows` times, each slide-in timed from the key to the bottom row covered.
CaseRun RunCase(const fs::path& folder, const Picture* picture, int shows, const std::string& server,
                int serial)
{
    CaseRun run;
    const std::wstring name =
        L"blank_bench_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(serial);
    HANDLE press = CreateEventW(nullptr, FALSE, FALSE, (name + L"_press").c_str());
    HANDLE hold = CreateEventW(nullptr, FALSE, FALSE, (name + L"_hold").c_str());
    HANDLE hide = CreateEventW(nullptr, FALSE, FALSE, (name + L"_hide").c_str());
    fs::path exe;
    std::wstring arguments;
    std::string exeName;
    const wchar_t* coverClass = kBareClass;
    if (picture) {
        const std::string ini =
            "[UpdateVersion]\r\nIsFirstRun=0\r\nIsCheckUpdate=0\r\n[CustomKey]\r\nkey=1\r\n"
            "SelectType=0\r\nSelectIndex=1\r\nImage1Url=file='" +
            WideToAnsi(picture->path) + "'\r\n";
        std::ofstream(folder / "config.ini", std::ios::binary) << ini;
        std::string script = "link presenter\nwait 300\nstate\n";
        const std::string events = WideToAnsi(name);
        for (int i = 0; i < shows; ++i) {
            // The link times out after 5 s without a report, and the reports after that connect again
            // rather than press: two reports of nothing held come first, the link given time to answer.
            const std::string relink = "state\nwait 400\nstate\nwait 400\n";
            script += "await " + events + "_press 600000\n" + relink + "press pagedown\nawait " + events +
                      "_hold 600000\nstate\nrelease\nawait " + events + "_hide 600000\n" + relink +
                      "press pagedown\nrelease\n";
        }
        std::ofstream(folder / "blank_bench.txt", std::ios::binary) << script;
        SetEnvironmentVariableW(L"CLIKORA_SIM_SCRIPT", (folder / "blank_bench.txt").wstring().c_str());
        exe = folder / "ClikoraSim.exe";
        exeName = "ClikoraSim.exe";
        coverClass = L"CBlankScreenUI";
    } else {
        exe = folder / kBareExe;
        arguments = std::wstring(kBareArgument) + L" " + name;
        exeName = kBareExe;
    }
    PROCESS_INFORMATION process{};
    if (!StartProgram(exe, arguments, &process)) {
        run.error = "the program did not start";
        return run;
    }
    HWND cover = nullptr;
    PollMs(Clock::now(), [&] {
        cover = FindProcessWindow(process.dwProcessId, coverClass);
        return cover != nullptr || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
    });
    const std::string pid = FindOwnProcess(exeName);
    if (cover == nullptr) {
        run.error = "no cover window";
    } else if (pid.empty()) {
        run.error = "its Linux process was not found";
    } else {
        Settle(pid);
        if (BottomPixel() != kBackdrop) run.error = "the backdrop does not show at the bottom row";
    }
    for (int i = 0; i < shows && run.error.empty(); ++i) {
        if (picture) {
            SetEvent(press);
            Sleep(kRelinkMs + kHoldMs);
        }
        CpuMeter meter(pid, server);
        meter.Start();
        const Clock::time_point key = Clock::now();
        SetEvent(hold);
        const double ms = PollMs(key, [] { return BottomPixel() != kBackdrop; });
        const double cpuPercent = meter.TotalPercent();
        run.slideMs.push_back(ms);
        run.cpuMs.push_back(cpuPercent >= 0 ? cpuPercent * meter.WallMs() / 100.0 : -1);
        if (ms < 0) {
            run.error = "not covered within the bound";
            break;
        }
        SetEvent(hide);
        const double gone = PollMs(Clock::now(), [&] {
            RECT rc{};
            GetWindowRect(cover, &rc);
            return rc.bottom - rc.top <= 0 && BottomPixel() == kBackdrop;
        });
        if (gone < 0) run.error = "not slid away within the bound";
        Sleep(300);
    }
    run.peakMb = PeakMb(pid);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (HANDLE event : {press, hold, hide}) CloseHandle(event);
    // The cover's process is gone: let the backdrop paint again.
    PollMs(Clock::now(), [] { return BottomPixel() == kBackdrop; });
    return run;
}

std::string Millis(double ms) { return ms < 0 ? "not covered" : std::to_string(static_cast<int>(ms + 0.5)); }

int Run()
{
    const int rounds = static_cast<int>(Setting("NELVA_BLANK_ROUNDS", 3));
    const int shows = static_cast<int>(Setting("NELVA_BLANK_SHOWS", 2));
    const std::string server = FindWineServer();
    std::printf("wineserver: %s, display server: %s\n", server.empty() ? "not found" : server.c_str(),
                FindDisplayServer().empty() ? "not known" : FindDisplayServer().c_str());
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const fs::path folder = fs::path(temp) / ("clikora_blank_bench_" + std::to_string(GetCurrentProcessId()));
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path own = OwnExe();
    for (const char* file : {"ClikoraSim.exe", "ImgRes.zip", "CrashRpt1403.dll", "Hook.dll"}) {
        fs::copy_file(own.parent_path() / file, folder / file, fs::copy_options::overwrite_existing, error);
        if (error) {
            Fail(std::string(file) + ": " + error.message());
            return 1;
        }
    }
    fs::copy_file(own, folder / kBareExe, fs::copy_options::overwrite_existing, error);

    std::vector<Picture> pictures = {{"PNG 1920x1080", 1920, 1080, false, {}},
                                     {"PNG 12000x8000", 12000, 8000, false, {}},
                                     {"JPEG 6000x4000 photo-like", 6000, 4000, true, {}}};
    for (Picture& picture : pictures) {
        const Clock::time_point start = Clock::now();
        if (!MakePicture(picture, folder)) {
            Fail(std::string("could not make ") + picture.name);
            return 1;
        }
        std::printf("made %s (%.1f MB) in %.1f s\n", picture.name,
                    static_cast<double>(fs::file_size(picture.path, error)) / 1e6,
                    UsSince(start, Clock::now()) / 1e6);
    }
    std::fflush(stdout);

    // Magenta under everything, made before any cover.
    WNDCLASSW cls{};
    cls.lpfnWndProc = DefWindowProcW;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.hbrBackground = CreateSolidBrush(kBackdrop);
    cls.lpszClassName = L"BlankBenchBackdrop";
    RegisterClassW(&cls);
    HWND backdrop =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, cls.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0,
                        0, width, height, nullptr, nullptr, cls.hInstance, nullptr);
    UpdateWindow(backdrop);
    PollMs(Clock::now(), [] { return BottomPixel() == kBackdrop; });

    struct Case {
        std::string name;
        const Picture* picture;
    };
    const std::string bare = "bare window " + std::to_string(width) + "x" + std::to_string(height);
    std::vector<Case> cases = {{bare, nullptr}};
    for (const Picture& picture : pictures) cases.push_back({picture.name, &picture});

    RoundTable first, later, cpu, peak;
    int serial = 0;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[(i + static_cast<size_t>(round)) % cases.size()];
            const CaseRun run = RunCase(folder, c.picture, shows, server, ++serial);
            std::printf("round %d: %-28s slide-ins (ms):", round + 1, c.name.c_str());
            for (double ms : run.slideMs) std::printf(" %s", Millis(ms).c_str());
            std::printf("  CPU (ms):");
            for (double ms : run.cpuMs) std::printf(" %.0f", ms);
            std::printf("  peak %.0f MB%s%s\n", run.peakMb,
                        run.error.empty() ? "" : "  FAILED: ", run.error.c_str());
            std::fflush(stdout);
            ok = ok && run.error.empty();
            if (!run.slideMs.empty())
                first.Set(round, c.name, run.slideMs.front() < 0 ? kBoundMs : run.slideMs.front());
            if (run.slideMs.size() > 1) {
                std::vector<double> rest(run.slideMs.begin() + 1, run.slideMs.end());
                for (double& ms : rest) ms = ms < 0 ? kBoundMs : ms;
                later.Set(round, c.name, Figure::Of(rest).median);
            }
            if (!run.cpuMs.empty()) cpu.Set(round, c.name, Figure::Of(run.cpuMs).median);
            if (run.peakMb > 0) peak.Set(round, c.name, run.peakMb);
        }
    }

    std::printf(
        "\n%d rounds, %d slide-ins a process, display %dx%d; a slide-in not covered counts as %.0f ms\n",
        rounds, shows, width, height, kBoundMs);
    std::printf("first slide-in after start, key to screen covered:\n");
    first.PrintPhases(" ms");
    if (shows > 1) {
        std::printf("later slide-ins of the same process:\n");
        later.PrintPhases(" ms");
    }
    std::printf("CPU per slide-in (program + Wine's server + display server):\n");
    cpu.PrintPhases(" ms");
    std::printf("peak memory of the process (VmHWM):\n");
    peak.PrintPhases(" MB");
    std::printf("slide-in over the bare slide of the same round (target 1.5):\n");
    for (const Picture& picture : pictures) {
        std::printf("  first slide-in:\n  ");
        first.PrintRatio(picture.name, {bare}, 1.5);
        if (shows > 1) {
            std::printf("  later slide-ins:\n  ");
            later.PrintRatio(picture.name, {bare}, 1.5);
        }
    }
    const double base = Figure::Of(peak.Values(pictures[0].name)).median;
    for (const Picture& picture : pictures) {
        const double decodedMb = static_cast<double>(picture.width) * picture.height * 4 / (1024.0 * 1024.0);
        const double median = Figure::Of(peak.Values(picture.name)).median;
        std::printf(
            "  peak %-28s %7.0f MB against the 1920x1080 case's %.0f MB + one decoded copy %.0f MB: %s\n",
            picture.name, median, base, decodedMb, median <= base + decodedMb ? "met" : "NOT met");
    }
    std::fflush(stdout);
    DestroyWindow(backdrop);
    fs::remove_all(folder, error);
    return ok ? 0 : 1;
}

}  // namespace

int main()
{
    const std::wstring command = GetCommandLineW();
    const size_t at = command.find(kBareArgument);
    if (at != std::wstring::npos) {
        std::wstring name = command.substr(at + wcslen(kBareArgument));
        name.erase(0, name.find_first_not_of(L' '));
        return RunBareSlide(name);
    }
    const int rc = Run();
    std::fflush(stdout);
    return rc;
}
