#include <gtest/gtest.h>

#include "windows/app/util/MonitorUtils.h"

namespace {

class MonitorTest : public ::testing::Test {
protected:
    void TearDown() override { ResetDisplayMonitors(); }
};

TEST_F(MonitorTest, TwoMonitorsSideBySide)
{
    SetDisplayMonitors({{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}});
    int width = 0, height = 0;
    GetVirtualScreenSize(&width, &height);
    EXPECT_EQ(3840, width);
    EXPECT_EQ(1080, height);
    EXPECT_EQ(1, GetMonitorIndexAt(2500, 500));
    EXPECT_EQ(0, GetMonitorIndexAt(1920, 500)) << "edges belong to the first monitor that holds them";
    EXPECT_EQ(0, GetMonitorIndexAt(5000, 500)) << "outside every monitor";
    EXPECT_TRUE(IsBeyondFirstMonitor(1920, 0));
    EXPECT_FALSE(IsBeyondFirstMonitor(1919, 0));

    MonitorRect last;
    int lastWidth = 0, lastHeight = 0;
    EXPECT_EQ(1, GetExtendedMonitorRect(&last, &lastWidth, &lastHeight));
    EXPECT_EQ(1920, last.x);
    EXPECT_EQ(1920, lastWidth);
    EXPECT_EQ(1080, lastHeight);
    EXPECT_EQ(1080, GetMonitorHeight(1));
}

TEST_F(MonitorTest, SecondMonitorLeftOfThePrimary)
{
    SetDisplayMonitors({{0, 0, 1920, 1080}, {-1920, 0, 1920, 1080}});
    int left, top, right, bottom;
    GetVirtualScreenRect(&left, &top, &right, &bottom);
    EXPECT_EQ(-1920, left);
    EXPECT_EQ(0, top);
    EXPECT_EQ(1920, right);
    EXPECT_EQ(1080, bottom);
    int width = 0, height = 0;
    GetVirtualScreenSize(&width, &height);
    EXPECT_EQ(3840, width);
    EXPECT_EQ(1, GetMonitorIndexAt(-100, 10));
    EXPECT_FALSE(IsBeyondFirstMonitor(-100, 10));
}

TEST_F(MonitorTest, MonitorAboveCountsItsHeight)
{
    SetDisplayMonitors({{0, 0, 1920, 1080}, {0, -1080, 1920, 1080}});
    int width = 0, height = 0;
    GetVirtualScreenSize(&width, &height);
    EXPECT_EQ(1920, width);
    EXPECT_EQ(2160, height);
}

TEST_F(MonitorTest, OneMonitor)
{
    SetDisplayMonitors({{0, 0, 2560, 1440}});
    EXPECT_FALSE(IsBeyondFirstMonitor(5000, 0));
    EXPECT_FALSE(IsWideDesktop());
    MonitorRect rect;
    EXPECT_EQ(0, GetExtendedMonitorRect(&rect, nullptr, nullptr));
    EXPECT_EQ(2560, rect.width);

    MonitorRect untouched{1, 2, 3, 4};
    GetMonitorRect(3, &untouched);
    EXPECT_EQ(1, untouched.x) << "a display that does not exist leaves the rectangle alone";
    EXPECT_EQ(4, untouched.height);
}

TEST_F(MonitorTest, WideDesktopLooksAtTheLastDisplay)
{
    struct Case {
        std::vector<MonitorRect> monitors;
        bool wide;
    };
    const Case cases[] = {
        {{{0, 0, 2560, 1440}}, false},
        {{{0, 0, 2700, 1440}}, false},
        {{{0, 0, 2880, 1620}}, true},
        {{{0, 0, 1920, 1080}, {1920, 0, 2880, 1620}}, true},
        {{{0, 0, 2880, 1620}, {2880, 0, 1920, 1080}}, false},
    };
    for (const Case& c : cases) {
        SetDisplayMonitors(c.monitors);
        EXPECT_EQ(c.wide, IsWideDesktop())
            << c.monitors.size() << " monitors, last " << c.monitors.back().width;
    }
}

TEST_F(MonitorTest, RectangleTexts)
{
    RECT rect = ParseRectString("10,20,300,40");
    EXPECT_EQ(10, rect.left);
    EXPECT_EQ(20, rect.top);
    EXPECT_EQ(310, rect.right);
    EXPECT_EQ(60, rect.bottom);
    rect = ParseRectString("1.9,2,3.5,4");
    EXPECT_EQ(1, rect.left);
    EXPECT_EQ(4, rect.right);
    rect = ParseRectString("5,6");
    EXPECT_EQ(5, rect.right);
    EXPECT_EQ(6, rect.bottom);
    rect = RectFromPosSize(-5, 7, 10, 20);
    EXPECT_EQ(5, rect.right);
    EXPECT_EQ(27, rect.bottom);
}

TEST_F(MonitorTest, CenterOnFirstMonitorAndPullBackInside)
{
    SetDisplayMonitors({{100, 50, 1000, 800}, {1100, 50, 1000, 800}});
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    CenterWindowOnFirstMonitor(window);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(400, rect.left);
    EXPECT_EQ(300, rect.top);
    EXPECT_EQ(400, rect.right - rect.left) << "size unchanged";

    SetWindowPos(window, nullptr, 0, 0, 1200, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindowOnFirstMonitor(window);
    GetWindowRect(window, &rect);
    EXPECT_EQ(1100, rect.right) << "a window wider than the display ends at its right edge";
    DestroyWindow(window);
}

TEST_F(MonitorTest, RealDisplayMatchesTheScreen)
{
    ResetDisplayMonitors();
    ASSERT_GE(GetMonitorCount(), 1);
    MonitorRect rect;
    GetMonitorRect(0, &rect);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), rect.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), rect.height);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(GetMonitorIndexAt(cursor.x, cursor.y), GetCursorMonitorIndex());
}

}  // namespace
