#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "testing/FakeClock.h"
#include "testing/TestWait.h"
#include "windows/app/notices/CMessageBoxUI.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/util/MonitorUtils.h"

namespace {

// The message-box thread as start-up runs it.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.Ready());
        clock.Install();
        // Two monitors inside the virtual display, so the cursor can reach both.
        SetDisplayMonitors({{0, 0, 960, 1080}, {960, 0, 960, 1080}});
        thread = CreateThread(nullptr, 0, CreateModelThread, nullptr, 0, nullptr);
        ASSERT_NE(nullptr, thread);
        ASSERT_TRUE(WaitUntil([] { return CMessageBoxUI::HasShared(); }));
        CMessageBoxUI::InvokeSharedForTest([&](CMessageBoxUI& box) { hwnd = box.GetHWND(); });
        ASSERT_NE(nullptr, hwnd);
    }

    void TearDown() override
    {
        if (thread) {
            CMessageBoxUI::CloseShared();
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
            CloseHandle(thread);
        }
        ResetDisplayMonitors();
    }

    // Shows the text and waits until the box's thread has done it.
    void Show(const std::wstring& text, int ms)
    {
        ASSERT_TRUE(CMessageBoxUI::ShowShared(text.c_str(), ms));
        std::atomic<bool> done{false};
        ASSERT_TRUE(CMessageBoxUI::PostToShared([&](CMessageBoxUI&) { done = true; }));
        ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    }

    RECT WindowRect() const
    {
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        return rc;
    }

    bool Shrunk() const
    {
        RECT rc = WindowRect();
        return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
    }

    UINT LabelStyle()
    {
        UINT style = 0;
        CMessageBoxUI::InvokeSharedForTest([&](CMessageBoxUI& box) {
            auto* label = static_cast<DuiLib::CLabelUI*>(box.m_pm.FindControl(L"Messasge_Label"));
            if (label) style = label->GetTextStyle();
        });
        return style;
    }

    UnpackedResources resources;
    FakeClock clock;
    LogLines log;
    HANDLE thread = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(MessageBoxTest, StartsShrunkWithoutTaskBarButtonOnItsOwnThread)
{
    EXPECT_TRUE(Shrunk());
    EXPECT_EQ(GetThreadId(thread), GetWindowThreadProcessId(hwnd, nullptr));
    const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    int displayTime = 0;
    CMessageBoxUI::InvokeSharedForTest([&](CMessageBoxUI& box) { displayTime = box.GetDisplayTime(); });
    EXPECT_EQ(2000, displayTime);
    // Nothing was shown, so nothing is hidden.
    clock.Advance(3000);
    Sleep(200);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(MessageBoxTest, CentredOnTheCursorMonitorAndGoneAfterItsTime)
{
    ASSERT_TRUE(SetCursorPos(1400, 500));
    ASSERT_EQ(1, GetCursorMonitorIndex());
    // A window of the presentation has the focus; the message must not take it.
    HWND presentation = CreateWindowExW(0, L"STATIC", L"presentation", WS_POPUP | WS_VISIBLE, 10, 10, 200,
                                        100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, presentation);
    SetForegroundWindow(presentation);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == presentation; }));
    Show(L"Several receivers are plugged in.", 1000);
    RECT rc = WindowRect();
    EXPECT_EQ(960 + 480 - 200, rc.left);
    EXPECT_EQ(540 - 100, rc.top);
    EXPECT_EQ(400, rc.right - rc.left);
    EXPECT_EQ(200, rc.bottom - rc.top);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    PumpFor(50);
    EXPECT_EQ(presentation, GetForegroundWindow()) << "shown without activation";
    DestroyWindow(presentation);

    // Exactly the display time: still there (the timer ticks every 50 ms).
    clock.Advance(1000);
    Sleep(200);
    EXPECT_FALSE(Shrunk());
    clock.Advance(1);
    EXPECT_TRUE(WaitUntil([&] { return Shrunk(); }));
    Sleep(100);
    EXPECT_EQ(std::vector<std::string>{"CMessageBoxUI::HandleCustomMessage Hide ntime:1001"}, log.Take());
    // Once per message.
    clock.Advance(5000);
    Sleep(200);
    EXPECT_TRUE(log.Take().empty());

    // The next message follows the cursor to the first monitor.
    ASSERT_TRUE(SetCursorPos(100, 900));
    Show(L"Again", 3000);
    rc = WindowRect();
    EXPECT_EQ(480 - 200, rc.left);
    EXPECT_EQ(540 - 100, rc.top);
    EXPECT_EQ(400, rc.right - rc.left);
    clock.Advance(3000);
    Sleep(200);
    EXPECT_FALSE(Shrunk());
    clock.Advance(1);
    EXPECT_TRUE(WaitUntil([&] { return Shrunk(); }));
}

