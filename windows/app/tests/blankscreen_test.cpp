#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "windows/app/functions/CBlankScreenUI.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/ScreenBackdrop.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/ScreenCapture.h"
#include "windows/ui/tests/UiTestSupport.h"

namespace {

TEST(BlankScreenColors, TableByIndex)
{
    const DWORD expected[] = {0xFF000000, 0xFFFFFFFF, 0xFFDF2116, 0xFFDF8A3B, 0xFF0A17BA,
                              0xFF3178DF, 0xFFF323C7, 0xFF50A6BE, 0xFF7D7360, 0xFFCCFF00};
    for (int index = 1; index <= 10; ++index) {
        DWORD color = 0;
        ASSERT_TRUE(GetBlankScreenColor(index, &color)) << index;
        EXPECT_EQ(expected[index - 1], color) << index;
    }
    for (int index : {-1, 0, 11}) {
        DWORD color = 0x12345678;
        EXPECT_FALSE(GetBlankScreenColor(index, &color)) << index;
        EXPECT_EQ(0x12345678u, color);
    }
}

// The blank-screen thread with its window, timers stepped by hand: each tick is one WM_TIMER sent on the
// window's thread.
class BlankScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_resources.Ready());
        DuiLib::CPaintManagerUI::SetManualTimers(true);
        SetDisplayMonitors({{0, 0, 1920, 1080}});
        CPresenterConfig* config = Config();
        config->SetCustomActionDone(false);
        config->SetSelectType(1, false, 0);
        config->SetSelectIndex(1, false, 0);
        m_thread = CreateThread(nullptr, 0, CreateBlankScreenThread, nullptr, 0, nullptr);
        ASSERT_NE(nullptr, m_thread);
        ASSERT_TRUE(PumpUntil([] { return CBlankScreenUI::HasShared(); }));
        CBlankScreenUI::InvokeSharedForTest([&](CBlankScreenUI& window) { m_hWnd = window.GetHWND(); });
    }
    void TearDown() override
    {
        if (m_thread) {
            DeleteBlankScreen();
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_thread, 5000));
            CloseHandle(m_thread);
        }
        EXPECT_FALSE(CBlankScreenUI::HasShared());
        DuiLib::CPaintManagerUI::SetManualTimers(false);
        Config()->SetCustomActionDone(false);
        ResetDisplayMonitors();
    }

    static CPresenterConfig* Config() { return CPresenterConfig::GetInstance(); }

    // One tick of a timer on the window's thread.
    static void Tick(UINT_PTR timer)
    {
        CBlankScreenUI::InvokeSharedForTest(
            [timer](CBlankScreenUI& window) { SendMessageW(window.GetHWND(), WM_TIMER, timer, 0); });
    }
    // Waits until the work already posted to the window's thread has run.
    static void Flush()
    {
        std::atomic<bool> done{false};
        ASSERT_TRUE(CBlankScreenUI::PostToShared([&](CBlankScreenUI&) { done = true; }));
        ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    }
    // A new key press.
    static void PressCustomKey()
    {
        Config()->SetCustomActionDone(false);
        ShowBlankScreen();
        Flush();
    }
    RECT WindowRect() const
    {
        RECT rc{};
        GetWindowRect(m_hWnd, &rc);
        return rc;
    }
    static bool IsShown()
    {
        bool shown = false;
        CBlankScreenUI::InvokeSharedForTest([&](CBlankScreenUI& window) { shown = window.IsShown(); });
        return shown;
    }
    static DWORD BackgroundColor()
    {
        DWORD color = 0;
        CBlankScreenUI::InvokeSharedForTest([&](CBlankScreenUI& window) {
            color = window.m_pm.FindControl(L"windowbackground")->GetBkColor();
        });
        return color;
    }
    static std::wstring BackgroundImage()
    {
        std::wstring image;
        CBlankScreenUI::InvokeSharedForTest([&](CBlankScreenUI& window) {
            image = window.m_pm.FindControl(L"windowbackground")->GetBkImage().c_str();
        });
        return image;
    }
    // The cursor's display count of the blank screen's thread, left unchanged.
    static int CursorCount()
    {
        int count = 0;
        CBlankScreenUI::InvokeSharedForTest([&](CBlankScreenUI&) {
            count = ShowCursor(TRUE) - 1;
            ShowCursor(FALSE);
        });
        return count;
    }

    UnpackedResources m_resources;
    HANDLE m_thread = nullptr;
    HWND m_hWnd = nullptr;
};

