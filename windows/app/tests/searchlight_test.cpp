#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/FakeClock.h"
#include "windows/app/functions/CPresenterSearchLight.h"
#include "windows/app/functions/Searchlight_UI.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/BackdropProbes.h"
#include "windows/app/tests/LayeredAttributes.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/ScreenBackdrop.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/tests/WindowRects.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

// The spotlight's window lives on the test thread, which pumps its messages.
class SearchlightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_resources.Ready());
        SetDisplayMonitors({{0, 0, 1920, 1080}});
        CPresenterConfig* config = Config();
        config->SetSearchlightWidth(400);
        config->SetSearchlightHeight(260);
        config->SetSearchlightAspectRatio(0.5f, false);
        config->SetSearchlightBorderRound(0.5f, false);
        config->SetSearchlightAlpha(100, false);
        config->SetSearchlightShowMouse(false, false);
        config->SetSearchlightSaveStatu(false, false);
    }
    void TearDown() override
    {
        m_spot.reset();
        PumpFor(50);
        ResetDisplayMonitors();
    }

    static CPresenterConfig* Config() { return CPresenterConfig::GetInstance(); }

    CPresenterSearchLight& MakeSpot(StopFunctionCallback stop = {})
    {
        m_spot = std::make_unique<CPresenterSearchLight>(std::move(stop));
        m_spot->Create();
        return *m_spot;
    }
    HWND Hwnd() { return m_spot->GetWindow() ? m_spot->GetWindow()->GetHWND() : nullptr; }

    UnpackedResources m_resources;
    std::unique_ptr<CPresenterSearchLight> m_spot;
};

TEST_F(SearchlightTest, CreatedCollapsedLayeredClickThroughAndKeyedInRed)
{
    CPresenterSearchLight& spot = MakeSpot();
    const HWND hWnd = Hwnd();
    ASSERT_NE(nullptr, hWnd);
    EXPECT_FALSE(spot.IsShow());
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(hWnd))) << Describe(WindowRect(hWnd));
    const LONG_PTR exStyle = GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(exStyle & WS_EX_TRANSPARENT);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_EQ((LayeredAttributes{0x0000FF, 100, LWA_COLORKEY | LWA_ALPHA}), LayeredOf(hWnd));
}

// The hole around the point, in the window's client coordinates, over the last monitor.
TEST_F(SearchlightTest, HoleGeometry)
{
    struct Case {
        std::vector<MonitorRect> monitors;
        int width;
        float ratio;
        float round;
        POINT screen;
        RECT window;
        RECT hole;
        SIZE corner;
    };
    const Case cases[] = {
        {{{0, 0, 1920, 1080}},
         400,
         0.5f,
         0.5f,
         {1000, 500},
         {0, 0, 1920, 1080},
         {800, 400, 1200, 600},
         {200, 100}},
        // Odd width: halves truncated; height and corners truncated too.
        {{{0, 0, 1920, 1080}},
         401,
         0.65f,
         0.3f,
         {100, 50},
         {0, 0, 1920, 1080},
         {-100, -80, 300, 180},
         {120, 78}},
        // Two monitors: the spotlight covers the second, and the point becomes client coordinates there.
        {{{0, 0, 1920, 1080}, {1920, 0, 1280, 720}},
         300,
         0.5f,
         0.0f,
         {2560, 360},
         {1920, 0, 3200, 720},
         {490, 285, 790, 435},
         {0, 0}},
    };
    CPresenterSearchLight& spot = MakeSpot();
    for (const Case& c : cases) {
        SetDisplayMonitors(c.monitors);
        Config()->SetSearchlightWidth(c.width);
        Config()->SetSearchlightAspectRatio(c.ratio, false);
        Config()->SetSearchlightBorderRound(c.round, false);
        ASSERT_TRUE(spot.Show(c.screen));
        EXPECT_TRUE(spot.IsShow());
        EXPECT_TRUE(SameRect(c.window, WindowRect(Hwnd()))) << Describe(WindowRect(Hwnd()));
        DuiLib::CControlUI* hole = spot.GetWindow()->m_pm.FindControl(L"tanzhaodeng");
        ASSERT_NE(nullptr, hole);
        EXPECT_TRUE(hole->IsVisible());
        EXPECT_TRUE(SameRect(c.hole, hole->GetPos())) << c.width << ": " << Describe(hole->GetPos());
        EXPECT_EQ(c.corner.cx, hole->GetBorderRound().cx) << c.width;
        EXPECT_EQ(c.corner.cy, hole->GetBorderRound().cy) << c.width;
    }
}

