// ClikoraSim.exe with the laser: the demonstration layer over the main window at start, Fun to the
// laser, Do shows the dot, motion moves it, the release hides it, and the tray's close entry still
// ends the program cleanly.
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

constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr UINT kTrayClose = 1126;
constexpr DWORD kGreen = 0x00FF00;
constexpr DWORD kWhite = 0xFFFFFF;
// The main window's background.
constexpr DWORD kMainBackground = 0x1E1F24;

const fs::path kBinaryDir = fs::u8path(CLIKORA_BINARY_DIR);

struct Search {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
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

HWND WindowOf(DWORD processId, const wchar_t* className)
{
    Search search{processId, className, nullptr};
    EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string LogOf(const fs::path& folder)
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

// A named event the script awaits; held open here, as it would be gone with its last handle.
class Go {
public:
    explicit Go(const wchar_t* name) : m_event(CreateEventW(nullptr, FALSE, FALSE, name)) {}
    ~Go()
    {
        if (m_event) CloseHandle(m_event);
    }
    Go(const Go&) = delete;
    Go& operator=(const Go&) = delete;
    void Set() { SetEvent(m_event); }

private:
    HANDLE m_event;
};

// White and top-most over the whole screen, so that only the dot differs from it.
class Backdrop : public ScreenBackdrop {
public:
    Backdrop()
        : ScreenBackdrop(WHITE_BRUSH, L"LaserE2EBackdrop",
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

RECT Dot(POINT centre, int size)
{
    return {centre.x - size / 2, centre.y - size / 2, centre.x + size / 2, centre.y + size / 2};
}

class LaserProgram : public ::testing::Test {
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

TEST_F(LaserProgram, FunToTheLaserDoShowsMotionMovesReleaseHides)
{
    constexpr int kDx = 100;
    constexpr int kDy = 60;
    // Not the first run; the green dot.
    std::ofstream(folder_.child("config.ini"))
        << "[UpdateVersion]\r\nIsFirstRun=0\r\n"
           "[FunSet_DigitalLaser]\r\nDigitalLaserColor=2\r\nSaveStatu=0\r\n";
    // Fun twice: mouse, spotlight, laser. Each await is the test's go-ahead.
    const fs::path script = folder_.child("laser.txt");
    std::ofstream(script) << "link presenter\nwait 300\nstate\nwait 300\nawait LaserE2E_Fun\n"
                             "press fun\nrelease\nwait 300\npress fun\nrelease\nwait 500\n"
                             "await LaserE2E_Do\npress do\nawait LaserE2E_Move\n"
                             "motion "
                          << kDx << " " << kDy << "\nawait LaserE2E_Release\nrelease\n";
    Go funGo(L"LaserE2E_Fun");
    Go doGo(L"LaserE2E_Do");
    Go moveGo(L"LaserE2E_Move");
    Go releaseGo(L"LaserE2E_Release");
    SetEnvironmentVariableW(L"CLIKORA_SIM_SCRIPT", script.wstring().c_str());
    ASSERT_TRUE(StartSim());

    HWND mainWindow = nullptr;
    HWND laser = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            mainWindow = WindowOf(id_, L"CMainControl");
            laser = WindowOf(id_, L"DigitalLaser_UI");
            return mainWindow != nullptr && laser != nullptr;
        },
        std::chrono::seconds(40), kPoll));
    RECT rc{};
    ASSERT_TRUE(GetWindowRect(laser, &rc));
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, rc)) << "made shrunk to nothing";

