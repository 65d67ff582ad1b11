// Clikora.exe and ClikoraSim.exe themselves, each copied with ImgRes.zip, the crash reporter and the
// keyboard hook into a fresh program folder.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "testing/TestWait.h"
#include "windows/app/e2e/ProgramTestSupport.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace fs = std::filesystem;

namespace {

// The underline of the selected tab.
constexpr DWORD kUnderline = 0x00ABFA;
constexpr UINT kTrayNotify = 1124;

class ClikoraProgram : public ProgramTest {
protected:
    // The crash reporter is linked at load time: without it the program does not start.
    ClikoraProgram()
        : ProgramTest({"Clikora.exe", "ClikoraSim.exe", "ImgRes.zip", "CrashRpt1403.dll", "Hook.dll"})
    {
    }

    // Presses at a client point, moves the cursor by (dx, dy) and lets go; each step handled before the
    // next, as the window reads the cursor itself.
    static void Drag(HWND window, int x, int y, int dx, int dy)
    {
        RECT rc{};
        GetWindowRect(window, &rc);
        DWORD_PTR result = 0;
        SetCursorPos(rc.left + x, rc.top + y);
        SendMessageTimeoutW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y), SMTO_NORMAL, 5000, &result);
        SetCursorPos(rc.left + x + dx, rc.top + y + dy);
        SendMessageTimeoutW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y + dy), SMTO_NORMAL, 5000,
                            &result);
        SendMessageTimeoutW(window, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy), SMTO_NORMAL, 5000, &result);
    }
};

TEST_F(ClikoraProgram, StartsOnceShowsItsWindowAndEndsFromTheTray)
{
    Program first = Start(L"Clikora.exe");
    ASSERT_NE(first.process, nullptr);
    HWND mainWindow = WaitForMainWindow(first);
    ASSERT_NE(mainWindow, nullptr) << "no main window";
    // The hidden window of the entry is there too, never shown.
    HWND hidden = FindWindowOf(first.id, L"CLIKORA");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));

    RECT rc{};
    GetWindowRect(mainWindow, &rc);
    EXPECT_EQ(rc.right - rc.left, 850);
    EXPECT_EQ(rc.bottom - rc.top, 640);

    // The screen shows the window where it says it is: its background inside (below the demonstration
    // layer), not around it.
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ScreenCapture capture;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return capture.FromRect(screen) && capture.At(rc.left + 400, rc.top + 450) == kMainBackground;
        },
        std::chrono::seconds(10), kPoll));
    capture.SavePng((kBinaryDir / "clikora_e2e_main_window.png").wstring());
    EXPECT_EQ(capture.At(rc.left + 2, rc.top + 2), kMainBackground);
    EXPECT_EQ(capture.At(rc.right - 3, rc.bottom - 3), kMainBackground);
    if (rc.left > 0) {
        EXPECT_NE(capture.At(rc.left - 1, rc.top + 300), kMainBackground);
    }
    if (rc.right < screen.right) {
        EXPECT_NE(capture.At(rc.right, rc.top + 300), kMainBackground);
    }

    // A second start ends at once, without a window.
    Program second = Start(L"Clikora.exe");
    ASSERT_NE(second.process, nullptr);
    ASSERT_TRUE(WaitForExit(second));
    EXPECT_EQ(ExitCode(second.process), 0u);
    EXPECT_EQ(FindWindowOf(second.id, L"CMainControl"), nullptr);
    EXPECT_FALSE(Exited(first.process));

    // Its settings and log live in the program folder.
    EXPECT_TRUE(fs::exists(folder_.child("config.ini")));
    EXPECT_TRUE(fs::exists(folder_.child("ImgRes") / "skin" / "MainUI.xml"));

    ASSERT_TRUE(EndsFromTheTray(mainWindow, first));

    // The single-instance mutex went with it: the program starts again.
    Program again = Start(L"Clikora.exe");
    HWND againWindow = WaitForMainWindow(again);
    ASSERT_NE(againWindow, nullptr);
    ASSERT_TRUE(EndsFromTheTray(againWindow, again));
}