// A hand-edited or damaged config.ini, read as the program reads it at start: the hole is shaped as the
// page could have stored it; what the page stores stands as it is.
TEST_F(SearchlightTest, DamagedSettingsShapeTheHoleAsThePageCouldHaveStoredThem)
{
    struct Case {
        const char* lines;  // of [FunSet_Searchlight]
        float ratio;
        float round;
    };
    const Case cases[] = {
        {"AspectRatio=nan\n", 0.5f, 0.5f},
        {"AspectRatio=-inf\n", 0.5f, 0.5f},
        {"AspectRatio=1e999\n", 0.5f, 0.5f},
        {"AspectRatio=1e30\n", 1.0f, 0.5f},
        {"AspectRatio=-3\n", 0.3f, 0.5f},
        {"BorderRound=1e30\n", 0.5f, 0.5f},
        {"BorderRound=-1e30\n", 0.5f, 0.0f},
        {"BorderRound=nan\n", 0.5f, 0.5f},
        {"AspectRatio=0.650000\nBorderRound=0.250000\n", 0.65f, 0.25f},
        {"AspectRatio=0.300000\nBorderRound=0.000000\n", 0.3f, 0.0f},
        {"AspectRatio=1.000000\nBorderRound=0.500000\n", 1.0f, 0.5f},
    };
    CPresenterSearchLight& spot = MakeSpot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ASSERT_TRUE(WriteBytes(ConfigPath(), std::string("[FunSet_Searchlight]\n") + c.lines));
        InitConfigDefaults();
        Config()->Load();
        const int width = Config()->GetSearchlightWidth();
        const int height = static_cast<int>(width * c.ratio);
        ASSERT_TRUE(spot.Show({1000, 500}));
        DuiLib::CControlUI* hole = spot.GetWindow()->m_pm.FindControl(L"tanzhaodeng");
        ASSERT_NE(nullptr, hole);
        const RECT want = {1000 - width / 2, 500 - height / 2, 1000 + width / 2, 500 + height / 2};
        EXPECT_TRUE(SameRect(want, hole->GetPos())) << Describe(hole->GetPos());
        EXPECT_EQ(static_cast<int>(width * c.round), hole->GetBorderRound().cx);
        EXPECT_EQ(static_cast<int>(height * c.round), hole->GetBorderRound().cy);
    }
    DeleteFileA(ConfigPath().c_str());
    Config()->Load();
}

TEST_F(SearchlightTest, CentreMarkIsA28PixelSquareOnThePointWhenShowMouseIsOn)
{
    CPresenterSearchLight& spot = MakeSpot();
    Config()->SetSearchlightShowMouse(true, false);
    ASSERT_TRUE(spot.Show({700, 300}));
    DuiLib::CControlUI* mark = spot.GetWindow()->m_pm.FindControl(L"SearchLight_Mouse_Center");
    ASSERT_NE(nullptr, mark);
    EXPECT_TRUE(mark->IsVisible());
    EXPECT_TRUE(SameRect({686, 286, 714, 314}, mark->GetPos())) << Describe(mark->GetPos());
    // Motion carries the mark with the hole.
    spot.Move({720, 330});
    EXPECT_TRUE(SameRect({706, 316, 734, 344}, mark->GetPos())) << Describe(mark->GetPos());
    DuiLib::CControlUI* hole = spot.GetWindow()->m_pm.FindControl(L"tanzhaodeng");
    EXPECT_TRUE(SameRect({520, 230, 920, 430}, hole->GetPos())) << Describe(hole->GetPos());

    Config()->SetSearchlightShowMouse(false, false);
    ASSERT_TRUE(spot.Show({700, 300}));
    EXPECT_FALSE(mark->IsVisible());
}