TEST_F(BlankScreenTest, StartsCollapsedWithoutATaskBarButton)
{
    const RECT rc = WindowRect();
    EXPECT_EQ(0, rc.right - rc.left);
    EXPECT_EQ(0, rc.bottom - rc.top);
    EXPECT_TRUE(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(IsShown());
    // Nothing to hide: no tick changes anything.
    Tick(kBlankScreenSlideTimer);
    EXPECT_EQ(0, WindowRect().bottom);
}

// Two custom-key presses: the first slides the cover down 80 pixels a tick, the second slides it up.
TEST_F(BlankScreenTest, HeightAfterEachTick)
{
    PressCustomKey();
    EXPECT_TRUE(IsShown());
    std::vector<int> heights;
    for (int tick = 0; tick < 15; ++tick) {
        Tick(kBlankScreenSlideTimer);
        const RECT rc = WindowRect();
        EXPECT_EQ(0, rc.left);
        EXPECT_EQ(0, rc.top);
        EXPECT_EQ(1920, rc.right);
        heights.push_back(rc.bottom);
    }
    const std::vector<int> down = {80,  160, 240, 320, 400,  480,  560, 640,
                                   720, 800, 880, 960, 1040, 1080, 1080};
    EXPECT_EQ(down, heights) << "ceil(1080 / 80) = 14 ticks";

    PressCustomKey();
    EXPECT_FALSE(IsShown());
    heights.clear();
    for (int tick = 0; tick < 15; ++tick) {
        Tick(kBlankScreenSlideTimer);
        const RECT rc = WindowRect();
        heights.push_back(rc.bottom - rc.top);
    }
    const std::vector<int> up = {1000, 920, 840, 760, 680, 600, 520, 440, 360, 280, 200, 120, 40, 0, 0};
    EXPECT_EQ(up, heights);
}

// Waiting hidden, the cover must not wake its thread: both timers start with a showing, the cursor's
// stops with the hiding, the slide's once the cover has slid away.
TEST_F(BlankScreenTest, TimersRunOnlyFromAShowingUntilSlidAway)
{
    auto ticking = [](UINT_PTR timer) {
        bool set = false;
        CBlankScreenUI::InvokeSharedForTest(
            [&](CBlankScreenUI& window) { set = window.m_pm.IsTimerSet(timer); });
        return set;
    };
    EXPECT_FALSE(ticking(kBlankScreenCursorTimer));
    EXPECT_FALSE(ticking(kBlankScreenSlideTimer));
    PressCustomKey();
    EXPECT_TRUE(ticking(kBlankScreenCursorTimer));
    EXPECT_TRUE(ticking(kBlankScreenSlideTimer));
    for (int tick = 0; tick < 15; ++tick) Tick(kBlankScreenSlideTimer);
    EXPECT_TRUE(ticking(kBlankScreenSlideTimer)) << "shown, it follows the display's size";

    PressCustomKey();
    EXPECT_FALSE(ticking(kBlankScreenCursorTimer));
    for (int tick = 0; tick < 13; ++tick) Tick(kBlankScreenSlideTimer);
    EXPECT_TRUE(ticking(kBlankScreenSlideTimer)) << "40 pixels left";
    Tick(kBlankScreenSlideTimer);
    EXPECT_EQ(0, WindowRect().bottom - WindowRect().top);
    EXPECT_FALSE(ticking(kBlankScreenSlideTimer));

    // Shown again before it has slid away: both run again.
    PressCustomKey();
    Tick(kBlankScreenSlideTimer);
    PressCustomKey();
    EXPECT_FALSE(ticking(kBlankScreenCursorTimer));
    PressCustomKey();
    EXPECT_TRUE(ticking(kBlankScreenCursorTimer));
    EXPECT_TRUE(ticking(kBlankScreenSlideTimer));
}

// Alt+F4 or the system menu on the shown cover: it goes up as for a key, and the window and its thread
// stay for the next press.
TEST_F(BlankScreenTest, ASystemCloseHidesItAndKeepsTheWindow)
{
    const int before = CursorCount();
    PressCustomKey();
    Tick(kBlankScreenCursorTimer);
    ASSERT_LT(CursorCount(), 0);

    ASSERT_TRUE(PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0));
    Flush();
    EXPECT_TRUE(IsWindow(m_hWnd));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(m_thread, 0)) << "the thread ended";
    ASSERT_TRUE(CBlankScreenUI::HasShared());
    EXPECT_FALSE(IsShown());
    EXPECT_EQ(before, CursorCount());

    PressCustomKey();
    EXPECT_TRUE(IsShown());
}