// The function order and enable texts are read before the log runs: a damaged one still gets its line
// in the day's log.
TEST_F(ClikoraProgram, DamagedFunctionTextsReadAtStartAreLogged)
{
    WriteConfigPastFirstRun(
        "[FunSelect]\r\nNewVersion=1\r\nSelValue=122222\r\nIsUsed=11x110\r\n"
        "Mouse_SelValue=123456\r\n");
    Program program = Start(L"Clikora.exe");
    HWND mainWindow = WaitForMainWindow(program);
    ASSERT_NE(mainWindow, nullptr);
    auto logged = [&](const char* line) { return LogText(folder_.path()).find(line) != std::string::npos; };
    EXPECT_TRUE(WaitUntil([&] { return logged("config.ini SelValue=122222 is damaged, 123456 used"); },
                          std::chrono::seconds(10), kPoll))
        << LogText(folder_.path());
    EXPECT_TRUE(WaitUntil([&] { return logged("config.ini IsUsed=11x110 is damaged, 111110 used"); },
                          std::chrono::seconds(10), kPoll))
        << LogText(folder_.path());
    ASSERT_TRUE(EndsFromTheTray(mainWindow, program));
}

TEST_F(ClikoraProgram, TabsMoveTheUnderlineTheTopDragsAndCloseHidesToTheTray)
{
    Program program = Start(L"Clikora.exe");
    HWND mainWindow = WaitForMainWindow(program);
    ASSERT_NE(mainWindow, nullptr);
    // The function settings page is the first one shown.
    ASSERT_TRUE(WaitUntil([&] { return ScreenPixel(mainWindow, 250, 118) == kUnderline; },
                          std::chrono::seconds(10), kPoll));

    // The about tab: its underline sits where the hidden timer tab's would.
    Click(mainWindow, 420, 90);
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(mainWindow, 420, 118) == kUnderline; },
                          std::chrono::seconds(5), kPoll));
    EXPECT_NE(ScreenPixel(mainWindow, 250, 118), kUnderline);
    ScreenCapture capture;
    ASSERT_TRUE(capture.FromWindow(mainWindow));
    capture.SavePng((kBinaryDir / "clikora_e2e_about_tab.png").wstring());

    // The top 50 pixels drag the window; further down nothing moves.
    RECT before{};
    GetWindowRect(mainWindow, &before);
    Drag(mainWindow, 300, 20, 40, 30);
    RECT after{};
    GetWindowRect(mainWindow, &after);
    EXPECT_EQ(after.left, before.left + 40);
    EXPECT_EQ(after.top, before.top + 30);
    Drag(mainWindow, 300, 300, 40, 30);
    RECT unmoved{};
    GetWindowRect(mainWindow, &unmoved);
    EXPECT_EQ(unmoved.left, after.left);
    EXPECT_EQ(unmoved.top, after.top);

    // The close button only hides the window; the tray icon brings it back.
    Click(mainWindow, 821, 27);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(mainWindow); }, std::chrono::seconds(5), kPoll));
    EXPECT_FALSE(Exited(program.process));
    PostMessageW(mainWindow, kTrayNotify, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(
        WaitUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }, std::chrono::seconds(5), kPoll));

    ASSERT_TRUE(EndsFromTheTray(mainWindow, program));
}

// Alt+F4 and the system menu's close hide the main window as its close button does: the program runs
// on in the tray, with its window, until the tray's close entry ends it in order.
TEST_F(ClikoraProgram, SystemCloseHidesToTheTray)
{
    Program program = Start(L"Clikora.exe");
    HWND mainWindow = WaitForMainWindow(program);
    ASSERT_NE(mainWindow, nullptr);
    for (int round = 0; round < 2; ++round) {
        PostMessageW(mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(mainWindow); }, std::chrono::seconds(5), kPoll));
        // Still there a while later, window and all.
        Sleep(500);
        EXPECT_FALSE(Exited(program.process));
        EXPECT_TRUE(IsWindow(mainWindow));
        PostMessageW(mainWindow, kTrayNotify, 0, WM_LBUTTONDOWN);
        ASSERT_TRUE(
            WaitUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }, std::chrono::seconds(5), kPoll));
    }
    ASSERT_TRUE(EndsFromTheTray(mainWindow, program));
}

