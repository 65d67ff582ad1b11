// ClikoraSim.exe with the magnifier: Fun to the magnifier, Do shows it over the veil, motion moves it,
// the release hides it, and the tray's close entry still ends the program cleanly.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "testing/TempFolder.h"
#include "testing/TestWait.h"
#include "windows/app/tests/ScreenBackdrop.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr UINT kTrayClose = 1126;
constexpr DWORD kWhite = 0xFFFFFF;

const fs::path kBinaryDir = fs::u8path(CLIKORA_BINARY_DIR);

struct WindowQuery {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchClass(HWND window, LPARAM param)
{
    auto* query = reinterpret_cast<WindowQuery*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (owner == query->processId && std::wstring(className) == query->className) {
        query->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindOf(DWORD processId, const wchar_t* className)
{
    WindowQuery query{processId, className, nullptr};
    EnumWindows(MatchClass, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

std::string ProgramLog(const fs::path& folder)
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

BOOL CALLBACK AddVisible(HWND window, LPARAM param)
{
    auto* out = reinterpret_cast<std::pair<DWORD, std::string>*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (!IsWindowVisible(window)) return TRUE;
    char className[64] = {};
    GetClassNameA(window, className, 64);
    RECT rc{};
    GetWindowRect(window, &rc);
    if (rc.right - rc.left <= 0) return TRUE;
    out->second += std::to_string(owner == out->first) + " " + className + " " + std::to_string(rc.left) + "," +
                   std::to_string(rc.top) + "," + std::to_string(rc.right) + "," + std::to_string(rc.bottom) + "\n";
    return TRUE;
}

// The visible windows with a size, top first (1: the program's): for a failure's message.
std::string VisibleWindows(DWORD processId)
{
    std::pair<DWORD, std::string> out{processId, ""};
    EnumWindows(AddVisible, reinterpret_cast<LPARAM>(&out));
    return out.second;
}

// A named event the script awaits; held open here, as it would be gone with its last handle.
class ScriptGate {
public:
    explicit ScriptGate(const wchar_t* name) : m_event(CreateEventW(nullptr, FALSE, FALSE, name)) {}
    ~ScriptGate()
    {
        if (m_event) CloseHandle(m_event);
    }
    ScriptGate(const ScriptGate&) = delete;
    ScriptGate& operator=(const ScriptGate&) = delete;
    void Open() { SetEvent(m_event); }

private:
    HANDLE m_event;
};

// White and top-most over the whole screen: the frozen screen the magnifier enlarges.
class WhiteScreen : public ScreenBackdrop {
public:
    WhiteScreen()
        : ScreenBackdrop(WHITE_BRUSH, L"MagnifyE2EBackdrop",
                         WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE)
    {
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
};

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& rc)
{
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + ")-(" + std::to_string(rc.right) +
           "," + std::to_string(rc.bottom) + ")";
}

class MagnifyProgram : public ::testing::Test {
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
        if (process_ && WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
        }
        if (process_) CloseHandle(process_);
        SetEnvironmentVariableW(L"CLIKORA_SIM_SCRIPT", nullptr);
    }

    bool StartSim()
    {
        const std::wstring path = folder_.wstring(L"ClikoraSim.exe");
        std::wstring command = L"\"" + path + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder_.wstring().c_str(), &startup, &info)) {
            return false;
        }
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        id_ = info.dwProcessId;
        return true;
    }

    TempFolder folder_;
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

TEST_F(MagnifyProgram, FunToTheMagnifierDoShowsMotionMovesReleaseHides)
{
    // Not the first run; a nearly square-cornered magnifier half as high as wide, twice enlarged.
    std::ofstream(folder_.child("config.ini")) << "[UpdateVersion]\r\nIsFirstRun=0\r\n"
                                                  "[FunSet_Zoom]\r\nBorderRound=0.1\r\nAspectRatio=0.5\r\n"
                                                  "ZoomMom=2\r\nAlphaVal=120\r\n";
    constexpr int kDx = 100;
    constexpr int kDy = 60;
    const fs::path script = folder_.child("magnify.txt");
    // Fun three times: spotlight, laser, magnifier. Each await is the test's go-ahead.
    std::ofstream(script) << "link presenter\nwait 300\nstate\nwait 300\n"
                             "press fun\nrelease\nwait 200\npress fun\nrelease\nwait 200\n"
                             "press fun\nrelease\nwait 500\nawait MagnifyE2E_Do\n"
                             "press do\nawait MagnifyE2E_Move\n"
                             "motion "
                          << kDx << " " << kDy << "\nawait MagnifyE2E_Release\nrelease\n";
    ScriptGate doGate(L"MagnifyE2E_Do");
    ScriptGate moveGate(L"MagnifyE2E_Move");
    ScriptGate releaseGate(L"MagnifyE2E_Release");
    SetEnvironmentVariableW(L"CLIKORA_SIM_SCRIPT", script.wstring().c_str());
    ASSERT_TRUE(StartSim());

    HWND mainWindow = nullptr;
    HWND veil = nullptr;
    HWND magnifier = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            mainWindow = FindOf(id_, L"CMainControl");
            veil = FindOf(id_, L"Zoom_UI");
            magnifier = FindOf(id_, L"#32770");
            return mainWindow && veil && magnifier;
        },
        std::chrono::seconds(40), kPoll))
        << ProgramLog(folder_.path());