// Do+up and Do+down until the size stops changing: 15-pixel steps up to half the monitor width and down
// to 213 or less, 30-pixel steps on a wide desktop.
TEST_F(SearchlightTest, SizeSteps)
{
    struct Case {
        int monitorWidth;
        bool up;
        int startWidth;
        int step;
        int finalWidth;
    };
    const Case cases[] = {
        {1920, true, 540, 15, 960},   // 28 steps; 960 is no longer below half the monitor
        {1920, false, 540, 15, 210},  // 22 steps; 213 or less stops
        {1920, false, 228, 15, 213},  // exactly 213 takes no further step
        {1920, true, 960, 15, 960},  {2880, true, 1280, 30, 1460}, {2880, false, 1280, 30, 200},
    };
    CPresenterSearchLight& spot = MakeSpot();
    for (const Case& c : cases) {
        SetDisplayMonitors({{0, 0, c.monitorWidth, 1080}});
        Config()->SetSearchlightWidth(c.startWidth);
        Config()->SetSearchlightHeight(c.startWidth / 2);
        ASSERT_TRUE(spot.Show({500, 500}));
        int width = c.startWidth;
        int steps = 0;
        for (int i = 0; i < 200; ++i) {
            c.up ? spot.SetDoAndUp({500, 500}) : spot.SetDoAndDown({500, 500});
            const int now = Config()->GetSearchlightWidth();
            if (now == width) break;
            ASSERT_EQ(c.up ? c.step : -c.step, now - width) << c.monitorWidth << " from " << width;
            width = now;
            ++steps;
        }
        EXPECT_EQ(c.finalWidth, width)
            << c.monitorWidth << (c.up ? " up" : " down") << " from " << c.startWidth;
        EXPECT_EQ(c.startWidth / 2 + (width - c.startWidth), Config()->GetSearchlightHeight())
            << "height follows";
        // The window draws the new width.
        DuiLib::CControlUI* hole = spot.GetWindow()->m_pm.FindControl(L"tanzhaodeng");
        EXPECT_EQ(width / 2 * 2, hole->GetWidth());
    }
}

TEST_F(SearchlightTest, LogsShowsAndSteps)
{
    LogLines log;
    CPresenterSearchLight& spot = MakeSpot();
    ASSERT_TRUE(spot.Show({1000, 500}));
    spot.SetDoAndUp({1000, 500});
    spot.SetDoAndDown({990, 510});
    const std::vector<std::string> expected = {
        "Searchlight_UI::Show x:1000 y:500",
        "CPresenterSearchLight::SetDoAndUp() SearchLight width:415 height:275",
        "Searchlight_UI::Show x:1000 y:500",
        "CPresenterSearchLight::SetDoAndDown() SearchLight width:400 height:260",
        "Searchlight_UI::Show x:990 y:510",
    };
    EXPECT_EQ(expected, log.Take());
}

TEST_F(SearchlightTest, SizeStaysWhileHiddenOrWithoutAWindow)
{
    CPresenterSearchLight bare;
    bare.SetDoAndUp({10, 10});
    EXPECT_FALSE(bare.Show({10, 10}));
    EXPECT_EQ(400, Config()->GetSearchlightWidth());

    CPresenterSearchLight& spot = MakeSpot();
    spot.SetDoAndUp({10, 10});
    spot.SetDoAndDown({10, 10});
    EXPECT_EQ(400, Config()->GetSearchlightWidth());
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(Hwnd()))) << "resizing does not show a hidden spotlight";
}

TEST_F(SearchlightTest, KeepStatusRefusesAnUnforcedHide)
{
    CPresenterSearchLight& spot = MakeSpot();
    Config()->SetSearchlightSaveStatu(true, false);
    ASSERT_TRUE(spot.Show({960, 540}));
    EXPECT_FALSE(spot.Hide(false));
    EXPECT_TRUE(spot.IsShow());
    EXPECT_TRUE(SameRect({0, 0, 1920, 1080}, WindowRect(Hwnd())));
    // Fun (a forced stop) hides it.
    EXPECT_TRUE(spot.Hide(true));
    EXPECT_FALSE(spot.IsShow());
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(Hwnd())));

    Config()->SetSearchlightSaveStatu(false, false);
    ASSERT_TRUE(spot.Show({960, 540}));
    EXPECT_TRUE(spot.Hide(false));
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(Hwnd())));
}