// taskkill without /f, as its own program: it posts WM_CLOSE to each of the process's top-level windows.
bool TaskKill(DWORD processId)
{
    std::wstring command = L"taskkill.exe /pid " + std::to_wstring(processId);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return false;
    CloseHandle(info.hThread);
    const bool ended = WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0;
    CloseHandle(info.hProcess);
    return ended;
}

// Told to end from outside (another program's WM_CLOSE to the hidden window, taskkill, the end of the
// session), the program ends as from the tray: in order and at once, so that a start right after is the
// program and not a second instance that ends.
TEST_F(ClikoraProgram, EndsInOrderWhenToldToFromOutside)
{
    struct Way {
        const char* name;
        std::function<void(const Program&, HWND hidden)> end;
    };
    const Way ways[] = {
        {"WM_CLOSE from another program",
         [](const Program&, HWND hidden) { PostMessageW(hidden, WM_CLOSE, 0, 0); }},
        {"taskkill", [](const Program& program, HWND) { EXPECT_TRUE(TaskKill(program.id)); }},
        {"the end of the session",
         [](const Program&, HWND hidden) {
             DWORD_PTR answer = 0;
             ASSERT_NE(0, SendMessageTimeoutW(hidden, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &answer));
             EXPECT_EQ(static_cast<DWORD_PTR>(TRUE), answer) << "the session's end refused";
             // The program ends while it answers: no answer comes.
             SendMessageTimeoutW(hidden, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 15000, &answer);
         }},
    };
    Program program = Start(L"Clikora.exe");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NE(WaitForMainWindow(program), nullptr) << "no main window";
        const HWND hidden = FindWindowOf(program.id, L"CLIKORA");
        ASSERT_NE(hidden, nullptr);
        way.end(program, hidden);
        ASSERT_TRUE(WaitForExit(program)) << "still running";
        EXPECT_EQ(ExitCode(program.process), 0u);
        EXPECT_TRUE(ShutdownLogged());
        program = Start(L"Clikora.exe");
    }
    HWND mainWindow = WaitForMainWindow(program);
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(EndsFromTheTray(mainWindow, program));
}

// The tray's close entry, and a start as soon as the old instance has let go of its single-instance
// mutex (the first step of its shutdown): the new one runs alone, never beside the old one that still
// holds the receiver and the keyboard hook; the old one's shutdown is logged in order.
TEST_F(ClikoraProgram, AStartRightAfterTheTraysCloseRunsAlone)
{
    Program first = Start(L"Clikora.exe");
    HWND mainWindow = WaitForMainWindow(first);
    ASSERT_NE(mainWindow, nullptr) << "no main window";
    ChooseTrayClose(mainWindow);
    // The mutex's name lives as long as a handle to it does.
    ASSERT_TRUE(WaitUntil(
        [] {
            HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\Rack47_ProcessCtrlMutex_QuendrixExe");
            if (mutex != nullptr) CloseHandle(mutex);
            return mutex == nullptr;
        },
        kExitBound, std::chrono::milliseconds(1)));
    Program again = Start(L"Clikora.exe");
    ASSERT_NE(again.process, nullptr);
    HWND againWindow = WaitForMainWindow(again);
    ASSERT_NE(againWindow, nullptr) << "the start right after did not run";
    EXPECT_TRUE(Exited(first.process)) << "two instances run beside each other";
    ASSERT_TRUE(WaitForExit(first));
    EXPECT_EQ(ExitCode(first.process), 0u);
    EXPECT_TRUE(ShutdownLogged());
    ASSERT_TRUE(EndsFromTheTray(againWindow, again));
}