TEST_F(BlankScreenTest, LogsShowHideAndTheSlideUp)
{
    LogLines log;
    PressCustomKey();
    Tick(kBlankScreenSlideTimer);
    PressCustomKey();
    Tick(kBlankScreenSlideTimer);
    HideBlankScreen();
    const std::vector<std::string> expected = {
        "ShowBlankScreen() Show BlankScreen",
        "CBlankScreenUI::ShowBlankScreen botton:1080 right:1920",
        "ShowBlankScreen() Hide BlankScreen",
        "CBlankScreenUI::HandleCustomMessage2 left\xEF\xBC\x9A"
        "0 m_rcScreen.top\xEF\xBC\x9A"
        "0  "
        "m_rcScreen.right\xEF\xBC\x9A"
        "1920 m_rcScreen.bottom:0",
    };
    EXPECT_EQ(expected, log.Take());
}

TEST_F(BlankScreenTest, CoversTheLastDisplay)
{
    SetDisplayMonitors({{0, 0, 1920, 1080}, {-1280, 100, 1280, 200}});
    PressCustomKey();
    for (int tick = 0; tick < 2; ++tick) Tick(kBlankScreenSlideTimer);
    const RECT rc = WindowRect();
    EXPECT_EQ(-1280, rc.left);
    EXPECT_EQ(100, rc.top);
    EXPECT_EQ(0, rc.right);
    EXPECT_EQ(260, rc.bottom);
    Tick(kBlankScreenSlideTimer);
    EXPECT_EQ(300, WindowRect().bottom) << "capped at the display's height";
}

TEST_F(BlankScreenTest, SecondCallWithinOneKeyPressDoesNothing)
{
    PressCustomKey();
    ShowBlankScreen();
    EXPECT_TRUE(IsShown());
    EXPECT_TRUE(Config()->IsCustomActionDone());
}

TEST_F(BlankScreenTest, ColourFromTheTableAndAnUnknownIndexKeepsTheLastOne)
{
    Config()->SetSelectIndex(7, false, 0);
    PressCustomKey();
    EXPECT_EQ(0xFFF323C7u, BackgroundColor());
    PressCustomKey();

    Config()->SetSelectIndex(11, false, 0);
    PressCustomKey();
    EXPECT_EQ(0xFFF323C7u, BackgroundColor());
    EXPECT_TRUE(BackgroundImage().empty());
}

// With a wireless mouse connected the mouse variant's type, index and picture are used.
TEST_F(BlankScreenTest, MouseVariantUsesItsOwnPicture)
{
    InitConfigDefaults();
    CPresenterConfig::SetServiceHook([] { return [] { return 1; }; });
    Config()->Load();
    Config()->SetSelectType(1, false, 0);
    Config()->SetSelectIndex(3, false, 0);
    Config()->SetSelectType(0, false, 1);
    Config()->SetSelectIndex(2, false, 1);
    const std::wstring picture = GetModuleDir() + L"\\blank_mouse.png";
    Config()->SetImageUrl(2, picture, 1);
    Config()->SetImageUrl(2, L"presenter.png", 0);

    PressCustomKey();
    EXPECT_EQ(L"file='" + picture + L"'", BackgroundImage());

    CPresenterConfig::SetServiceHook(nullptr);
    Config()->Load();
    DeleteFileA(GetConfigPath());
}

