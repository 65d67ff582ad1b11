#include <gtest/gtest.h>

#include <string>

#include "testing/FakeClock.h"
#include "windows/app/notices/CMessageBoxUI.h"
#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/app/notices/ToolTip_UI.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

constexpr DWORD kBackground = 0x262A30;

int BrightPixels(const ScreenCapture& shot)
{
    int bright = 0;
    for (int y = 0; y < shot.Height(); ++y) {
        for (int x = 0; x < shot.Width(); ++x) {
            const DWORD c = shot.At(x, y);
            if ((c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && ((c >> 16) & 0xFF) > 0xC0) ++bright;
        }
    }
    return bright;
}

// Both notices on the virtual display at once, kept as PNGs in the build folder for a person to look at.
TEST(NoticeScreenshot, ToolTipAndMessageBoxOnScreen)
{
    UnpackedResources resources;
    ASSERT_TRUE(resources.Ready());
    FakeClock clock;  // time stands still: neither notice goes away while it is captured
    clock.Install();
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    SetDisplayMonitors({{0, 0, screenWidth, screenHeight}});

    ToolTip_Fun* tip = FreshToolTip();
    tip->Create(nullptr);
    ASSERT_NE(nullptr, tip->GetToolTipWindow());
    const HWND tipWindow = tip->GetToolTipWindow()->GetHWND();
    tip->SetToolTipMode(2);

    HANDLE thread = CreateThread(nullptr, 0, CreateModelThread, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_TRUE(PumpUntil([] { return CMessageBoxUI::HasShared(); }));
    HWND boxWindow = nullptr;
    ASSERT_TRUE(SetCursorPos(screenWidth / 2, screenHeight / 2));
    CMessageBoxUI::InvokeSharedForTest([&](CMessageBoxUI& box) { boxWindow = box.GetHWND(); });
    ASSERT_TRUE(CMessageBoxUI::ShowShared(
        L"Several receivers are plugged in. Keep one and unplug the others.", 1000));

    ScreenCapture tipShot;
    ScreenCapture boxShot;
    const bool painted = PumpUntil(
        [&] {
            return tipShot.FromWindow(tipWindow) && boxShot.FromWindow(boxWindow) && tipShot.Width() > 0 &&
                   boxShot.Width() > 0 && tipShot.At(6, tipShot.Height() / 2) == kBackground &&
                   boxShot.At(6, boxShot.Height() / 2) == kBackground && BrightPixels(tipShot) > 0 &&
                   BrightPixels(boxShot) > 0;
        },
        5000);
    const std::wstring folder = GetModuleDir() + L"\\";
    EXPECT_TRUE(tipShot.SavePng(folder + L"notice_tooltip.png"));
    EXPECT_TRUE(boxShot.SavePng(folder + L"notice_messagebox.png"));
    EXPECT_TRUE(painted) << std::hex << tipShot.At(6, tipShot.Height() / 2) << " "
                         << boxShot.At(6, boxShot.Height() / 2);

    // Tool tip: 285 x 125 in the top-right corner; message box: 400 x 200 in the middle of the screen.
    EXPECT_EQ(285, tipShot.Width());
    EXPECT_EQ(125, tipShot.Height());
    RECT rc{};
    GetWindowRect(tipWindow, &rc);
    EXPECT_EQ(screenWidth - 285, rc.left);
    EXPECT_EQ(0, rc.top);
    EXPECT_EQ(400, boxShot.Width());
    EXPECT_EQ(200, boxShot.Height());
    GetWindowRect(boxWindow, &rc);
    EXPECT_EQ(screenWidth / 2 - 200, rc.left);
    EXPECT_EQ(screenHeight / 2 - 100, rc.top);
    // Rounded corners: the corner pixel is not the background.
    EXPECT_NE(kBackground, tipShot.At(0, 0));
    EXPECT_NE(kBackground, boxShot.At(0, 0));

    // A wide desktop whose last display puts the corner on the virtual screen: the next change makes the
    // tool tip 570 x 250 with the big font.
    SetDisplayMonitors({{-960, 0, 2880, 1620}});
    tip->SetToolTipMode(4);
    ScreenCapture wideShot;
    const bool widePainted = PumpUntil(
        [&] {
            return wideShot.FromWindow(tipWindow) && wideShot.Width() == 570 &&
                   wideShot.At(6, wideShot.Height() / 2) == kBackground && BrightPixels(wideShot) > 0;
        },
        5000);
    EXPECT_TRUE(wideShot.SavePng(folder + L"notice_tooltip_wide.png"));
    EXPECT_TRUE(widePainted);
    EXPECT_EQ(570, wideShot.Width());
    EXPECT_EQ(250, wideShot.Height());
    GetWindowRect(tipWindow, &rc);
    EXPECT_EQ(-960 + 2880 - 570, rc.left);
    EXPECT_EQ(0, rc.top);

    CMessageBoxUI::CloseShared();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
    CloseHandle(thread);
    ToolTip_Fun::DeleteInstance();
    ResetDisplayMonitors();
}

}  // namespace