TEST_F(ClikoraProgram, ScriptedDoPressReachesTheFunctionManager)
{
    Program sim = StartSim("press.txt", std::string("# link, one Do press with motion, release\n") +
                                            kLinkPresenterSteps +
                                            "press do\nwait 200\nmotion 10 5\nwait 200\nrelease\n");
    ASSERT_NE(sim.process, nullptr);
    HWND mainWindow = WaitForMainWindow(sim);
    ASSERT_NE(mainWindow, nullptr);

    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string log = LogText(folder_.path());
            return log.find("FunctionMgr::RunPlayOrStopProc(), CMD_STOP_FUNCTION") != std::string::npos;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(100)))
        << LogText(folder_.path());
    const std::string log = LogText(folder_.path());
    EXPECT_NE(log.find("DealWithDoKey Press Do Key"), std::string::npos);
    const size_t play = log.find("FunctionMgr::RunPlayOrStopProc(), CMD_PLAY_FUNCTION");
    const size_t stop = log.find("FunctionMgr::RunPlayOrStopProc(), CMD_STOP_FUNCTION");
    ASSERT_NE(play, std::string::npos);
    EXPECT_LT(play, stop);

    ASSERT_TRUE(EndsFromTheTray(mainWindow, sim));
}

BOOL CALLBACK ListVisible(HWND window, LPARAM param)
{
    auto* out = reinterpret_cast<std::pair<DWORD, std::string>*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != out->first || !IsWindowVisible(window)) return TRUE;
    char className[64] = {};
    GetClassNameA(window, className, 64);
    RECT rc{};
    GetWindowRect(window, &rc);
    out->second += std::string(className) + " " + std::to_string(rc.left) + "," + std::to_string(rc.top) +
                   "," + std::to_string(rc.right) + "," + std::to_string(rc.bottom) + "\n";
    return TRUE;
}

// The program's visible windows, top first: for a failure's message.
std::string VisibleWindows(DWORD processId)
{
    std::pair<DWORD, std::string> out{processId, ""};
    EnumWindows(ListVisible, reinterpret_cast<LPARAM>(&out));
    return out.second;
}

// Darkened by the spotlight: no channel brighter than before and the whole darker.
bool Darker(DWORD now, DWORD before)
{
    int sumNow = 0;
    int sumBefore = 0;
    for (int shift : {0, 8, 16}) {
        const int n = static_cast<int>((now >> shift) & 0xFF);
        const int b = static_cast<int>((before >> shift) & 0xFF);
        if (n > b) return false;
        sumNow += n;
        sumBefore += b;
    }
    return sumNow < sumBefore;
}

