// The annotation in ClikoraSim.exe, driven by a script of remote reports: Fun picks it, Do freezes the
// screen, motion with Do held draws, releasing Do leaves it up, Fun hides it, the tray ends the program.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "testing/TestWait.h"
#include "windows/app/e2e/ProgramTestSupport.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

constexpr DWORD kRed = 0xFF0000;

using PostilProgram = SimProgramTest;

TEST_F(PostilProgram, FunPicksItDoFreezesMotionDrawsReleaseKeepsItFunHidesIt)
{
    // Motion steps are -128..127 per report.
    constexpr int kRight = 120;
    constexpr int kDown = 100;
    // Only the mouse and the annotation are on: one Fun from the mouse picks the annotation. Red, 8 wide.
    WriteConfigPastFirstRun(
        "[FunSelect]\r\nNewVersion=1\r\nSelValue=123456\r\nIsUsed=100010\r\n"
        "Mouse_SelValue=123456\r\nMouse_IsUsed=111110\r\n"
        "[FunSet_Postil]\r\nLineColor=1\r\nLineSize=8\r\n");
    // The first motion only places the pen (a zero motion is no motion); each one after draws a segment.
    ScriptEvent doGo(L"PostilE2E_Do");
    ScriptEvent moveGo(L"PostilE2E_Move");
    ScriptEvent rightGo(L"PostilE2E_Right");
    ScriptEvent downGo(L"PostilE2E_Down");
    ScriptEvent releaseGo(L"PostilE2E_Release");
    ScriptEvent funGo(L"PostilE2E_Fun");
    const std::string steps = kLinkPresenterSteps + FunPresses(1) + "await PostilE2E_Do\npress do\n" +
                              "await PostilE2E_Move\nmotion -1 0\n" + "await PostilE2E_Right\nmotion " +
                              std::to_string(kRight) + " 0\n" + "await PostilE2E_Down\nmotion 0 " +
                              std::to_string(kDown) + "\n" +
                              "await PostilE2E_Release\nrelease\nwait 100\nmotion -50 0\n" +
                              "await PostilE2E_Fun\npress fun\nrelease\n";
    const Program sim = StartSim("postil.txt", steps);
    ASSERT_NE(sim.process, nullptr);
    HWND mainWindow = WaitForMainWindow(sim);
    ASSERT_NE(mainWindow, nullptr);
    HWND overlay = WaitForWindow(sim, L"CPostilWnd", false);
    ASSERT_NE(overlay, nullptr);
    // Found as soon as it exists: the program shrinks it right after.
    EXPECT_TRUE(WaitUntil([&] { return WindowRect(overlay).right - WindowRect(overlay).left == 0; },
                          std::chrono::seconds(10), kPoll))
        << "made shrunk";

    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The function point starts at the centre of the (only) monitor; the first motion moves it a pixel left.
    const POINT start{screen.right / 2 - 1, screen.bottom / 2};
    WhiteBackdrop backdrop(L"PostilE2EWhiteBackdrop");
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

    // Motion with Do held draws: right, then down, from the point the first motion placed. Each motion
    // goes once the pencil shows the last one taken: motion the program has not yet taken would be
    // joined into one move, a diagonal.
    const POINT corner{start.x + kRight, start.y};
    const POINT end{corner.x, corner.y + kDown};
    HWND pencil = nullptr;
    auto pencilAt = [&](POINT p) {
        return WaitUntil(
            [&] {
                pencil = FindWindowOf(sim.id, L"CPostilPencilUI");
                return pencil != nullptr && SameRect(WindowRect(pencil), {p.x, p.y, p.x + 32, p.y + 32});
            },
            std::chrono::seconds(10), kPoll);
    };
    moveGo.Set();
    ASSERT_TRUE(pencilAt(start)) << LogText(folder_.path());
    rightGo.Set();
    ASSERT_TRUE(pencilAt(corner)) << LogText(folder_.path());
    downGo.Set();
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
    EXPECT_TRUE(pencilAt(end));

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

    ASSERT_TRUE(EndsFromTheTray(mainWindow, sim));
}

}  // namespace