// Every hide path gives the cursor back on the thread that hid it.
TEST_F(BlankScreenTest, CursorHiddenWhileShownAndShownAgainOnEveryHide)
{
    const int before = CursorCount();
    ASSERT_GE(before, 0);

    PressCustomKey();
    Tick(kBlankScreenCursorTimer);
    Tick(kBlankScreenCursorTimer);
    EXPECT_EQ(-1, CursorCount()) << "hidden once, not once per tick";
    PressCustomKey();  // the toggle's hide
    EXPECT_TRUE(PumpUntil([&] { return CursorCount() == before; }));

    PressCustomKey();
    Tick(kBlankScreenCursorTimer);
    EXPECT_EQ(-1, CursorCount());
    Config()->SetCustomActionDone(false);
    HideBlankScreen();  // any key
    EXPECT_FALSE(IsShown());
    EXPECT_TRUE(Config()->IsCustomActionDone());
    EXPECT_TRUE(PumpUntil([&] { return CursorCount() == before; }));

    // Nothing shown: nothing to hide, the flag stays clear.
    Config()->SetCustomActionDone(false);
    HideBlankScreen();
    EXPECT_FALSE(Config()->IsCustomActionDone());
}

TEST(BlankScreenWithoutWindow, FunctionsDoNothing)
{
    ASSERT_FALSE(CBlankScreenUI::HasShared());
    CPresenterConfig::GetInstance()->SetCustomActionDone(false);
    ShowBlankScreen();
    HideBlankScreen();
    DeleteBlankScreen();
    EXPECT_FALSE(CPresenterConfig::GetInstance()->IsCustomActionDone());
}

bool IsNear(DWORD c, DWORD expected)
{
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((c >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > 8 || b - a > 8) return false;
    }
    return true;
}

// A grey window under the blank screen, made first: the colour comes down from the top, step by step.
class BlankScreenOnScreenTest : public BlankScreenTest {
protected:
    void SetUp() override
    {
        m_backdrop = std::make_unique<ScreenBackdrop>(LTGRAY_BRUSH, L"BlankScreenGreyBackdrop");
        ASSERT_NE(nullptr, m_backdrop->Get());
        BlankScreenTest::SetUp();
    }
    void TearDown() override
    {
        BlankScreenTest::TearDown();
        m_backdrop.reset();
    }

    std::unique_ptr<ScreenBackdrop> m_backdrop;
};

TEST_F(BlankScreenOnScreenTest, SlidesDownOverTheDisplay)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    SetDisplayMonitors({{0, 0, screenWidth, screenHeight}});
    constexpr DWORD kGrey = 0xC0C0C0;
    constexpr DWORD kRed = 0xDF2116;
    Config()->SetSelectIndex(3, false, 0);
    PressCustomKey();
    const RECT screen = {0, 0, screenWidth, screenHeight};
    ScreenCapture shot;
    struct Step {
        int ticks;      // ticks so far
        int coveredTo;  // first row not covered
    };
    const Step steps[] = {{2, 160}, {5, 400}, {14, screenHeight}};
    int done = 0;
    for (const Step& step : steps) {
        for (; done < step.ticks; ++done) Tick(kBlankScreenSlideTimer);
        const int below = step.coveredTo + 2;
        const bool painted = PumpUntil(
            [&] {
                return shot.FromRect(screen) && IsNear(shot.At(screenWidth / 2, step.coveredTo - 1), kRed) &&
                       (below >= screenHeight || shot.At(screenWidth / 2, below) == kGrey);
            },
            5000);
        EXPECT_TRUE(
            shot.SavePng(GetModuleDir() + L"\\blankscreen_tick" + std::to_wstring(step.ticks) + L".png"));
        EXPECT_TRUE(painted) << step.ticks << " ticks: " << std::hex
                             << shot.At(screenWidth / 2, step.coveredTo - 1);
        EXPECT_TRUE(IsNear(shot.At(10, 5), kRed)) << step.ticks;
        EXPECT_TRUE(IsNear(shot.At(screenWidth - 10, step.coveredTo - 1), kRed)) << step.ticks;
        if (below < screenHeight) {
            EXPECT_EQ(kGrey, shot.At(10, below)) << step.ticks;
        }
    }
}