    // Before any key: the main window opens on the function settings (the spotlight's sub-page): the
    // demonstration layer previews the spotlight over it, the main window showing through the hole.
    HWND layer = nullptr;
    RECT main{};
    ASSERT_TRUE(WaitUntil(
        [&] {
            layer = WindowOf(id_, L"FunctionSet_Searchlight_UI");
            return layer != nullptr && IsWindowVisible(mainWindow) && GetWindowRect(mainWindow, &main) &&
                   GetWindowRect(layer, &rc) &&
                   SameRect({main.left + 250, main.top + 140, main.left + 845, main.top + 360}, rc);
        },
        std::chrono::seconds(10), kPoll));
    EXPECT_EQ(mainWindow, GetWindow(layer, GW_OWNER));
    ScreenCapture preview;
    const RECT screenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const bool previewed = WaitUntil(
        [&] {
            return preview.FromRect(screenRect) &&
                   preview.At(rc.left + 297, rc.top + 65) == kMainBackground &&
                   preview.At(rc.left + 20, rc.top + 20) == 0;
        },
        std::chrono::seconds(3), kPoll);
    preview.SavePng((kBinaryDir / "clikora_e2e_floating_layer.png").wstring());
    EXPECT_TRUE(previewed) << std::hex << preview.At(rc.left + 297, rc.top + 65) << " "
                           << preview.At(rc.left + 20, rc.top + 20);

    // The close button hides the main window to the tray, and the layer goes with it.
    const LPARAM closeButton = MAKELPARAM(821, 27);
    PostMessageW(mainWindow, WM_MOUSEMOVE, 0, closeButton);
    PostMessageW(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, closeButton);
    PostMessageW(mainWindow, WM_LBUTTONUP, 0, closeButton);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return !IsWindowVisible(mainWindow) && GetWindowRect(layer, &rc) && rc.right == rc.left &&
                   rc.bottom == rc.top;
        },
        std::chrono::seconds(10), kPoll));
    funGo.Set();

    // One monitor under Wine: the function point starts at the screen's centre; a 28-pixel dot (not a
    // wide desktop).
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const POINT start{screen.right / 2, screen.bottom / 2};
    const POINT moved{start.x + kDx, start.y + kDy};
    Backdrop backdrop;
    ASSERT_NE(backdrop.Get(), nullptr);
    ScreenCapture shot;
    ASSERT_TRUE(WaitUntil(
        [&] {
            Backdrop::Pump();
            return shot.FromRect(screen) && shot.At(start.x, start.y) == kWhite;
        },
        std::chrono::seconds(10), kPoll));

    doGo.Set();
    EXPECT_TRUE(WaitUntil(
        [&] {
            Backdrop::Pump();
            return GetWindowRect(laser, &rc) && SameRect(Dot(start, 28), rc) && shot.FromRect(screen) &&
                   shot.At(start.x, start.y) == kGreen;
        },
        std::chrono::seconds(15), kPoll))
        << LogOf(folder_.path());
    shot.SavePng((kBinaryDir / "clikora_e2e_laser.png").wstring());
    EXPECT_EQ(kWhite, shot.At(start.x - 14, start.y - 14)) << "the square's corner is keyed out";
    EXPECT_EQ(kWhite, shot.At(start.x + 20, start.y));

    moveGo.Set();
    EXPECT_TRUE(WaitUntil(
        [&] {
            Backdrop::Pump();
            return GetWindowRect(laser, &rc) && SameRect(Dot(moved, 28), rc) && shot.FromRect(screen) &&
                   shot.At(moved.x, moved.y) == kGreen && shot.At(start.x, start.y) == kWhite;
        },
        std::chrono::seconds(10), kPoll))
        << LogOf(folder_.path());
    shot.SavePng((kBinaryDir / "clikora_e2e_laser_moved.png").wstring());

    releaseGo.Set();
    EXPECT_TRUE(WaitUntil(
        [&] {
            Backdrop::Pump();
            return GetWindowRect(laser, &rc) && SameRect({0, 0, 0, 0}, rc) && shot.FromRect(screen) &&
                   shot.At(moved.x, moved.y) == kWhite;
        },
        std::chrono::seconds(10), kPoll));
    const std::string log = LogOf(folder_.path());
    EXPECT_NE(
        log.find("DigitalLaser_UI::Show x:" + std::to_string(start.x) + " y:" + std::to_string(start.y)),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("DigitalLaser_UI::Hide"), std::string::npos);

    PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(kTrayClose, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; },
                          std::chrono::seconds(15), kPoll));
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_, &code);
    EXPECT_EQ(0u, code);
}

}  // namespace
