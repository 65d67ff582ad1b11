#include <gtest/gtest.h>
#include <windows.h>

#include "windows/app/util/HiddenWindow.h"

namespace {

// The strings are in app_tests.rc; the test executable has no icons, menu or About box.
constexpr HiddenWindowIds kIds{901, 902, 1, 2, 3, 4, 104, 105};

TEST(HiddenWindowTest, MadeHiddenWithTheProgramsNamesAndEndsTheLoopOnExit)
{
    const HWND window = CreateHiddenMainWindow(GetModuleHandleW(nullptr), kIds);
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(IsWindowVisible(window));
    wchar_t text[100] = L"";
    GetWindowTextW(window, text, 100);
    EXPECT_STREQ(L"Hidden test window", text);
    GetClassNameW(window, text, 100);
    EXPECT_STREQ(L"HiddenTestWindowClass", text);

    // Other commands go to the default procedure and leave the window.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(999, 0), 0);
    EXPECT_TRUE(IsWindow(window));

    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIds.exitCommand, 0), 0);
    EXPECT_FALSE(IsWindow(window));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop is told to end";
    EXPECT_EQ(0, static_cast<int>(msg.wParam));
    UnregisterClassW(L"HiddenTestWindowClass", GetModuleHandleW(nullptr));
}

int g_ends = 0;

// Told to end from outside, the window leaves it to the program's handler, and only a session that
// really ends runs it.
TEST(HiddenWindowTest, ACloseOrTheSessionsEndGoesToTheProgramsEnd)
{
    const HWND window = CreateHiddenMainWindow(GetModuleHandleW(nullptr), kIds);
    ASSERT_NE(nullptr, window);
    g_ends = 0;
    SetHiddenWindowEndHandler([] { ++g_ends; });

    EXPECT_EQ(TRUE, SendMessageW(window, WM_QUERYENDSESSION, 0, 0));
    SendMessageW(window, WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ(0, g_ends) << "another program kept the session";
    SendMessageW(window, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(1, g_ends);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(2, g_ends);
    EXPECT_TRUE(IsWindow(window)) << "the loop must run on until the program ends";

    // Without a handler a close ends the loop as before.
    SetHiddenWindowEndHandler(nullptr);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    UnregisterClassW(L"HiddenTestWindowClass", GetModuleHandleW(nullptr));
}

}  // namespace