// The user's picture, in four quarters of known colours.
constexpr DWORD kTopLeft = 0xC02020;
constexpr DWORD kTopRight = 0x20A040;
constexpr DWORD kBottomLeft = 0x2040C0;
constexpr DWORD kBottomRight = 0xE0C020;

class BlankScreenPictureTest : public BlankScreenOnScreenTest {
protected:
    void SetUp() override
    {
        BlankScreenOnScreenTest::SetUp();
        m_width = GetSystemMetrics(SM_CXSCREEN);
        m_height = GetSystemMetrics(SM_CYSCREEN);
        SetDisplayMonitors({{0, 0, m_width, m_height}});
        // The chosen picture is read back from config.ini.
        InitConfigDefaults();
    }
    void TearDown() override
    {
        BlankScreenOnScreenTest::TearDown();
        DeleteFileA(GetConfigPath());
    }
    void ChoosePicture(const std::wstring& path)
    {
        ASSERT_TRUE(Config()->SetImageUrl(1, L"file='" + path + L"'", 0));
        Config()->SetSelectType(0, false, 0);
        Config()->SetSelectIndex(1, false, 0);
    }
    std::wstring QuartersPng(const wchar_t* name, int width, int height)
    {
        return m_pictures.WritePng(name, width, height, [width, height](int x, int y) -> DWORD {
            const DWORD rgb = y < height / 2 ? (x < width / 2 ? kTopLeft : kTopRight)
                                             : (x < width / 2 ? kBottomLeft : kBottomRight);
            return 0xFF000000 | rgb;
        });
    }
    // Ticks of the slide, each painted before the next.
    static void SlideTicks(int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick) {
            Tick(kBlankScreenSlideTimer);
            CBlankScreenUI::InvokeSharedForTest(
                [](CBlankScreenUI& window) { UpdateWindow(window.GetHWND()); });
        }
    }
    // The screen once check(shot) holds, within 5 s; false (the last shot kept) when it never did.
    template <typename Check>
    bool ShotWhen(ScreenCapture& shot, Check check)
    {
        return PumpUntil([&] { return shot.FromRect({0, 0, m_width, m_height}) && check(shot); }, 5000);
    }

    SkinFolder m_pictures;
    int m_width = 0;
    int m_height = 0;
};

