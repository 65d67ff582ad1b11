// ClikoraSim.exe with the magnifier: Fun to the magnifier, Do shows it over the veil, motion moves it,
// the release hides it, and the tray's close entry still ends the program cleanly.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <utility>

#include "testing/TestWait.h"
#include "windows/app/e2e/ProgramTestSupport.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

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
    out->second += std::to_string(owner == out->first) + " " + className + " " + std::to_string(rc.left) +
                   "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
                   std::to_string(rc.bottom) + "\n";
    return TRUE;
}

// The visible windows with a size, top first (1: the program's): for a failure's message.
std::string VisibleWindows(DWORD processId)
{
    std::pair<DWORD, std::string> out{processId, ""};
    EnumWindows(AddVisible, reinterpret_cast<LPARAM>(&out));
    return out.second;
}

using MagnifyProgram = SimProgramTest;

TEST_F(MagnifyProgram, FunToTheMagnifierDoShowsMotionMovesReleaseHides)
{
    // Not the first run; a nearly square-cornered magnifier half as high as wide, twice enlarged.
    WriteConfigPastFirstRun(
        "[FunSet_Zoom]\r\nBorderRound=0.1\r\nAspectRatio=0.5\r\nZoomMom=2\r\nAlphaVal=120\r\n");
    constexpr int kDx = 100;
    constexpr int kDy = 60;
    // Fun three times: spotlight, laser, magnifier. Each await is the test's go-ahead.
    DoMoveRelease gates("MagnifyE2E");
    const Program sim =
        StartSim("magnify.txt", kLinkPresenterSteps + FunPresses(3, 200) + gates.Steps(kDx, kDy));
    ASSERT_NE(sim.process, nullptr);

    HWND mainWindow = nullptr;
    HWND veil = nullptr;
    HWND magnifier = nullptr;
    ASSERT_TRUE(
        WaitForWindows(sim, {{&mainWindow, L"CMainControl"}, {&veil, L"Zoom_UI"}, {&magnifier, L"#32770"}}))
        << LogText(folder_.path());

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
    WhiteBackdrop backdrop(L"MagnifyE2EBackdrop");
    ASSERT_NE(backdrop.Get(), nullptr);
    // The third Fun picked the magnifier; its name's tool tip goes by itself and must be gone from the
    // screen before Do freezes it.
    ASSERT_TRUE(WaitUntil(
        [&] { return LogText(folder_.path()).find("SetToolTipMode begin mode:4") != std::string::npos; },
        std::chrono::seconds(30), kPoll))
        << LogText(folder_.path());
    ASSERT_TRUE(WaitUntil(
        [&] {
            WhiteBackdrop::Pump();
            HWND tip = FindWindowOf(sim.id, L"ToolTip_UI");
            RECT tipRect{};
            return tip == nullptr || !IsWindowVisible(tip) ||
                   (GetWindowRect(tip, &tipRect) && tipRect.right - tipRect.left <= 1);
        },
        std::chrono::seconds(15), kPoll));
    ScreenCapture before;
    ASSERT_TRUE(WaitUntil(
        [&] {
            WhiteBackdrop::Pump();
            return before.FromRect(screen) && before.At(screen.right / 2, screen.bottom / 2) == kWhite &&
                   before.At(screen.right / 4, screen.bottom / 3) == kWhite;
        },
        std::chrono::seconds(10), kPoll));
    gates.doGo.Set();

    const POINT start{screen.right / 2, screen.bottom / 2};
    RECT rc{};
    ASSERT_TRUE(WaitUntil([&] { return GetWindowRect(magnifier, &rc) && SameRect(rc, placed(start)); },
                          std::chrono::seconds(15), kPoll))
        << Describe(rc) << "\n"
        << LogText(folder_.path());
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
            WhiteBackdrop::Pump();
            return shown.FromRect(screen) && shown.At(start.x, start.y) == kWhite &&
                   shown.At(first.left + width / 4, start.y) == kWhite &&
                   shown.At(first.left - 20, start.y) != kWhite && shown.At(20, 20) != kWhite;
        },
        std::chrono::seconds(10), kPoll))
        << std::hex << shown.At(start.x, start.y) << " " << shown.At(20, 20) << "\n"
        << VisibleWindows(sim.id) << LogText(folder_.path());
    shown.SavePng((kBinaryDir / "clikora_e2e_magnify.png").wstring());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP)) << "the frozen screen goes to the clipboard";

    // Motion moves the magnifier by the report's steps.
    gates.moveGo.Set();
    const POINT moved{start.x + kDx, start.y + kDy};
    EXPECT_TRUE(WaitUntil([&] { return GetWindowRect(magnifier, &rc) && SameRect(rc, placed(moved)); },
                          std::chrono::seconds(10), kPoll))
        << Describe(rc) << "\n"
        << LogText(folder_.path());
    ScreenCapture after;
    EXPECT_TRUE(WaitUntil(
        [&] {
            WhiteBackdrop::Pump();
            return after.FromRect(screen) && after.At(moved.x, moved.y) == kWhite &&
                   after.At(first.left + 5, first.top + 5) != kWhite;
        },
        std::chrono::seconds(10), kPoll));
    after.SavePng((kBinaryDir / "clikora_e2e_magnify_moved.png").wstring());

    // Letting go of Do hides it: the magnifier and the veil collapse to nothing.
    gates.releaseGo.Set();
    EXPECT_TRUE(WaitUntil(
        [&] {
            RECT veilRect{};
            return GetWindowRect(magnifier, &rc) && SameRect(rc, {0, 0, 0, 0}) &&
                   GetWindowRect(veil, &veilRect) && SameRect(veilRect, {0, 0, 0, 0});
        },
        std::chrono::seconds(10), kPoll))
        << Describe(rc);

    ASSERT_TRUE(EndsFromTheTray(mainWindow, sim));
    const std::string log = LogText(folder_.path());
    const size_t showEnd = log.find("Zoom_Show end");
    ASSERT_NE(showEnd, std::string::npos) << log;
    EXPECT_NE(log.find("kmb_zoom_hide()", showEnd), std::string::npos);
}

}  // namespace