    // One monitor under Wine. The function point starts at its centre; the magnifier is half the first
    // monitor's height wide (not a wide desktop) and half as high.
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int width = screen.bottom / 2;
    const int height = width / 2;
    auto placed = [&](POINT at) {
        const LONG left = static_cast<LONG>(at.x - width * 0.5);
        const LONG top = static_cast<LONG>(at.y - height * 0.5);
        return RECT{left, top, left + width, top + height};
    };

    // What the magnifier freezes is the screen at Do: the main window out of the way first, so that
    // it is the white backdrop whatever order the windows came in.
    ShowWindowAsync(mainWindow, SW_HIDE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(mainWindow); }, std::chrono::seconds(10), kPoll));
    WhiteScreen backdrop;
    ASSERT_NE(backdrop.Get(), nullptr);
    // The third Fun picked the magnifier; its name's tool tip goes by itself and must be gone from the
    // screen before Do freezes it.
    ASSERT_TRUE(WaitUntil(
        [&] { return ProgramLog(folder_.path()).find("SetToolTipMode begin mode:4") != std::string::npos; },
        std::chrono::seconds(30), kPoll))
        << ProgramLog(folder_.path());
    ASSERT_TRUE(WaitUntil(
        [&] {
            WhiteScreen::Pump();
            HWND tip = FindOf(id_, L"ToolTip_UI");
            RECT tipRect{};
            return tip == nullptr || !IsWindowVisible(tip) ||
                   (GetWindowRect(tip, &tipRect) && tipRect.right - tipRect.left <= 1);
        },
        std::chrono::seconds(15), kPoll));
    ScreenCapture before;
    ASSERT_TRUE(WaitUntil(
        [&] {
            WhiteScreen::Pump();
            return before.FromRect(screen) && before.At(screen.right / 2, screen.bottom / 2) == kWhite &&
                   before.At(screen.right / 4, screen.bottom / 3) == kWhite;
        },
        std::chrono::seconds(10), kPoll));
    doGate.Open();

    const POINT start{screen.right / 2, screen.bottom / 2};
    RECT rc{};
    ASSERT_TRUE(WaitUntil([&] { return GetWindowRect(magnifier, &rc) && SameRect(rc, placed(start)); },
                          std::chrono::seconds(15), kPoll))
        << Describe(rc) << "\n"
        << ProgramLog(folder_.path());
    EXPECT_TRUE(GetWindowRect(veil, &rc) && SameRect(rc, screen)) << Describe(rc);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(veil, &key, &alpha, &flags));
    EXPECT_EQ(alpha, 120);

    // The frozen white screen, enlarged, inside; the veil over the rest of the monitor.
    const RECT first = placed(start);
    ScreenCapture shown;
    EXPECT_TRUE(WaitUntil(
        [&] {
            WhiteScreen::Pump();
            return shown.FromRect(screen) && shown.At(start.x, start.y) == kWhite &&
                   shown.At(first.left + width / 4, start.y) == kWhite &&
                   shown.At(first.left - 20, start.y) != kWhite && shown.At(20, 20) != kWhite;
        },
        std::chrono::seconds(10), kPoll))
        << std::hex << shown.At(start.x, start.y) << " " << shown.At(20, 20) << "\n"
        << VisibleWindows(id_) << ProgramLog(folder_.path());
    shown.SavePng((kBinaryDir / "clikora_e2e_magnify.png").wstring());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP)) << "the frozen screen goes to the clipboard";

    // Motion moves the magnifier by the report's steps.
    moveGate.Open();
    const POINT moved{start.x + kDx, start.y + kDy};
    EXPECT_TRUE(WaitUntil([&] { return GetWindowRect(magnifier, &rc) && SameRect(rc, placed(moved)); },
                          std::chrono::seconds(10), kPoll))
        << Describe(rc) << "\n"
        << ProgramLog(folder_.path());
    ScreenCapture after;
    EXPECT_TRUE(WaitUntil(
        [&] {
            WhiteScreen::Pump();
            return after.FromRect(screen) && after.At(moved.x, moved.y) == kWhite &&
                   after.At(first.left + 5, first.top + 5) != kWhite;
        },
        std::chrono::seconds(10), kPoll));
    after.SavePng((kBinaryDir / "clikora_e2e_magnify_moved.png").wstring());

    // Letting go of Do hides it: the magnifier and the veil collapse to nothing.
    releaseGate.Open();
    EXPECT_TRUE(WaitUntil(
        [&] {
            RECT veilRect{};
            return GetWindowRect(magnifier, &rc) && SameRect(rc, {0, 0, 0, 0}) &&
                   GetWindowRect(veil, &veilRect) && SameRect(veilRect, {0, 0, 0, 0});
        },
        std::chrono::seconds(10), kPoll))
        << Describe(rc);

    PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(kTrayClose, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; },
                          std::chrono::seconds(15), kPoll));
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_, &code);
    EXPECT_EQ(code, 0u);
    const std::string log = ProgramLog(folder_.path());
    const size_t showEnd = log.find("Zoom_Show end");
    ASSERT_NE(showEnd, std::string::npos) << log;
    EXPECT_NE(log.find("kmb_zoom_hide()", showEnd), std::string::npos);
}

}  // namespace
