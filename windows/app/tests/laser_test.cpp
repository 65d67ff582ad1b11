#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/TestWait.h"
#include "windows/app/functions/CPresenterDigitalLaser.h"
#include "windows/app/functions/DigitalLaser_UI.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/ScreenBackdrop.h"
#include "windows/app/tests/WindowRects.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

constexpr POINT kFunctionPoint = {700, 400};

RECT Centred(POINT p, int size)
{
    return {p.x - size / 2, p.y - size / 2, p.x - size / 2 + size, p.y - size / 2 + size};
}

// The dot's window lives on the test thread, which pumps its messages; the worker runs on its own
// thread unless a test steps it by hand.
class LaserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_resources.Ready());
        SetDisplayMonitors({{0, 0, 1920, 1080}});
        CPresenterConfig* config = Config();
        config->SetDigitalLaserWidth(28);
        config->SetDigitalLaserHeight(28);
        config->SetDigitalLaserScale(1);
        config->SetDigitalLaserColor(1, false);
        config->SetDigitalLaserSaveStatu(false, false);
    }
    void TearDown() override
    {
        m_laser.reset();
        PumpFor(50);
        ResetDisplayMonitors();
    }

    static CPresenterConfig* Config() { return CPresenterConfig::GetInstance(); }

    CPresenterDigitalLaser& MakeLaser(bool startWorker = true, StopFunctionCallback stop = {})
    {
        m_laser = std::make_unique<CPresenterDigitalLaser>(
            std::move(stop), [this] { return m_point; }, startWorker);
        m_laser->Create();
        return *m_laser;
    }
    HWND Hwnd() { return m_laser->GetWindow() ? m_laser->GetWindow()->GetHWND() : nullptr; }
    bool WindowBecomes(const RECT& rc)
    {
        return PumpUntil([&] { return SameRect(rc, WindowRect(Hwnd())); });
    }
    // Runs the work the worker posted to the window; how many there were.
    int RunPosted() { return RunPostedCalls(Hwnd()); }

    UnpackedResources m_resources;
    POINT m_point = kFunctionPoint;
    std::unique_ptr<CPresenterDigitalLaser> m_laser;
};

TEST(DigitalLaserSize, StepsAndPictures)
{
    struct Step {
        int width;
        bool bigger;
        bool wide;
        int expected;
    };
    const Step steps[] = {
        {28, true, false, 56},    {224, true, false, 252}, {252, true, false, 280},
        {280, true, false, 280},  // no further
        {28, true, true, 84},     {224, true, true, 280},  {252, true, true, 280},
        {280, false, false, 252}, {84, false, false, 56},  {56, false, true, 28},
        {70, false, false, 28},  // below 56 becomes 28
        {28, false, false, 28},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.expected, DigitalLaserStep(s.width, s.bigger, s.wide))
            << s.width << (s.bigger ? " bigger" : " smaller") << (s.wide ? " wide" : "");
    }

    // Growing from the smallest size on a normal desktop runs through every picture scale.
    int width = 28;
    for (int scale = 1; scale <= 10; ++scale) {
        EXPECT_EQ(scale, DigitalLaserScale(width));
        width = DigitalLaserStep(width, true, false);
    }
    EXPECT_EQ(10, DigitalLaserScale(300));
    EXPECT_EQ(0, DigitalLaserScale(20));

    EXPECT_EQ(L"file='button\\FunctionSet\\DigitalLaser\\red@2x.png'", DigitalLaserImage(1, 2));
    EXPECT_EQ(L"file='button\\FunctionSet\\DigitalLaser\\green@1x.png'", DigitalLaserImage(2, 1));
    EXPECT_EQ(L"file='button\\FunctionSet\\DigitalLaser\\blue@10x.png'", DigitalLaserImage(3, 10));
    EXPECT_EQ(L"file='button\\FunctionSet\\DigitalLaser\\blue@1x.png'", DigitalLaserImage(0, 1));
    EXPECT_EQ(L"file='button\\FunctionSet\\DigitalLaser\\blue@1x.png'", DigitalLaserImage(7, 1));
}