// Covered, the picture is stretched over the whole display, as it always was, whether it is smaller or
// larger than the display; while it comes down, the part that shows is the top of that same picture.
// Decoded and scaled when chosen, a showing then only copies it: no step decodes or resamples.
TEST_F(BlankScreenPictureTest, ThePictureStretchedOverTheDisplayAndEachStepOnlyCopiesIt)
{
    struct Case {
        const wchar_t* name;
        int width, height;
    };
    for (const Case& c : {Case{L"small.png", 320, 180}, Case{L"large.png", 3000, 2000}}) {
        SCOPED_TRACE(WideToAnsi(c.name));
        ChoosePicture(QuartersPng(c.name, c.width, c.height));
        PrepareBlankScreenPicture();
        Flush();
        const unsigned decodes = DuiLib::CRenderEngine::GetDecodeCount();
        const unsigned stretches = DuiLib::CRenderEngine::GetStretchDrawCount();

        PressCustomKey();
        SlideTicks(5);
        ScreenCapture shot;
        const int w = m_width;
        EXPECT_TRUE(ShotWhen(shot,
                             [&](const ScreenCapture& s) {
                                 return IsNear(s.At(w / 4, 390), kTopLeft) &&
                                        IsNear(s.At(w * 3 / 4, 10), kTopRight) &&
                                        s.At(w / 2, 402) == 0xC0C0C0;
                             }))
            << std::hex << shot.At(w / 4, 390) << " " << shot.At(w * 3 / 4, 10) << " " << shot.At(w / 2, 402);
        EXPECT_TRUE(shot.SavePng(GetModuleDir() + L"\\blankscreen_picture_tick5.png"));

        SlideTicks(10);
        const int h = m_height;
        const bool covered = ShotWhen(shot, [&](const ScreenCapture& s) {
            return IsNear(s.At(w / 2 - 12, h / 2 - 12), kTopLeft) &&
                   IsNear(s.At(w / 2 + 12, h / 2 - 12), kTopRight) &&
                   IsNear(s.At(w / 2 - 12, h / 2 + 12), kBottomLeft) &&
                   IsNear(s.At(w / 2 + 12, h / 2 + 12), kBottomRight) && IsNear(s.At(2, 2), kTopLeft) &&
                   IsNear(s.At(w - 3, h - 3), kBottomRight);
        });
        EXPECT_TRUE(shot.SavePng(GetModuleDir() + L"\\blankscreen_picture_covered.png"));
        EXPECT_TRUE(covered) << std::hex << shot.At(w / 2 - 12, h / 2 - 12) << " "
                             << shot.At(w / 2 + 12, h / 2 + 12) << " " << shot.At(w - 3, h - 3);

        // Up and down again: still nothing decoded or resampled.
        PressCustomKey();
        SlideTicks(14);
        PressCustomKey();
        SlideTicks(14);
        EXPECT_EQ(decodes, DuiLib::CRenderEngine::GetDecodeCount());
        EXPECT_EQ(stretches, DuiLib::CRenderEngine::GetStretchDrawCount());
        PressCustomKey();
        SlideTicks(14);
    }
}

// Not chosen ahead (a picture written into config.ini by hand): decoded once, on the blank screen's
// own thread, when the cover first needs it.
TEST_F(BlankScreenPictureTest, APictureNotMadeReadyIsDecodedOncePerShowing)
{
    ChoosePicture(QuartersPng(L"by_hand.png", 640, 360));
    const unsigned decodes = DuiLib::CRenderEngine::GetDecodeCount();
    PressCustomKey();
    SlideTicks(14);
    ScreenCapture shot;
    EXPECT_TRUE(
        ShotWhen(shot, [&](const ScreenCapture& s) { return IsNear(s.At(10, m_height - 10), kBottomLeft); }));
    EXPECT_EQ(decodes + 1, DuiLib::CRenderEngine::GetDecodeCount());
    PressCustomKey();
    SlideTicks(14);
}

// A picture that does not load leaves the skin's black; a damaged file is not read again at each step.
TEST_F(BlankScreenPictureTest, APictureThatDoesNotLoadLeavesTheSkinsBackground)
{
    const std::wstring damaged = m_pictures.Write(L"damaged.png", std::string("\x89PNG\r\n\x1a\nbroken", 14));
    for (const std::wstring& path : {damaged, m_pictures.wstring(L"missing.png"), m_pictures.wstring()}) {
        SCOPED_TRACE(WideToAnsi(path));
        ChoosePicture(path);
        const unsigned decodes = DuiLib::CRenderEngine::GetDecodeCount();
        PressCustomKey();
        SlideTicks(14);
        ScreenCapture shot;
        EXPECT_TRUE(ShotWhen(shot,
                             [&](const ScreenCapture& s) {
                                 return s.At(m_width / 2, m_height / 2) == 0x000000 &&
                                        s.At(5, m_height - 5) == 0x000000;
                             }))
            << std::hex << shot.At(m_width / 2, m_height / 2);
        EXPECT_LE(DuiLib::CRenderEngine::GetDecodeCount(), decodes + 1);
        PressCustomKey();
        SlideTicks(14);
    }
}

}  // namespace
