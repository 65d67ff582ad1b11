// The annotation in ClikoraSim.exe, driven by a script of remote reports: Fun picks it, Do freezes the
// screen, motion with Do held draws, releasing Do leaves it up, Fun hides it, the tray ends the program.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/TempFolder.h"
#include "testing/TestWait.h"
#include "windows/app/tests/ScreenBackdrop.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kStartBound = std::chrono::seconds(40);
constexpr auto kExitBound = std::chrono::seconds(15);
constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr UINT kTrayClose = 1126;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kRed = 0xFF0000;

const fs::path kBinaryDir = fs::u8path(CLIKORA_BINARY_DIR);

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

std::string LogText(const fs::path& folder)
{
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder / "log", error)) {
        if (entry.path().extension() != ".log") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        text += content.str();
    }
    return text;
}

RECT WindowRect(HWND window)
{
    RECT rc{};
    GetWindowRect(window, &rc);
    return rc;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A named event the script awaits; held open here, as it would be gone with its last handle.
class ScriptEvent {
public:
    explicit ScriptEvent(const wchar_t* name) : m_event(CreateEventW(nullptr, FALSE, FALSE, name)) {}
    ~ScriptEvent()
    {
        if (m_event) CloseHandle(m_event);
    }
    ScriptEvent(const ScriptEvent&) = delete;
    ScriptEvent& operator=(const ScriptEvent&) = delete;
    void Set() { SetEvent(m_event); }

private:
    HANDLE m_event;
};

// White, top-most over the whole screen: the desktop the annotation freezes.
class WhiteBackdrop : public ScreenBackdrop {
public:
    WhiteBackdrop()
        : ScreenBackdrop(WHITE_BRUSH, L"PostilE2EWhiteBackdrop",
                         WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE)
    {
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
};

class PostilProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"ClikoraSim.exe", "ImgRes.zip", "CrashRpt1403.dll"}) {
            std::error_code error;
            fs::copy_file(kBinaryDir / name, folder_.child(name), error);
            ASSERT_FALSE(error) << name << ": " << error.message();
        }
    }
    void TearDown() override
    {
        if (process_) {
            if (!Exited(process_)) {
                TerminateProcess(process_, 1);
                WaitForSingleObject(process_, 5000);
            }
            CloseHandle(process_);
        }
        SetEnvironmentVariableW(L"CLIKORA_SIM_SCRIPT", nullptr);
    }

    bool Start()
    {
        const std::wstring path = folder_.wstring(L"ClikoraSim.exe");
        std::wstring command = L"\"" + path + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder_.wstring().c_str(), &startup, &info))
            return false;
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        id_ = info.dwProcessId;
        return true;
    }

    HWND WaitForWindow(const wchar_t* className, bool visible)
    {
        HWND found = nullptr;
        WaitUntil(
            [&] {
                found = FindWindowOf(id_, className);
                return (found && (!visible || IsWindowVisible(found))) || Exited(process_);
            },
            kStartBound, kPoll);
        return found && (!visible || IsWindowVisible(found)) ? found : nullptr;
    }

    TempFolder folder_;
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