TEST_F(ClikoraProgram, ScriptedDoPressShowsMovesAndHidesTheSpotlight)
{
    constexpr BYTE kAlpha = 160;
    constexpr int kDx = 100;
    constexpr int kDy = 60;
    // Not the first run; small corners keep the hole's edges where the checks look.
    WriteConfigPastFirstRun("[FunSet_Searchlight]\r\nAlphaVal=160\r\nBorderRound=0.1\r\nAspectRatio=0.5\r\n");
    // Fun picks the spotlight (the first function after the mouse); each await is the test's go-ahead.
    DoMoveRelease gates("ClikoraE2E");
    Program sim = StartSim("spotlight.txt", kLinkPresenterSteps + FunPresses(1) + gates.Steps(kDx, kDy));
    ASSERT_NE(sim.process, nullptr);
    HWND mainWindow = WaitForMainWindow(sim);
    ASSERT_NE(mainWindow, nullptr);
    HWND spotlight = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (spotlight = FindWindowOf(sim.id, L"Searchlight_UI")) != nullptr; },
                          std::chrono::seconds(10), kPoll));

    // One monitor under Wine: the last monitor is the screen. The function point starts at its centre;
    // the hole is half the first monitor's height wide (not a wide desktop), half as high.
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const POINT start{screen.right / 2, screen.bottom / 2};
    const int width = screen.bottom / 2;
    const int height = width / 2;
    auto hole = [&](POINT at) {
        return RECT{at.x - width / 2, at.y - height / 2, at.x + width / 2, at.y + height / 2};
    };

    WhiteBackdrop backdrop(L"ClikoraE2EWhiteBackdrop");
    ASSERT_NE(backdrop.Get(), nullptr);
    ScreenCapture before;
    ASSERT_TRUE(WaitUntil(
        [&] {
            WhiteBackdrop::Pump();
            return before.FromRect(screen) && before.At(start.x, start.y) == 0xFFFFFF &&
                   before.At(10, 10) == 0xFFFFFF;
        },
        std::chrono::seconds(10), kPoll));
    gates.doGo.Set();

    // Shown over the whole monitor, click-through and layered with the colour key and the alpha.
    ASSERT_TRUE(WaitUntil(
        [&] {
            RECT rc{};
            return GetWindowRect(spotlight, &rc) && SameRect(rc, screen) && IsWindowVisible(spotlight);
        },
        std::chrono::seconds(15), kPoll))
        << LogText(folder_.path());
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(WaitUntil(
        [&] { return GetLayeredWindowAttributes(spotlight, &key, &alpha, &flags) && alpha == kAlpha; },
        std::chrono::seconds(5), kPoll));
    EXPECT_EQ(key, static_cast<COLORREF>(0x0000FF));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA));
    const LONG_PTR exStyle = GetWindowLongPtrW(spotlight, GWL_EXSTYLE);
    EXPECT_NE(exStyle & WS_EX_LAYERED, 0);
    EXPECT_NE(exStyle & WS_EX_TRANSPARENT, 0);

    // Points a few pixels inside and outside each edge of a hole, and whether the screen shows them
    // clear (as before) or darkened.
    struct Probe {
        POINT at;
        bool clear;
    };
    auto probes = [&](const RECT& h) {
        const int mx = (h.left + h.right) / 2;
        const int my = (h.top + h.bottom) / 2;
        return std::vector<Probe>{
            {{mx, my}, true},          {{h.left + 4, my}, true},   {{h.left - 4, my}, false},
            {{h.right - 5, my}, true}, {{h.right + 4, my}, false}, {{mx, h.top + 4}, true},
            {{mx, h.top - 4}, false},  {{mx, h.bottom - 5}, true}, {{mx, h.bottom + 4}, false}};
    };
    auto shows = [&](const ScreenCapture& capture, const std::vector<Probe>& list) {
        for (const Probe& probe : list) {
            const DWORD now = capture.At(probe.at.x, probe.at.y);
            const DWORD was = before.At(probe.at.x, probe.at.y);
            if (probe.clear ? now != was : !Darker(now, was)) return false;
        }
        return true;
    };
    const RECT first = hole(start);
    ScreenCapture shown;
    EXPECT_TRUE(WaitUntil(
        [&] {
            WhiteBackdrop::Pump();
            return shown.FromRect(screen) && shows(shown, probes(first));
        },
        std::chrono::seconds(10), kPoll))
        << std::hex << shown.At(start.x, start.y) << " was " << before.At(start.x, start.y) << "\n"
        << VisibleWindows(sim.id) << LogText(folder_.path());
    shown.SavePng((kBinaryDir / "clikora_e2e_spotlight.png").wstring());
    // Far from the hole the panel is dark too.
    EXPECT_TRUE(
        Darker(shown.At(first.left - 100, first.top - 100), before.At(first.left - 100, first.top - 100)));

    // Motion moves the hole by the report's steps; the window stays where it is.
    gates.moveGo.Set();
    const RECT second = hole({start.x + kDx, start.y + kDy});
    ScreenCapture moved;
    EXPECT_TRUE(WaitUntil(
        [&] {
            // The old hole's top-left corner is dark again.
            WhiteBackdrop::Pump();
            return moved.FromRect(screen) && shows(moved, probes(second)) &&
                   Darker(moved.At(first.left + 10, first.top + 10),
                          before.At(first.left + 10, first.top + 10));
        },
        std::chrono::seconds(10), kPoll));
    moved.SavePng((kBinaryDir / "clikora_e2e_spotlight_moved.png").wstring());
    RECT rc{};
    GetWindowRect(spotlight, &rc);
    EXPECT_TRUE(SameRect(rc, screen));

    // Letting go of Do hides it: the window collapses to nothing.
    gates.releaseGo.Set();
    EXPECT_TRUE(WaitUntil(
        [&] { return GetWindowRect(spotlight, &rc) && rc.right - rc.left == 0 && rc.bottom - rc.top == 0; },
        std::chrono::seconds(10), kPoll));

    ASSERT_TRUE(EndsFromTheTray(mainWindow, sim));
}

