// What the settings window costs on its own thread: the tray's settings entry to the first complete
// paint of the main window, each tab and sub-tab switch (handled and painted), and one step of a
// 100-step slider drag with its write of config.ini; beside them the config.ini write alone, since
// nothing on the window's thread may block longer on a file.
//
// Run: cmake/wine-session.sh wine <build>/windows/app/pages_bench.exe (it needs the virtual display).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "windows/app/program/CMainControl.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/TextUtils.h"
#include "windows/app/util/ZipUtils.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/bench/WineBench.h"

namespace {

using namespace winebench;

constexpr int kRounds = 40;
constexpr int kDragSteps = 100;

// The main window without the device link and threads of start-up.
class WindowOnly final : public CMainControl {
public:
    WindowOnly() : CMainControl(L"MainUI.xml") {}

protected:
    void StartServices() override {}
};

void PumpIdle()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Handles what is queued and paints what is invalid.
void Settle(HWND window)
{
    PumpIdle();
    UpdateWindow(window);
}

void Click(WindowOnly& main, const wchar_t* name)
{
    DuiLib::CControlUI* control = main.GetPaintManager()->FindControl(name);
    if (control == nullptr) return;
    const RECT rc = control->GetPos();
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    SendMessageW(main.GetHWND(), WM_MOUSEMOVE, 0, at);
    SendMessageW(main.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(main.GetHWND(), WM_LBUTTONUP, 0, at);
}

double P95(std::vector<double> us)
{
    if (us.empty()) return 0;
    std::sort(us.begin(), us.end());
    return us[std::min(us.size() - 1, us.size() * 95 / 100)];
}

void Print(const char* what, const std::vector<double>& us)
{
    const Percentiles p = Summarise(us);
    std::printf("  %-34s median %8.1f us  p95 %8.1f us  max %8.1f us  (%zu)\n", what, p.median, P95(us),
                p.max, p.count);
}

// Switches between two controls' pages, timing each click with its paint.
std::vector<double> Switches(WindowOnly& main, const wchar_t* a, const wchar_t* b)
{
    std::vector<double> us;
    for (int i = 0; i < kRounds; ++i) {
        for (const wchar_t* name : {a, b}) {
            const auto start = Clock::now();
            Click(main, name);
            Settle(main.GetHWND());
            us.push_back(UsSince(start, Clock::now()));
        }
    }
    return us;
}

bool Run()
{
    // The resources as start-up leaves them: ImgRes.zip unpacked into the program folder.
    const std::string folder = WideToAnsi(GetModuleDir()) + "\\pages_bench_run";
    CreateDirectoryA(folder.c_str(), nullptr);
    if (UnzipToFolder((WideToAnsi(GetModuleDir()) + "\\ImgRes.zip").c_str(), folder.c_str()) != 0)
        return Fail("ImgRes.zip beside the benchmark could not be unpacked");
    SetCurrentDirectoryA(folder.c_str());
    DuiLib::CPaintManagerUI::SetResourcePath(L"ImgRes");
    CLanguageConfig::SetLanguage(2);
    InitConfigDefaults();
    CPresenterConfig::GetInstance()->Load();
    CPresenterConfig::GetInstance()->SetIsFirstRun(false, true);

    WindowOnly main;
    HWND window =
        main.Create(nullptr, L"Clikora", WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, 0);
    if (window == nullptr) return Fail("no main window (is there a display?)");
    ShowWindow(window, SW_SHOW);
    Settle(window);
    std::printf("settings window, %d rounds, display %dx%d\n", kRounds, GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));

    // The tray's settings entry on a hidden window, to its first complete paint. The entry waits 200 ms
    // before it restores the window, as the tray menu closes.
    std::vector<double> shown;
    for (int i = 0; i < 10; ++i) {
        ShowWindow(window, SW_HIDE);
        Settle(window);
        const auto start = Clock::now();
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(ID_TRAY_SETTING, 0), 0);
        for (;;) {
            PumpIdle();
            if (IsWindowVisible(window) && !GetUpdateRect(window, nullptr, FALSE)) break;
            Sleep(0);
        }
        shown.push_back(UsSince(start, Clock::now()));
    }
    Print("tray settings -> window painted", shown);

    Print("tab switch (functions <-> settings)", Switches(main, L"Bnt_SelectFunction", L"Bnt_SetFunction"));
    Print("sub-tab switch (spotlight <-> magnifier)",
          Switches(main, L"FunSet_Searchlight_Bnt", L"FunSet_Zoom_Bnt"));
    Print("sub-tab switch (laser <-> annotation)",
          Switches(main, L"FunSet_DigitalLaser_Bnt", L"FunSet_Postil_Bnt"));

    // A drag over the darkness slider in 100 steps: each move handled (fill, config.ini) and painted.
    Click(main, L"FunSet_Searchlight_Bnt");
    Settle(window);
    auto* slider = static_cast<DuiLib::CSliderUI*>(
        main.GetPaintManager()->FindControl(L"FunSet_alpha_Slider")->GetInterface(L"Slider"));
    const RECT rc = slider->GetPos();
    const int y = (rc.top + rc.bottom) / 2;
    const int left = rc.left + slider->GetThumbSize().cx / 2;
    const int usable = (rc.right - rc.left) - slider->GetThumbSize().cx;
    std::vector<double> steps;
    std::vector<double> handling;
    std::vector<double> paints;
    for (int round = 0; round < 4; ++round) {
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(left, y));
        Settle(window);
        for (int i = 1; i <= kDragSteps; ++i) {
            const int x = left + (round % 2 == 0 ? i : kDragSteps - i) * usable / kDragSteps;
            const auto start = Clock::now();
            SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
            const auto handled = Clock::now();
            UpdateWindow(window);
            PumpIdle();
            const auto painted = Clock::now();
            steps.push_back(UsSince(start, painted));
            handling.push_back(UsSince(start, handled));
            paints.push_back(UsSince(handled, painted));
        }
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(left, y));
        Settle(window);
    }
    Print("slider step (with config.ini write)", steps);
    Print("  of which handling", handling);
    Print("  of which the paint (and posted work)", paints);

    std::vector<double> writes;
    for (int i = 0; i < 400; ++i) {
        const auto start = Clock::now();
        CPresenterConfig::GetInstance()->SetSearchlightAlpha(51 + i % 200, true);
        writes.push_back(UsSince(start, Clock::now()));
    }
    Print("config.ini write alone", writes);
    PrintWakeFloor();
    return true;
}

}  // namespace

int main() { ExitBench(Run()); }