TEST_F(PostilProgram, FunPicksItDoFreezesMotionDrawsReleaseKeepsItFunHidesIt)
{
    // Motion steps are -128..127 per report.
    constexpr int kRight = 120;
    constexpr int kDown = 100;
    // Only the mouse and the annotation are on: one Fun from the mouse picks the annotation. Red, 8 wide.
    std::ofstream(folder_.child("config.ini"))
        << "[UpdateVersion]\r\nIsFirstRun=0\r\n"
           "[FunSelect]\r\nNewVersion=1\r\nSelValue=123456\r\nIsUsed=100010\r\n"
           "Mouse_SelValue=123456\r\nMouse_IsUsed=111110\r\n"
           "[FunSet_Postil]\r\nLineColor=1\r\nLineSize=8\r\n";
    // The first motion only places the pen (a zero motion is no motion); each one after draws a segment.
    std::ofstream(folder_.child("postil.txt")) << "link presenter\nwait 300\nstate\nwait 300\n"
                                                  "press fun\nrelease\nwait 500\nawait PostilE2E_Do\n"
                                                  "press do\nawait PostilE2E_Move\n"
                                                  "motion -1 0\nwait 100\nmotion "
                                               << kRight << " 0\nwait 100\nmotion 0 " << kDown
                                               << "\nawait PostilE2E_Release\nrelease\nwait 100\nmotion -50 "
                                                  "0\nawait PostilE2E_Fun\npress fun\nrelease\n";
    ScriptEvent doGo(L"PostilE2E_Do");
    ScriptEvent moveGo(L"PostilE2E_Move");
    ScriptEvent releaseGo(L"PostilE2E_Release");
    ScriptEvent funGo(L"PostilE2E_Fun");
    SetEnvironmentVariableW(L"CLIKORA_SIM_SCRIPT", folder_.child("postil.txt").wstring().c_str());
    ASSERT_TRUE(Start());
    HWND mainWindow = WaitForWindow(L"CMainControl", true);
    ASSERT_NE(mainWindow, nullptr);
    HWND overlay = WaitForWindow(L"CPostilWnd", false);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(WindowRect(overlay).right - WindowRect(overlay).left, 0) << "made shrunk";

    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The function point starts at the centre of the (only) monitor; the first motion moves it a pixel left.
    const POINT start{screen.right / 2 - 1, screen.bottom / 2};
    WhiteBackdrop backdrop;
    ASSERT_NE(backdrop.Get(), nullptr);
    ScreenCapture shot;
    ASSERT_TRUE(WaitUntil(
        [&] {
            WhiteBackdrop::Pump();
            return shot.FromRect(screen) && shot.At(start.x, start.y) == kWhite && shot.At(10, 10) == kWhite;
        },
        std::chrono::seconds(10), kPoll));
    ASSERT_TRUE(
        WaitUntil([&] { return LogText(folder_.path()).find("CMD_KEY_MSM key:8") != std::string::npos; },
                  std::chrono::seconds(15), kPoll))
        << LogText(folder_.path());
    doGo.Set();

    // Do shows the overlay over the whole monitor.
    ASSERT_TRUE(WaitUntil([&] { return SameRect(WindowRect(overlay), screen) && IsWindowVisible(overlay); },
                          std::chrono::seconds(15), kPoll))
        << LogText(folder_.path());

    // Motion with Do held draws: right, then down, from the point the first motion placed.
    moveGo.Set();
    const POINT corner{start.x + kRight, start.y};
    const POINT end{corner.x, corner.y + kDown};
    auto drawn = [&](const ScreenCapture& s) {
        for (int x = start.x + 20; x <= corner.x - 20; x += 20) {
            for (int dy : {-3, 0, 2})
                if (s.At(x, start.y + dy) != kRed) return false;
            if (s.At(x, start.y - 10) != kWhite || s.At(x, start.y + 10) != kWhite) return false;
        }
        for (int y = corner.y + 20; y <= end.y - 20; y += 20) {
            for (int dx : {-3, 0, 2})
                if (s.At(corner.x + dx, y) != kRed) return false;
            if (s.At(corner.x - 10, y) != kWhite || s.At(corner.x + 10, y) != kWhite) return false;
        }
        return s.At(start.x - 40, start.y) == kWhite && s.At(corner.x - 40, end.y - 10) == kWhite;
    };
    EXPECT_TRUE(WaitUntil(
        [&] {
            WhiteBackdrop::Pump();
            return shot.FromRect(screen) && drawn(shot);
        },
        std::chrono::seconds(10), kPoll))
        << LogText(folder_.path());
    shot.SavePng((kBinaryDir / "clikora_e2e_postil.png").wstring());
    // The pencil sits on the last point.
    HWND pencil = FindWindowOf(id_, L"CPostilPencilUI");
    ASSERT_NE(pencil, nullptr);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return SameRect(WindowRect(pencil), {end.x, end.y, end.x + 32, end.y + 32});
        },
        std::chrono::seconds(5), kPoll));

    // Letting go of Do leaves the annotation up, strokes and all; motion without Do moves the pencil only.
    releaseGo.Set();
    EXPECT_TRUE(WaitUntil(
        [&] {
            return SameRect(WindowRect(pencil), {end.x - 50, end.y, end.x - 18, end.y + 32});
        },
        std::chrono::seconds(10), kPoll));
    EXPECT_TRUE(SameRect(WindowRect(overlay), screen));
    WhiteBackdrop::Pump();
    ASSERT_TRUE(shot.FromRect(screen));
    shot.SavePng((kBinaryDir / "clikora_e2e_postil_released.png").wstring());
    EXPECT_TRUE(drawn(shot));
    EXPECT_EQ(shot.At(end.x - 25, end.y - 2), kWhite) << "a move without Do drew";

    // Fun hides it (a forced stop of the current function), pencil too.
    funGo.Set();
    EXPECT_TRUE(WaitUntil(
        [&] {
            return WindowRect(overlay).right - WindowRect(overlay).left == 0 && WindowRect(pencil).right == 0;
        },
        std::chrono::seconds(10), kPoll))
        << LogText(folder_.path());
    // The key records run in order: a stop sent on the release would have run before Fun's.
    EXPECT_EQ(LogText(folder_.path()).find("CMD_STOP_FUNCTION"), std::string::npos);

    PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(kTrayClose, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return Exited(process_); }, kExitBound, kPoll));
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_, &code);
    EXPECT_EQ(code, 0u);
}

}  // namespace