TEST_F(LaserTest, CreatedShrunkToNothingTopMostAndWithoutTaskBarButton)
{
    CPresenterDigitalLaser& laser = MakeLaser();
    const HWND hWnd = Hwnd();
    ASSERT_NE(nullptr, hWnd);
    EXPECT_FALSE(laser.IsShow());
    EXPECT_EQ(KMB_LASER_HIDDEN, laser.GetState());
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(hWnd))) << Describe(WindowRect(hWnd));
    EXPECT_TRUE(IsWindowVisible(hWnd)) << "shrunk, never hidden";
    const LONG_PTR exStyle = GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(exStyle & WS_EX_TRANSPARENT) << "a right click on the dot must reach it";
    wchar_t cls[64] = {};
    GetClassNameW(hWnd, cls, 64);
    EXPECT_STREQ(L"DigitalLaser_UI", cls);
}

// Do shows the dot at the function point (not where the request was made), motion carries it, the
// release hides it; the worker takes each request in order.
TEST_F(LaserTest, ShowMoveHideThroughTheWorker)
{
    LogLines log;
    CPresenterDigitalLaser& laser = MakeLaser();
    EXPECT_TRUE(laser.Show({5, 5}));
    EXPECT_TRUE(laser.IsShow());
    EXPECT_TRUE(WindowBecomes(Centred(kFunctionPoint, 28))) << Describe(WindowRect(Hwnd()));
    EXPECT_EQ(KMB_LASER_SHOWN, laser.GetState());

    laser.Move({901, 503});
    EXPECT_TRUE(WindowBecomes({887, 489, 915, 517})) << Describe(WindowRect(Hwnd()));
    // Off the left edge: the point arrives intact and the dot's centre sits on it.
    laser.Move({-10, 3});
    EXPECT_TRUE(WindowBecomes({-24, -11, 4, 17})) << Describe(WindowRect(Hwnd()));

    EXPECT_TRUE(laser.Hide(false));
    EXPECT_FALSE(laser.IsShow());
    EXPECT_TRUE(WindowBecomes({0, 0, 0, 0})) << Describe(WindowRect(Hwnd()));
    EXPECT_TRUE(PumpUntil([&] { return laser.GetState() == KMB_LASER_HIDDEN; }));

    const std::vector<std::string> lines = log.Take();
    const auto has = [&](const std::string& line) {
        for (const std::string& l : lines) {
            if (l == line) return true;
        }
        return false;
    };
    EXPECT_TRUE(has("DigitalLaser_UI::Show x:700 y:400"));
    EXPECT_TRUE(has("Zoom_Show begin"));
    EXPECT_TRUE(has("DigitalLaser_UI::Hide"));
}

TEST_F(LaserTest, KeepSettingRefusesAnUnforcedHide)
{
    CPresenterDigitalLaser& laser = MakeLaser();
    Config()->SetDigitalLaserSaveStatu(true, false);
    ASSERT_TRUE(laser.Show(kFunctionPoint));
    ASSERT_TRUE(WindowBecomes(Centred(kFunctionPoint, 28)));
    EXPECT_FALSE(laser.Hide(false));
    EXPECT_TRUE(laser.IsShow());
    // Still out: the dot follows the remote, which a hidden one does not.
    laser.Move({760, 420});
    EXPECT_TRUE(WindowBecomes(Centred({760, 420}, 28))) << Describe(WindowRect(Hwnd()));
    EXPECT_TRUE(laser.Hide(true));
    EXPECT_TRUE(WindowBecomes({0, 0, 0, 0}));
}