// Waiting shrunk, the box must not wake its thread: its 50 ms timer runs from a message until it hides.
TEST_F(MessageBoxTest, HideTimerRunsOnlyWhileAMessageShows)
{
    constexpr UINT_PTR kHide = 1;
    auto ticking = [&] {
        bool set = false;
        CMessageBoxUI::InvokeSharedForTest([&](CMessageBoxUI& box) { set = box.m_pm.IsTimerSet(kHide); });
        return set;
    };
    EXPECT_FALSE(ticking()) << "started shrunk";
    Show(L"Several receivers are plugged in.", 1000);
    EXPECT_TRUE(ticking());
    clock.Advance(1001);
    ASSERT_TRUE(WaitUntil([&] { return Shrunk(); }));
    EXPECT_FALSE(ticking()) << "hidden";
    Show(L"Again", 1000);
    EXPECT_TRUE(ticking());
}

TEST(MessageBoxAlign, CentredBelow351Pixels)
{
    EXPECT_STREQ(L"center", CMessageBoxUI::AlignForWidth(0));
    EXPECT_STREQ(L"center", CMessageBoxUI::AlignForWidth(350));
    EXPECT_STREQ(L"left", CMessageBoxUI::AlignForWidth(351));
    EXPECT_STREQ(L"left", CMessageBoxUI::AlignForWidth(2000));
}

// A text of exactly this width in the font, from letters whose widths add up (GDI does not kern).
std::wstring TextOfWidth(HDC dc, int target)
{
    const std::wstring letters = L"abcdefghijklmnopqrstuvwxyz";
    std::vector<int> widths;
    for (wchar_t c : letters) {
        SIZE size{};
        GetTextExtentPoint32W(dc, &c, 1, &size);
        widths.push_back(size.cx);
    }
    // Fewest letters reaching each width.
    std::vector<int> via(static_cast<size_t>(target) + 1, -1);
    std::vector<int> count(static_cast<size_t>(target) + 1, 1 << 20);
    count[0] = 0;
    for (int w = 1; w <= target; ++w) {
        for (size_t i = 0; i < widths.size(); ++i) {
            const int rest = w - widths[i];
            if (widths[i] <= 0 || rest < 0 ||
                count[static_cast<size_t>(rest)] + 1 >= count[static_cast<size_t>(w)])
                continue;
            count[static_cast<size_t>(w)] = count[static_cast<size_t>(rest)] + 1;
            via[static_cast<size_t>(w)] = static_cast<int>(i);
        }
    }
    std::wstring text;
    for (int w = target; w > 0 && via[static_cast<size_t>(w)] >= 0;
         w -= widths[static_cast<size_t>(via[static_cast<size_t>(w)])])
        text += letters[static_cast<size_t>(via[static_cast<size_t>(w)])];
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx == target ? text : std::wstring();
}

TEST_F(MessageBoxTest, TextOf350PixelsIsCentredAnd351StartsLeft)
{
    HFONT font = nullptr;
    CMessageBoxUI::InvokeSharedForTest([&](CMessageBoxUI& box) { font = box.m_pm.GetFont(0); });
    ASSERT_NE(nullptr, font);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring narrow = TextOfWidth(dc, 350);
    const std::wstring wide = TextOfWidth(dc, 351);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (narrow.empty() || wide.empty()) GTEST_SKIP() << "no text of exactly 350 and 351 pixels in this font";

    Show(wide, 1000);
    EXPECT_FALSE(LabelStyle() & DT_CENTER);
    Show(narrow, 1000);
    EXPECT_TRUE(LabelStyle() & DT_CENTER);
    Show(wide, 1000);
    EXPECT_FALSE(LabelStyle() & DT_CENTER);
}

TEST_F(MessageBoxTest, CloseBoxEndsTheThreadAndForgetsTheWindow)
{
    log.Take();
    ASSERT_TRUE(CMessageBoxUI::CloseShared());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
    CloseHandle(thread);
    thread = nullptr;
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(CMessageBoxUI::HasShared());
    EXPECT_FALSE(CMessageBoxUI::PostToShared([](CMessageBoxUI&) { ADD_FAILURE() << "no window to share"; }));
    EXPECT_FALSE(CMessageBoxUI::ShowShared(L"nobody sees this", 1000));
    EXPECT_EQ(std::vector<std::string>{"CMainPageUI::CreateModelThread Exit"}, log.Take());
}

TEST(MessageBoxWithoutWindow, ShowMessageDoesNothing)
{
    EXPECT_FALSE(CMessageBoxUI::HasShared());
    EXPECT_FALSE(CMessageBoxUI::ShowShared(L"nobody sees this", 1000));
    CMessageBoxUI box;
    box.ShowMessage(L"nobody sees this", 1000);
    box.ShrinkWindow();
    EXPECT_EQ(nullptr, box.GetHWND());
}

}  // namespace
