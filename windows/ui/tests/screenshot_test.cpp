/*
 * Shows a real window built from the sample skin, captures it and checks its size, three known
 * pixels and one corner, then saves the capture as a PNG.
 */
#include <gtest/gtest.h>

#include "windows/ui/UIlib.h"
#include "windows/ui/tests/ScreenCapture.h"
#include "windows/ui/tests/TestWindow.h"
#include "windows/ui/tests/UiTestSupport.h"

using namespace DuiLib;

TEST(ScreenshotTest, WindowShowsColoursPicturesAndRoundCorners)
{
    SkinFolder folder;
    folder.UseSampleSkin();
    TestWindow window(L"Sample.xml");
    ASSERT_NE(window.CreateHidden(150, 120), nullptr);
    // The flags leave position, size and activation alone, so this call changes only the z-order.
    SetWindowPos(window.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    window.ShowWindow(true, false);
    UpdateWindow(window.GetHWND());

    // The red bar at the top, the green background, the blue picture at 300,240 - 320,260.
    ScreenCapture shot;
    // The lambda takes a fresh capture on each call, so every check below reads the last one
    // taken. The && chain stops before any At when the capture itself fails.
    const bool painted = PumpUntil(
        [&] {
            return shot.FromWindow(window.GetHWND()) && shot.At(200, 20) == 0xFF0000 &&
                   shot.At(200, 150) == 0x00FF00 && shot.At(310, 250) == 0x0000FF;
        },
        5000);
    EXPECT_EQ(shot.Width(), 400);
    EXPECT_EQ(shot.Height(), 300);
    EXPECT_TRUE(painted) << std::hex << shot.At(200, 20) << " " << shot.At(200, 150) << " "
                         << shot.At(310, 250);
    // Round corners: the window's corner pixel is not the window's own red.
    EXPECT_NE(shot.At(0, 0), 0xFF0000u);
    EXPECT_TRUE(shot.SavePng(folder.wstring(L"shot.png")));
    EXPECT_NE(GetFileAttributesW(folder.wstring(L"shot.png").c_str()), INVALID_FILE_ATTRIBUTES);
    DestroyWindow(window.GetHWND());
}