// Do+up and Do+down resize around the point of the request and change the picture with the size; a
// step that changes nothing still re-centres the dot; a hidden dot keeps hidden and shows at the new
// size next time.
TEST_F(LaserTest, ResizeAroundThePoint)
{
    CPresenterDigitalLaser& laser = MakeLaser();
    ASSERT_TRUE(laser.Show(kFunctionPoint));
    ASSERT_TRUE(WindowBecomes(Centred(kFunctionPoint, 28)));

    laser.SetDoAndUp({800, 500});
    EXPECT_TRUE(WindowBecomes(Centred({800, 500}, 56))) << Describe(WindowRect(Hwnd()));
    EXPECT_EQ(56, Config()->GetDigitalLaserWidth());
    EXPECT_EQ(56, Config()->GetDigitalLaserHeight());
    EXPECT_EQ(DigitalLaserImage(1, 2), m_laser->GetWindow()->GetImage());

    Config()->SetDigitalLaserWidth(280);
    Config()->SetDigitalLaserHeight(280);
    laser.SetDoAndUp({600, 300});
    EXPECT_TRUE(WindowBecomes(Centred({600, 300}, 280))) << Describe(WindowRect(Hwnd()));
    EXPECT_EQ(280, Config()->GetDigitalLaserWidth());
    EXPECT_EQ(DigitalLaserImage(1, 10), m_laser->GetWindow()->GetImage());

    laser.SetDoAndDown({600, 300});
    EXPECT_TRUE(WindowBecomes(Centred({600, 300}, 252)));

    ASSERT_TRUE(laser.Hide(true));
    ASSERT_TRUE(WindowBecomes({0, 0, 0, 0}));
    laser.SetDoAndDown({600, 300});
    // The step's window work, run here once the worker has posted it, is all the step does.
    EXPECT_TRUE(WaitUntil([&] { return RunPosted() > 0; }));
    EXPECT_EQ(224, Config()->GetDigitalLaserWidth());
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(Hwnd()))) << "resizing does not bring a hidden dot out";
    ASSERT_TRUE(laser.Show(kFunctionPoint));
    EXPECT_TRUE(WindowBecomes(Centred(kFunctionPoint, 224))) << Describe(WindowRect(Hwnd()));
    EXPECT_EQ(DigitalLaserImage(1, 8), m_laser->GetWindow()->GetImage());
}

// A hide that lands after the worker took a show, with a new show right behind it: the worker's late
// state changes must not overwrite the newer requests. Stepped by hand in the order the threads can
// take.
TEST_F(LaserTest, LateWorkerStepsDoNotOverwriteNewerRequests)
{
    CPresenterDigitalLaser& laser = MakeLaser(false);
    ASSERT_TRUE(laser.Show(kFunctionPoint));  // queue: show
    ASSERT_TRUE(laser.Hide(true));            // queue: show, hide
    EXPECT_EQ(KMB_LASER_HIDE_REQUESTED, laser.GetState());
    ASSERT_TRUE(laser.CircleActionThread());  // the show runs; a hide is still to come
    EXPECT_EQ(KMB_LASER_HIDE_REQUESTED, laser.GetState());
    EXPECT_FALSE(laser.IsShow());

    // Do again: the show must be queued, not taken for one already done.
    ASSERT_TRUE(laser.Show(kFunctionPoint));  // queue: hide, show
    EXPECT_EQ(KMB_LASER_SHOW_REQUESTED, laser.GetState());
    ASSERT_TRUE(laser.CircleActionThread());  // the hide runs; the show is still to come
    EXPECT_EQ(KMB_LASER_SHOW_REQUESTED, laser.GetState());
    EXPECT_TRUE(laser.IsShow());
    ASSERT_TRUE(laser.CircleActionThread());  // the show runs
    EXPECT_EQ(KMB_LASER_SHOWN, laser.GetState());
    EXPECT_TRUE(WindowBecomes(Centred(kFunctionPoint, 28))) << "the last request was a show";

    // Repeated plays of one press queue one show: the next step takes the hide.
    ASSERT_TRUE(laser.Show(kFunctionPoint));
    ASSERT_TRUE(laser.Hide(true));
    ASSERT_TRUE(laser.CircleActionThread());
    EXPECT_EQ(KMB_LASER_HIDDEN, laser.GetState());
    EXPECT_TRUE(WindowBecomes({0, 0, 0, 0}));
}

// Motion faster than the worker: five moves fill the queue, the sixth is dropped and logged; the
// moves the worker takes meanwhile reach the window as one move to the newest point.
TEST_F(LaserTest, FullQueueDropsMovesAndQueuedMovesCollapse)
{
    CPresenterDigitalLaser& laser = MakeLaser(false);
    ASSERT_TRUE(laser.Show(kFunctionPoint));
    ASSERT_TRUE(laser.CircleActionThread());
    ASSERT_TRUE(WindowBecomes(Centred(kFunctionPoint, 28)));

    LogLines log;
    for (int i = 0; i < 6; ++i) laser.Move({1000 + i, 500});
    EXPECT_EQ(std::vector<std::string>{"CPresenterDigitalLaser::PushLaserCmd size is full"}, log.Take());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(laser.CircleActionThread());
    EXPECT_EQ(1, RunPosted());
    EXPECT_TRUE(WindowBecomes(Centred({1004, 500}, 28))) << Describe(WindowRect(Hwnd()));
}

