// ClikoraSim.exe with the laser: the demonstration layer over the main window at start, Fun to the
// laser, Do shows the dot, motion moves it, the release hides it, and the tray's close entry still
// ends the program cleanly.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "testing/TestWait.h"
#include "windows/app/e2e/ProgramTestSupport.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

constexpr DWORD kGreen = 0x00FF00;

RECT Dot(POINT centre, int size)
{
    return {centre.x - size / 2, centre.y - size / 2, centre.x + size / 2, centre.y + size / 2};
}

using LaserProgram = SimProgramTest;

TEST_F(LaserProgram, FunToTheLaserDoShowsMotionMovesReleaseHides)
{
    constexpr int kDx = 100;
    constexpr int kDy = 60;
    // Not the first run; the green dot.
    WriteConfigPastFirstRun("[FunSet_DigitalLaser]\r\nDigitalLaserColor=2\r\nSaveStatu=0\r\n");
    // Fun twice: mouse, spotlight, laser. Each await is the test's go-ahead.
    ScriptEvent funGo(L"LaserE2E_Fun");
    DoMoveRelease gates("LaserE2E");
    const Program sim = StartSim("laser.txt", std::string(kLinkPresenterSteps) + "await LaserE2E_Fun\n" +
                                                  FunPresses(2, 300) + gates.Steps(kDx, kDy));
    ASSERT_NE(sim.process, nullptr);

    HWND mainWindow = nullptr;
    HWND laser = nullptr;
    ASSERT_TRUE(WaitForWindows(sim, {{&mainWindow, L"CMainControl"}, {&laser, L"DigitalLaser_UI"}}));
    RECT rc{};
    // Found as soon as it exists: the program shrinks it right after.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return GetWindowRect(laser, &rc) && SameRect({0, 0, 0, 0}, rc);
        },
        std::chrono::seconds(10), kPoll))
        << "made shrunk to nothing";

    // Before any key: the main window opens on the function settings (the spotlight's sub-page): the
    // demonstration layer previews the spotlight over it, the main window showing through the hole.
    HWND layer = nullptr;
    RECT main{};
    ASSERT_TRUE(WaitUntil(
        [&] {
            layer = FindWindowOf(sim.id, L"FunctionSet_Searchlight_UI");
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
    WhiteBackdrop backdrop(L"LaserE2EBackdrop");
    ASSERT_NE(backdrop.Get(), nullptr);
    ScreenCapture shot;
    ASSERT_TRUE(WaitUntil(
        [&] {
            WhiteBackdrop::Pump();
            return shot.FromRect(screen) && shot.At(start.x, start.y) == kWhite;
        },
        std::chrono::seconds(10), kPoll));

    gates.doGo.Set();
    EXPECT_TRUE(WaitUntil(
        [&] {
            WhiteBackdrop::Pump();
            return GetWindowRect(laser, &rc) && SameRect(Dot(start, 28), rc) && shot.FromRect(screen) &&
                   shot.At(start.x, start.y) == kGreen;
        },
        std::chrono::seconds(15), kPoll))
        << LogText(folder_.path());
    shot.SavePng((kBinaryDir / "clikora_e2e_laser.png").wstring());
    EXPECT_EQ(kWhite, shot.At(start.x - 14, start.y - 14)) << "the square's corner is keyed out";
    EXPECT_EQ(kWhite, shot.At(start.x + 20, start.y));

    gates.moveGo.Set();
    EXPECT_TRUE(WaitUntil(
        [&] {
            WhiteBackdrop::Pump();
            return GetWindowRect(laser, &rc) && SameRect(Dot(moved, 28), rc) && shot.FromRect(screen) &&
                   shot.At(moved.x, moved.y) == kGreen && shot.At(start.x, start.y) == kWhite;
        },
        std::chrono::seconds(10), kPoll))
        << LogText(folder_.path());
    shot.SavePng((kBinaryDir / "clikora_e2e_laser_moved.png").wstring());

    gates.releaseGo.Set();
    EXPECT_TRUE(WaitUntil(
        [&] {
            WhiteBackdrop::Pump();
            return GetWindowRect(laser, &rc) && SameRect({0, 0, 0, 0}, rc) && shot.FromRect(screen) &&
                   shot.At(moved.x, moved.y) == kWhite;
        },
        std::chrono::seconds(10), kPoll));
    const std::string log = LogText(folder_.path());
    EXPECT_NE(
        log.find("DigitalLaser_UI::Show x:" + std::to_string(start.x) + " y:" + std::to_string(start.y)),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("DigitalLaser_UI::Hide"), std::string::npos);

    ASSERT_TRUE(EndsFromTheTray(mainWindow, sim));
}

}  // namespace