TEST_F(SearchlightTest, AlphaChangeTakesEffectAtTheNextShow)
{
    CPresenterSearchLight& spot = MakeSpot();
    const HWND hWnd = Hwnd();
    Config()->SetSearchlightAlpha(200, false);
    EXPECT_EQ(100, LayeredOf(hWnd).alpha);
    ASSERT_TRUE(spot.Show({960, 540}));
    EXPECT_TRUE(PumpUntil([&] { return LayeredOf(hWnd).alpha == 200; }));
    EXPECT_EQ((LayeredAttributes{0x0000FF, 200, LWA_COLORKEY | LWA_ALPHA}), LayeredOf(hWnd));
}

TEST_F(SearchlightTest, RightClickAsksTheFunctionManagerToStop)
{
    std::vector<int> stops;
    MakeSpot([&](int force) { stops.push_back(force); });
    SendMessageW(Hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(std::vector<int>{1}, stops);
}

// The play/stop thread and the move dispatcher only post: the window changes on its own thread.
TEST_F(SearchlightTest, CallsFromOtherThreadsRunOnTheWindowThread)
{
    CPresenterSearchLight& spot = MakeSpot();
    const HWND hWnd = Hwnd();
    std::thread([&] {
        EXPECT_TRUE(spot.Show({960, 540}));
        spot.Move({1000, 500});
        spot.SetDoAndUp({1000, 500});
    }).join();
    EXPECT_TRUE(spot.IsShow());
    DuiLib::CControlUI* hole = spot.GetWindow()->m_pm.FindControl(L"tanzhaodeng");
    EXPECT_TRUE(PumpUntil([&] {
        return SameRect({0, 0, 1920, 1080}, WindowRect(hWnd)) &&
               SameRect({793, 397, 1207, 603}, hole->GetPos());
    })) << Describe(hole->GetPos());
    std::thread([&] { EXPECT_TRUE(spot.Hide(true)); }).join();
    EXPECT_TRUE(PumpUntil([&] { return SameRect({0, 0, 0, 0}, WindowRect(hWnd)); }));
}

// Motion faster than the window takes it: moves queued meanwhile collapse into one that draws the
// newest point; a point from negative coordinates survives the hand-over.
TEST_F(SearchlightTest, QueuedMovesDrawOnlyTheNewestPoint)
{
    CPresenterSearchLight& spot = MakeSpot();
    const HWND hWnd = Hwnd();
    std::thread([&] {
        EXPECT_TRUE(spot.Show({960, 540}));
        for (int i = 0; i < 50; ++i) spot.Move({900 + i, 500 - i});
        spot.Move({-20, -30});
    }).join();
    EXPECT_EQ(RunPostedCalls(hWnd), 2) << "the show and one move";
    DuiLib::CControlUI* hole = spot.GetWindow()->m_pm.FindControl(L"tanzhaodeng");
    EXPECT_TRUE(SameRect({-220, -130, 180, 70}, hole->GetPos())) << Describe(hole->GetPos());
}

// While a paint waits for its display frame, the window holds the motion: later moves only store their
// point (no post, no wake), and the frame's paint draws the newest. Once it went out, or after a hide,
// a move posts again.
TEST_F(SearchlightTest, MotionWithinAFrameWaitsForTheFramesPaintWithoutPosting)
{
    FakeClock clock;  // frozen: every take below falls in the frame of the show's paint
    clock.Install();
    std::vector<uint64_t> covered;
    m_spot = std::make_unique<CPresenterSearchLight>(StopFunctionCallback{},
                                                     [&](uint64_t moves) { covered.push_back(moves); });
    m_spot->Create();
    CPresenterSearchLight& spot = *m_spot;
    const HWND hWnd = Hwnd();
    DuiLib::CControlUI* hole = spot.GetWindow()->m_pm.FindControl(L"tanzhaodeng");
    auto moveFromAnotherThread = [&](std::vector<POINT> points) {
        std::thread([&] {
            for (const POINT p : points) spot.Move(p);
        }).join();
    };
    ASSERT_TRUE(spot.Show({960, 540}));

    moveFromAnotherThread({{900, 500}});
    EXPECT_EQ(1, RunPostedCalls(hWnd));
    EXPECT_TRUE(SameRect({700, 400, 1100, 600}, hole->GetPos())) << Describe(hole->GetPos());
    moveFromAnotherThread({{910, 510}, {920, 520}, {-20, -30}});
    EXPECT_EQ(0, RunPostedCalls(hWnd)) << "moves while the paint waits post nothing";
    EXPECT_TRUE(PumpUntil([&] {
        return SameRect({-220, -130, 180, 70}, hole->GetPos());
    })) << Describe(hole->GetPos());
    ASSERT_FALSE(covered.empty());
    EXPECT_EQ(4u, covered.back());

    moveFromAnotherThread({{930, 530}});
    EXPECT_EQ(1, RunPostedCalls(hWnd)) << "after the frame's paint a move posts again";
    spot.Hide(true);
    moveFromAnotherThread({{940, 540}});
    EXPECT_EQ(1, RunPostedCalls(hWnd)) << "a hide lets go of held motion";
    EXPECT_TRUE(SameRect({740, 440, 1140, 640}, hole->GetPos())) << Describe(hole->GetPos());
    m_spot.reset();  // the observer holds this test's vector
}

// Motion pressed against a monitor edge keeps arriving at the same point: no paint for unchanged pixels.
TEST_F(SearchlightTest, MotionToTheSamePlaceAsksForNoPaint)
{
    FakeClock clock;
    clock.Install();
    CPresenterSearchLight& spot = MakeSpot();
    const HWND hWnd = Hwnd();
    Config()->SetSearchlightShowMouse(true, false);
    ASSERT_TRUE(spot.Show({960, 540}));
    PumpFor(50);
    ASSERT_FALSE(GetUpdateRect(hWnd, nullptr, FALSE));
    clock.Advance(100);

    spot.Move({960, 540});
    EXPECT_FALSE(GetUpdateRect(hWnd, nullptr, FALSE));
    spot.Move({961, 540});
    EXPECT_TRUE(GetUpdateRect(hWnd, nullptr, FALSE)) << "a changed place paints at once after a pause";
}

class WhiteBackdrop : public ScreenBackdrop {
public:
    WhiteBackdrop() : ScreenBackdrop(WHITE_BRUSH, L"SearchlightWhiteBackdrop") {}
};

TEST_F(SearchlightTest, ScreenIsDarkExceptTheRoundedHole)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    SetDisplayMonitors({{0, 0, screenWidth, screenHeight}});
    WhiteBackdrop backdrop;
    ASSERT_NE(nullptr, backdrop.Get());
    Config()->SetSearchlightAlpha(150, false);
    CPresenterSearchLight& spot = MakeSpot();
    const POINT centre = {screenWidth / 2, screenHeight / 2};
    ASSERT_TRUE(spot.Show(centre));

    // Hole (760,440)-(1160,640) on 1920 x 1080, corners 200 x 100.
    const int left = centre.x - 200;
    const int top = centre.y - 100;
    ScreenCapture shot;
    const RECT screen = {0, 0, screenWidth, screenHeight};
    const bool painted = PumpUntil(
        [&] {
            return shot.FromRect(screen) && shot.At(centre.x, centre.y) == 0xFFFFFF &&
                   IsDark(shot.At(100, 100)) && IsDark(shot.At(left + 2, top + 2));
        },
        5000);
    EXPECT_TRUE(shot.SavePng(GetModuleDir() + L"\\searchlight_screen.png"));
    EXPECT_TRUE(painted) << std::hex << shot.At(centre.x, centre.y) << " " << shot.At(100, 100);

    const std::vector<BackdropProbe> probes = {
        {centre.x, centre.y, true},
        {centre.x, top + 1, true},      // top edge, middle
        {left + 1, centre.y, true},     // left edge, middle
        {left + 399, centre.y, true},   // right edge, middle
        {centre.x, top + 199, true},    // bottom edge, middle
        {left, centre.y, true},         // first column of the hole
        {centre.x, top, true},          // first row
        {left + 400, centre.y, false},  // right and bottom are outside, as for any RECT
        {centre.x, top + 200, false},
        {left + 5, top + 5, false},      // cut off by the rounded corner
        {left + 395, top + 195, false},  // the opposite corner
        {centre.x, top - 3, false},      // just above
        {left - 3, centre.y, false},     // just left
        {100, 100, false},
        {screenWidth - 10, screenHeight - 10, false},
    };
    ExpectProbes(shot, probes);
    // No fringe of the key colour anywhere along the rounded edge.
    for (int x = left - 2; x <= left + 402; ++x) {
        for (int y : {top + 20, top + 180}) {
            const DWORD c = shot.At(x, y);
            EXPECT_FALSE(((c >> 16) & 0xFF) > 0x80 && (c & 0xFF) < 0x40)
                << x << "," << y << " " << std::hex << c;
        }
    }

    // Moved twice in a row: the hole ends at the newest point, and both places it left go dark again.
    spot.Move({centre.x - 500, centre.y});
    spot.Move({centre.x + 400, centre.y});
    const bool moved = PumpUntil(
        [&] {
            return shot.FromRect(screen) && shot.At(centre.x + 400, centre.y) == 0xFFFFFF &&
                   IsDark(shot.At(centre.x - 150, centre.y)) && IsDark(shot.At(centre.x - 500, centre.y));
        },
        5000);
    EXPECT_TRUE(shot.SavePng(GetModuleDir() + L"\\searchlight_screen_moved.png"));
    EXPECT_TRUE(moved);
    spot.Hide(true);
}