// Motion crosses to the window's thread once: the first move goes at once and starts a steady frame
// tick; moves meanwhile only store their point, the tick moves to the newest, and the first tick with
// nothing new stops, so the dot ends where motion ended and nothing wakes the idle window. A hide in
// between leaves the dot hidden.
TEST_F(LaserTest, MotionRunsOneFrameTickThatEndsOnTheLastPoint)
{
    CPresenterDigitalLaser& laser = MakeLaser(false);
    ASSERT_TRUE(laser.Show(kFunctionPoint));
    ASSERT_TRUE(laser.CircleActionThread());
    RunPosted();
    ASSERT_TRUE(SameRect(Centred(kFunctionPoint, 28), WindowRect(Hwnd())));
    const DigitalLaser_UI* window = m_laser->GetWindow();
    EXPECT_FALSE(window->MoveTicking()) << "no motion, no tick";

    // Steps the worker; the posted calls it left are run (ticks are not: they need pumping).
    auto move = [&](POINT p) {
        laser.Move(p);
        EXPECT_TRUE(laser.CircleActionThread());
        return RunPosted();
    };
    EXPECT_EQ(1, move({800, 450}));
    EXPECT_TRUE(SameRect(Centred({800, 450}, 28), WindowRect(Hwnd()))) << "the first move: at once";
    EXPECT_TRUE(window->MoveTicking());
    EXPECT_EQ(0, move({810, 455}));
    EXPECT_EQ(0, move({820, 460})) << "while the tick runs a move posts nothing";
    EXPECT_TRUE(SameRect(Centred({800, 450}, 28), WindowRect(Hwnd())));
    EXPECT_TRUE(WindowBecomes(Centred({820, 460}, 28))) << "the tick: the newest point";
    EXPECT_TRUE(PumpUntil([&] { return !window->MoveTicking(); })) << "motion stopped, the tick goes on";
    EXPECT_TRUE(SameRect(Centred({820, 460}, 28), WindowRect(Hwnd())));

    EXPECT_EQ(1, move({830, 470})) << "after the tick stopped a move posts again";
    EXPECT_TRUE(SameRect(Centred({830, 470}, 28), WindowRect(Hwnd())));
    EXPECT_EQ(0, move({840, 480}));
    ASSERT_TRUE(laser.Hide(true));
    ASSERT_TRUE(laser.CircleActionThread());
    RunPosted();
    EXPECT_TRUE(PumpUntil([&] { return !window->MoveTicking(); }));
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(Hwnd()))) << "a stored move brought the dot back";

    // Hidden: motion is refused without a tick, and the next show places the dot itself.
    EXPECT_EQ(1, move({850, 490}));
    EXPECT_FALSE(window->MoveTicking());
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(Hwnd())));
    ASSERT_TRUE(laser.Show(kFunctionPoint));
    ASSERT_TRUE(laser.CircleActionThread());
    RunPosted();
    EXPECT_EQ(1, move({860, 500})) << "a refused start lets the next move post";
    EXPECT_TRUE(SameRect(Centred({860, 500}, 28), WindowRect(Hwnd())));
}

TEST_F(LaserTest, RightClickOnTheDotStopsTheFunction)
{
    std::vector<int> stops;
    MakeLaser(true, [&](int force) { stops.push_back(force); });
    SendMessageW(Hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(std::vector<int>{1}, stops);
}

TEST_F(LaserTest, ReleaseClosesTheWindowAndLaterRequestsDoNothing)
{
    CPresenterDigitalLaser& laser = MakeLaser();
    const HWND hWnd = Hwnd();
    laser.Release();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hWnd); }));
    EXPECT_TRUE(laser.Show(kFunctionPoint));
    laser.Move({10, 10});
    laser.SetDoAndUp({10, 10});
    EXPECT_TRUE(laser.Hide(true));
    EXPECT_TRUE(PumpUntil([&] { return laser.GetState() == KMB_LASER_HIDDEN; }));
}