// Page down held past a second runs the presenter's custom key action, here the blank screen; then any
// key typed anywhere takes it away again, through the keyboard hook the program loaded from its folder.
TEST_F(ClikoraProgram, CustomKeyShowsTheBlankScreenAndATypedKeyHidesIt)
{
    std::ofstream(folder_.child("config.ini")) << "[CustomKey]\r\nkey=1\r\n";
    Program sim = StartSim(
        "pagedown.txt",
        kLinkPresenterSteps + std::string("press pagedown\nwait 1100\npress pagedown\nwait 100\nrelease\n"));
    HWND mainWindow = WaitForMainWindow(sim);
    ASSERT_NE(mainWindow, nullptr);
    auto logged = [&](const char* line) { return LogText(folder_.path()).find(line) != std::string::npos; };
    ASSERT_TRUE(WaitUntil([&] { return logged("ShowBlankScreen() Show BlankScreen"); },
                          std::chrono::seconds(30), std::chrono::milliseconds(100)))
        << LogText(folder_.path());

    INPUT keys[2] = {};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = 'A';
        key.ki.wScan = static_cast<WORD>(MapVirtualKeyW('A', MAPVK_VK_TO_VSC));
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(2u, SendInput(2, keys, sizeof(INPUT)));
    EXPECT_TRUE(WaitUntil([&] { return logged("HideBlankScreen() Hide BlankScreen"); },
                          std::chrono::seconds(10), std::chrono::milliseconds(100)))
        << LogText(folder_.path());

    ASSERT_TRUE(EndsFromTheTray(mainWindow, sim));
}

// Clikora.exe itself faulting (a thread of it runs into memory that is not there): the crash reporter
// leaves a report folder with the minidump and the day's log from the program's "log" folder.
TEST_F(ClikoraProgram, AFaultLeavesAReportWithTheDumpAndTheDaysLog)
{
    // A version of its own: the reports go to a folder of their own.
    const std::string version =
        "e2e." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(GetTickCount64());
    std::ofstream(folder_.child("SetupVersion.txt"), std::ios::binary) << version << "\r\n";
    wchar_t localAppData[MAX_PATH] = {};
    ASSERT_TRUE(
        SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localAppData)));
    const fs::path reports =
        fs::path(localAppData) / "CrashRpt" / "UnsentCrashReports" / ("Presenter_" + version);

    Program program = Start(L"Clikora.exe");
    HWND mainWindow = WaitForMainWindow(program);
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(
        WaitUntil([&] { return LogText(folder_.path()).find("CMainPageUI::InitLog") != std::string::npos; },
                  std::chrono::seconds(10), kPoll));

    void* nowhere = VirtualAllocEx(program.process, nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(nowhere, nullptr);
    HANDLE thread = CreateRemoteThread(
        program.process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(nowhere), nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    CloseHandle(thread);
    // The report takes a while under Wine: the dump and the picture of the screen.
    ASSERT_TRUE(WaitUntil([&] { return Exited(program.process); }, std::chrono::seconds(60), kPoll));
    EXPECT_EQ(ExitCode(program.process), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));

    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(reports, error)) found.push_back(entry.path());
    ASSERT_EQ(found.size(), 1u) << reports.string();
    auto read = [](const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read(found[0] / "crashdump.dmp").substr(0, 4), "MDMP");
    SYSTEMTIME now;
    GetLocalTime(&now);
    char day[32];
    snprintf(day, sizeof(day), "%04u%02u%02u.log", now.wYear, now.wMonth, now.wDay);
    const std::string attached = read(found[0] / day);
    EXPECT_NE(attached.find("CMainPageUI::InitLog"), std::string::npos) << attached;
    EXPECT_EQ(read(folder_.child("log") / day).rfind(attached, 0), 0u) << "not the program's log";
    fs::remove_all(reports, error);
}

TEST_F(ClikoraProgram, StartedHiddenAfterTheFirstRunHidesItsWindow)
{
    // Not the first run any more.
    WriteConfigPastFirstRun();
    Program program = Start(L"Clikora.exe", L"hideWindows");
    HWND mainWindow = WaitForMainWindow(program);
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(mainWindow); }, std::chrono::seconds(20), kPoll));
    EXPECT_FALSE(Exited(program.process));
    ASSERT_TRUE(EndsFromTheTray(mainWindow, program));
}

}  // namespace