// A damaged darkness shows as the page's bound: 256 (a byte's wrap would leave the spotlight clear) and
// 300 as the darkest, -1 as the lightest. The virtual display composes no alpha, so the picture shows
// the panel dark for any alpha above 0; the alpha in force is read from the window.
TEST_F(SearchlightTest, DamagedDarknessShowsAsThePagesBound)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    SetDisplayMonitors({{0, 0, screenWidth, screenHeight}});
    WhiteBackdrop backdrop;
    ASSERT_NE(nullptr, backdrop.Get());
    CPresenterSearchLight& spot = MakeSpot();
    const HWND hWnd = Hwnd();
    const POINT centre = {screenWidth / 2, screenHeight / 2};
    const RECT screen = {0, 0, screenWidth, screenHeight};
    struct Case {
        const char* stored;
        BYTE alpha;
    };
    for (const Case c : {Case{"256", 255}, Case{"-1", 51}, Case{"300", 255}}) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(
            WriteBytes(ConfigPath(), std::string("[FunSet_Searchlight]\nAlphaVal=") + c.stored + "\n"));
        InitConfigDefaults();
        Config()->Load();
        ASSERT_TRUE(spot.Show(centre));
        ScreenCapture shot;
        const bool shown = PumpUntil(
            [&] {
                return LayeredOf(hWnd).alpha == c.alpha && shot.FromRect(screen) &&
                       shot.At(centre.x, centre.y) == 0xFFFFFF && IsDark(shot.At(100, 100));
            },
            5000);
        EXPECT_TRUE(
            shot.SavePng(GetModuleDir() + L"\\searchlight_darkness_" + AnsiToWide(c.stored) + L".png"));
        EXPECT_TRUE(shown) << LayeredOf(hWnd) << " " << std::hex << shot.At(100, 100);
        EXPECT_EQ((LayeredAttributes{0x0000FF, c.alpha, LWA_COLORKEY | LWA_ALPHA}), LayeredOf(hWnd));
        spot.Hide(true);
    }
    DeleteFileA(ConfigPath().c_str());
    Config()->Load();
}

}  // namespace