class WhiteBackdrop : public ScreenBackdrop {
public:
    WhiteBackdrop() : ScreenBackdrop(WHITE_BRUSH, L"LaserWhiteBackdrop") {}
};

// The dot in each colour over a white screen: a disc of that colour centred on the function point,
// the corners of its square window keyed out, nothing around it. The colour is taken at each show.
TEST_F(LaserTest, DotOnScreenInEachColour)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    SetDisplayMonitors({{0, 0, screenWidth, screenHeight}});
    WhiteBackdrop backdrop;
    ASSERT_NE(nullptr, backdrop.Get());
    CPresenterDigitalLaser& laser = MakeLaser();
    struct Case {
        int colour;
        int size;
        DWORD rgb;
        const wchar_t* name;
    };
    const Case cases[] = {
        {1, 28, 0xFF0000, L"red"},
        {2, 56, 0x00FF00, L"green"},
        {3, 84, 0x0000FF, L"blue"},
        {9, 28, 0x0000FF, L"other"},
    };
    for (const Case& c : cases) {
        Config()->SetDigitalLaserColor(c.colour, false);
        Config()->SetDigitalLaserWidth(c.size);
        Config()->SetDigitalLaserHeight(c.size);
        Config()->SetDigitalLaserScale(DigitalLaserScale(c.size));
        m_point = {screenWidth / 2 + 37, screenHeight / 2 - 21};
        const POINT p = m_point;
        ASSERT_TRUE(laser.Show(p));
        const RECT dot = Centred(p, c.size);
        ScreenCapture shot;
        const RECT screen = {0, 0, screenWidth, screenHeight};
        const bool painted = PumpUntil(
            [&] {
                return shot.FromRect(screen) && shot.At(p.x, p.y) == c.rgb &&
                       shot.At(dot.left + 1, dot.top + 1) == 0xFFFFFF;
            },
            5000);
        EXPECT_TRUE(shot.SavePng(GetModuleDir() + L"\\laser_" + c.name + L".png"));
        EXPECT_TRUE(painted) << c.colour << ": " << std::hex << shot.At(p.x, p.y);

        const int r = c.size / 2;
        struct Probe {
            int x;
            int y;
            bool dot;
        };
        const Probe probes[] = {
            {p.x, p.y, true},
            {dot.left, dot.top + r, true},         // left edge, middle row
            {dot.right - 1, dot.top + r, true},    // right edge
            {dot.left + r, dot.top, true},         // top edge, middle column
            {dot.left + r, dot.bottom - 1, true},  // bottom edge
            {dot.left, dot.top, false},            // the square's corners are keyed out
            {dot.right - 1, dot.top, false},
            {dot.left, dot.bottom - 1, false},
            {dot.right - 1, dot.bottom - 1, false},
            {dot.left + r / 4, dot.top + r / 4, false},
            {dot.left - 1, dot.top + r, false},  // just outside
            {dot.right, dot.top + r, false},
            {dot.left + r, dot.top - 1, false},
            {dot.left + r, dot.bottom, false},
        };
        for (const Probe& probe : probes) {
            EXPECT_EQ(probe.dot ? c.rgb : 0xFFFFFFu, shot.At(probe.x, probe.y))
                << c.colour << " at " << probe.x << "," << probe.y;
        }
        // Nothing of the key colour or a fringe anywhere in the square.
        for (int y = dot.top; y < dot.bottom; ++y) {
            for (int x = dot.left; x < dot.right; ++x) {
                const DWORD px = shot.At(x, y);
                EXPECT_TRUE(px == c.rgb || px == 0xFFFFFFu)
                    << c.colour << " at " << x << "," << y << " " << std::hex << px;
                if (px != c.rgb && px != 0xFFFFFFu) break;
            }
        }
        ASSERT_TRUE(laser.Hide(true));
        ASSERT_TRUE(WindowBecomes({0, 0, 0, 0}));
    }
}

}  // namespace
