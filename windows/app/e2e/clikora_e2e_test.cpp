// Clikora.exe and ClikoraSim.exe themselves, each copied with ImgRes.zip and the crash reporter into a fresh
// program folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/TempFolder.h"
#include "testing/TestWait.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kStartBound = std::chrono::seconds(40);
constexpr auto kExitBound = std::chrono::seconds(15);
constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr UINT kTrayClose = 1126;
// The main window's background.
constexpr DWORD kBackground = 0x1E1F24;
// The underline of the selected tab.
constexpr DWORD kUnderline = 0x00ABFA;
constexpr UINT kTrayNotify = 1124;

const fs::path kBinaryDir = fs::u8path(CLIKORA_BINARY_DIR);

struct Program {
    HANDLE process = nullptr;
    DWORD id = 0;
};

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (owner == search->processId && std::wstring(className) == search->className) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindWindowOf(DWORD processId, const wchar_t* className)
{
    WindowSearch search{processId, className, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool Exited(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

DWORD ExitCode(HANDLE process)
{
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Everything the program folder's "log" holds.
std::string LogText(const fs::path& folder)
{
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder / "log", error)) {
        if (entry.path().extension() == ".log") text += ReadText(entry.path());
    }
    return text;
}

class ClikoraProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The crash reporter is linked at load time: without it the program does not start.
        for (const char* name : {"Clikora.exe", "ClikoraSim.exe", "ImgRes.zip", "CrashRpt1403.dll"}) {
            std::error_code error;
            fs::copy_file(kBinaryDir / name, folder_.child(name), error);
            ASSERT_FALSE(error) << name << ": " << error.message();
        }
    }

    void TearDown() override
    {
        for (HANDLE process : processes_) {
            if (!Exited(process)) {
                TerminateProcess(process, 1);
                WaitForSingleObject(process, 5000);
            }
            CloseHandle(process);
        }
        SetEnvironmentVariableW(L"CLIKORA_SIM_SCRIPT", nullptr);
    }

    Program Start(const wchar_t* exe, const std::wstring& arguments = L"")
    {
        Program program;
        const std::wstring path = folder_.wstring(exe);
        std::wstring command = L"\"" + path + L"\"";
        if (!arguments.empty()) command += L" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           folder_.wstring().c_str(), &startup, &info)) {
            CloseHandle(info.hThread);
            program.process = info.hProcess;
            program.id = info.dwProcessId;
            processes_.push_back(info.hProcess);
        }
        return program;
    }

    // The visible main window of the program, or null once the bound passed.
    HWND WaitForMainWindow(const Program& program)
    {
        HWND found = nullptr;
        WaitUntil(
            [&] {
                found = FindWindowOf(program.id, L"CMainControl");
                return (found != nullptr && IsWindowVisible(found)) || Exited(program.process);
            },
            kStartBound, kPoll);
        return found != nullptr && IsWindowVisible(found) ? found : nullptr;
    }

    // The tray menu's close entry, as the menu hands it to the window.
    void ChooseTrayClose(HWND mainWindow)
    {
        PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(kTrayClose, 0), 0);
    }

    // A left click at a client point, as the mouse would bring it.
    static void Click(HWND window, int x, int y)
    {
        PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    static DWORD ScreenPixel(HWND window, int x, int y)
    {
        RECT rc{};
        GetWindowRect(window, &rc);
        ScreenCapture capture;
        RECT point{rc.left + x, rc.top + y, rc.left + x + 1, rc.top + y + 1};
        return capture.FromRect(point) ? capture.At(0, 0) : 0xFFFFFFFF;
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

    bool WaitForExit(const Program& program)
    {
        return WaitUntil([&] { return Exited(program.process); }, kExitBound, kPoll);
    }

    TempFolder folder_;
    std::vector<HANDLE> processes_;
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

    // The screen shows the window where it says it is: its background inside, not around it.
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ScreenCapture capture;
    ASSERT_TRUE(WaitUntil(
        [&] { return capture.FromRect(screen) && capture.At(rc.left + 400, rc.top + 300) == kBackground; },
        std::chrono::seconds(10), kPoll));
    capture.SavePng((kBinaryDir / "clikora_e2e_main_window.png").wstring());
    EXPECT_EQ(capture.At(rc.left + 2, rc.top + 2), kBackground);
    EXPECT_EQ(capture.At(rc.right - 3, rc.bottom - 3), kBackground);
    if (rc.left > 0) {
        EXPECT_NE(capture.At(rc.left - 1, rc.top + 300), kBackground);
    }
    if (rc.right < screen.right) {
        EXPECT_NE(capture.At(rc.right, rc.top + 300), kBackground);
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

    ChooseTrayClose(mainWindow);
    ASSERT_TRUE(WaitForExit(first));
    EXPECT_EQ(ExitCode(first.process), 0u);

    // The single-instance mutex went with it: the program starts again.
    Program again = Start(L"Clikora.exe");
    HWND againWindow = WaitForMainWindow(again);
    ASSERT_NE(againWindow, nullptr);
    ChooseTrayClose(againWindow);
    ASSERT_TRUE(WaitForExit(again));
    EXPECT_EQ(ExitCode(again.process), 0u);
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

    ChooseTrayClose(mainWindow);
    ASSERT_TRUE(WaitForExit(program));
    EXPECT_EQ(ExitCode(program.process), 0u);
}

TEST_F(ClikoraProgram, ScriptedDoPressReachesTheFunctionManager)
{
    const fs::path script = folder_.child("press.txt");
    std::ofstream(script) << "# link, one Do press with motion, release\n"
                             "link presenter\nwait 300\nstate\nwait 300\n"
                             "press do\nwait 200\nmotion 10 5\nwait 200\nrelease\n";
    SetEnvironmentVariableW(L"CLIKORA_SIM_SCRIPT", script.wstring().c_str());
    Program sim = Start(L"ClikoraSim.exe");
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

    ChooseTrayClose(mainWindow);
    ASSERT_TRUE(WaitForExit(sim));
    EXPECT_EQ(ExitCode(sim.process), 0u);
}

TEST_F(ClikoraProgram, StartedHiddenAfterTheFirstRunHidesItsWindow)
{
    // Not the first run any more.
    std::ofstream(folder_.child("config.ini")) << "[UpdateVersion]\r\nIsFirstRun=0\r\n";
    Program program = Start(L"Clikora.exe", L"hideWindows");
    HWND mainWindow = WaitForMainWindow(program);
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(mainWindow); }, std::chrono::seconds(20), kPoll));
    EXPECT_FALSE(Exited(program.process));
    ChooseTrayClose(mainWindow);
    ASSERT_TRUE(WaitForExit(program));
    EXPECT_EQ(ExitCode(program.process), 0u);
}

}  // namespace
