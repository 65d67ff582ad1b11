// The function windows of the central controller: which screens show a function, the serialised show
// and hide requests, moving and sizing, and a new screen count.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/tests/ScreenLayouts.h"
#include "macos/app/tests/WindowStage.h"
#include "macos/app/windows/LaserWindowController.h"
#include "macos/app/windows/MyAlertView.h"
#include "macos/app/windows/PostilLineWindowController.h"
#include "macos/app/windows/PostilWindowController.h"
#include "macos/app/windows/SearchlightWindowController.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/Screen.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/UserDefaults.h"
#include "testing/TempFolder.h"

namespace {

using mk::Point;
using mk::Rect;

std::vector<size_t> VisibleOf(const MainViewController::SearchlightSource& source)
{
    std::vector<size_t> visible;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i]->isWindowLoaded() && source[i]->window()->isVisible()) visible.push_back(i);
    }
    return visible;
}

bool AnyVisible(const MainViewController::SearchlightSource& source) { return !VisibleOf(source).empty(); }

class FunctionWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mk::LibraryFolder::setPath(folder_.string());
        mk::UserDefaults::resetStandard();
        mk::Screen::setFrames(kOneScreen);
        DeviceManager::sharedInstance().setIsConfigurationHigh(true);
        DeviceManager::sharedInstance().setDeviceType(3);
    }
    void TearDown() override
    {
        controller_.reset();
        mk::MainLoop::runUntilIdle();
        mk::Screen::clearDesktopPictures();
        mk::Screen::setFrames(kOneScreen);
        DeviceManager::sharedInstance().setDeviceType(0);
        mk::UserDefaults::resetStandard();
        mk::LibraryFolder::setPath("");
    }

    // A controller over the screens and device kind set now, with the function current.
    MainViewController& Make(const std::vector<Rect>& screens, uint64_t kind, uint64_t function)
    {
        controller_.reset();
        mk::MainLoop::runUntilIdle();
        mk::Screen::setFrames(screens);
        controller_ = MainViewController::makeDetached();
        controller_->mainService()->setDeviceType(kind);
        // From another action, so the function starts as a fresh choice does.
        controller_->mainService()->setActionType(function == 0 ? 1 : 0);
        controller_->mainService()->setActionType(function);
        return *controller_;
    }
    MainService& State() { return *controller_->mainService(); }
    FunctionSetService& Settings() { return *controller_->functionSetService(); }

    // A request as the device side makes it, run to its end.
    void Request(bool active, bool visible, bool alert, uint64_t function)
    {
        controller_->isFunctionWindowActive(active, visible, alert, false, function);
        mk::MainLoop::runUntilIdle();
    }
    void Show(uint64_t function, bool alert = false) { Request(false, true, alert, function); }
    void Hide(uint64_t function) { Request(false, false, false, function); }

    // Where the centre is now; tells the controller of a new screen like a motion report does.
    void PlaceCentre(Point p)
    {
        State().screenIndexWithMouseMoved(p);
        mk::MainLoop::runUntilIdle();
    }

    mk::ManualClock clock_;
    TempFolder folder_;
    std::unique_ptr<MainViewController> controller_;
};

// --- Which screens show the function ---

TEST_F(FunctionWindowsTest, SpotlightShowsOnTheScreensTheDeviceKindAllows)
{
    struct Case {
        const char* name;
        std::vector<Rect> screens;
        uint64_t kind;
        Point centre;
        std::vector<size_t> shown;
        size_t active;
    };
    const std::vector<Case> cases = {
        {"one screen, presenter 1", kOneScreen, 1, Point{500, 400}, {0}, 0},
        {"two screens, presenter 1: second only", kTwoScreens, 1, Point{2500, 600}, {1}, 1},
        {"two screens, presenter 3: both", kTwoScreens, 3, Point{2500, 600}, {0, 1}, 1},
        {"two screens, mouse 2: both", kTwoScreens, 2, Point{300, 200}, {0, 1}, 0},
        // A presenter's function is on screen 1 wherever its centre is.
        {"three screens, presenter 1", kThreeScreens, 1, Point{1900, 100}, {1, 2}, 1},
        {"three screens, mouse 4, centre right of the main screen",
         kThreeScreens,
         4,
         Point{1900, 100},
         {0, 1, 2},
         2},
        {"three screens, presenter 3, centre left of the main screen",
         kThreeScreens,
         3,
         Point{-900, 500},
         {0, 1, 2},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.screens, c.kind, 1);
        PlaceCentre(c.centre);
        Show(1);

        auto source = controller_->searchlightSource();
        ASSERT_EQ(source.size(), c.screens.size());
        EXPECT_EQ(VisibleOf(source), c.shown);
        EXPECT_EQ(State().actionViewStatus(), 3u);
        EXPECT_TRUE(State().isActionWindowShow());
        for (size_t i : c.shown) {
            SCOPED_TRACE(i);
            auto window = source[i]->window();
            EXPECT_EQ(window->level(), kTopLevel);
            EXPECT_DOUBLE_EQ(window->backgroundColor().alpha, 0.01);
            auto hole = source[i]->searchlightView();
            if (c.screens.size() >= 2) {
                EXPECT_EQ(window->frame(), c.screens[i]);
            }
            if (i == c.active) {
                // The screen holding the centre shows the hole around it.
                EXPECT_EQ(window->contentView(), hole);
                if (c.screens.size() >= 2) {
                    EXPECT_DOUBLE_EQ(hole->searchlightRect().midX(), c.centre.x - c.screens[i].minX());
                    EXPECT_DOUBLE_EQ(hole->searchlightRect().midY(), c.centre.y - c.screens[i].minY());
                }
            } else {
                // The others are dimmed evenly.
                EXPECT_EQ(window->contentView(), source[i]->backGroundView());
            }
        }
    }
}

TEST_F(FunctionWindowsTest, OneScreenSpotlightIsCentredOnTheScreenFirstThenOnTheCentre)
{
    Make(kOneScreen, 3, 1);
    PlaceCentre(Point{500, 400});
    ASSERT_TRUE(State().isActionFirstShow());

    Show(1);
    auto window = controller_->searchlightSource()[0]->window();
    EXPECT_EQ(window->frame(), Rect(-960, -540, 3840, 2160));
    EXPECT_FALSE(State().isActionFirstShow());

    Hide(1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(State().actionViewStatus(), 1u);
    Show(1);
    EXPECT_TRUE(window->isVisible());
    // The double-size window centred on the function centre.
    EXPECT_EQ(window->frame(), Rect(-1420, -680, 3840, 2160));
}

// --- The serialised requests ---

TEST_F(FunctionWindowsTest, SecondShowOfTheShownFunctionOnlyRefreshesTheHud)
{
    Make(kOneScreen, 3, 1);
    ASSERT_FALSE(State().isAlertShow());
    // A laser window left up from before is put away by any request.
    auto laser = controller_->laserSource()[0]->window();
    laser->orderFront();

    Show(1, true);
    auto window = controller_->searchlightSource()[0]->window();
    auto hud = controller_->alertView();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(laser->isVisible());
    EXPECT_EQ(hud->position(), 1u);
    EXPECT_EQ(hud->message(), State().functionSearchlightHud());
    EXPECT_EQ(hud->showCount(), 1);
    EXPECT_TRUE(State().isAlertShow());
    const uint64_t order = window->frontOrder();

    // The HUD is up: nothing at all.
    Show(1, true);
    EXPECT_EQ(hud->showCount(), 1);
    EXPECT_EQ(window->frontOrder(), order);

    // The HUD went: it comes back, the windows stay as they are.
    State().setIsAlertShow(false);
    laser->orderFront();
    Show(1, true);
    EXPECT_EQ(hud->showCount(), 2);
    EXPECT_EQ(window->frontOrder(), order);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(laser->isVisible());
    EXPECT_EQ(State().actionViewStatus(), 3u);
}

TEST_F(FunctionWindowsTest, RequestsDecideByHoldSwitchVisibilityAndFunction)
{
    struct Case {
        uint64_t function;
        bool active;
        bool visible;
        bool hold;
        bool shown;
    };
    const std::vector<Case> cases = {
        // Plain requests follow the visibility.
        {1, false, true, false, true},
        {2, false, true, false, true},
        {3, false, true, false, true},
        {4, false, true, false, true},
        {1, false, false, true, false},
        // A Do release: the hold switch decides.
        {1, true, false, false, false},
        {1, true, false, true, true},
        {2, true, false, true, true},
        {3, true, true, false, false},
        {3, true, false, true, true},
        // The annotation has no hold switch; no function shows nothing.
        {4, true, false, true, false},
        {0, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << c.function << " active " << c.active << " visible "
                                        << c.visible << " hold " << c.hold);
        Make(kOneScreen, 3, c.function);
        Settings().setS_holdState(c.hold);
        Settings().setL_holdState(c.hold);
        Settings().setM_holdState(c.hold);
        Request(c.active, c.visible, false, c.function);
        clock_.advance(100);
        EXPECT_EQ(State().isActionWindowShow(), c.shown);
        EXPECT_EQ(State().actionViewStatus(), c.shown ? 3u : 0u);
    }
}

TEST_F(FunctionWindowsTest, HideWithNothingShownStillAnnouncesTheFunction)
{
    Make(kOneScreen, 3, 2);
    Request(false, false, true, 2);
    EXPECT_EQ(controller_->alertView()->message(), State().functionLaserHud());
    EXPECT_TRUE(controller_->alertView()->isShowing());
    EXPECT_FALSE(State().isActionWindowShow());

    // Shown, then hidden: the windows go and the state follows.
    Show(2);
    auto laser = controller_->laserSource()[0];
    EXPECT_TRUE(laser->window()->isVisible());
    EXPECT_EQ(laser->window()->frame(), kOneScreen[0]);
    EXPECT_EQ(laser->laserPoint(), State().functionCenter());
    EXPECT_TRUE(laser->isActive());
    Hide(2);
    EXPECT_FALSE(laser->window()->isVisible());
    EXPECT_EQ(State().actionViewStatus(), 1u);
}

TEST_F(FunctionWindowsTest, PictureTakingFunctionsShowOnlyAfterTheHudIsGone)
{
    struct Case {
        uint64_t function;
        uint64_t delayMs;
    };
    auto visible = [this](uint64_t function) {
        if (function == 1) return AnyVisible(controller_->searchlightSource());
        if (function == 3) return AnyVisible(controller_->magnifySource());
        return controller_->postilSource()[0]->window()->isVisible();
    };
    for (const Case& c : {Case{1, 0}, Case{3, 100}, Case{4, 100}}) {
        SCOPED_TRACE(c.function);
        Make(kOneScreen, 3, c.function);
        Show(c.function);
        if (c.delayMs == 0) {
            EXPECT_TRUE(visible(c.function));
            EXPECT_EQ(controller_->alertView()->dismissCount(), 0);
            continue;
        }
        EXPECT_EQ(controller_->alertView()->dismissCount(), 1);
        EXPECT_EQ(State().actionViewStatus(), 2u);
        // A hide asked meanwhile waits for the show to finish.
        controller_->isFunctionWindowActive(false, false, false, false, c.function);
        mk::MainLoop::runUntilIdle();
        clock_.advance(c.delayMs - 1);
        EXPECT_FALSE(visible(c.function));
        EXPECT_EQ(State().actionViewStatus(), 2u);
        clock_.advance(1);
        mk::MainLoop::runUntilIdle();
        EXPECT_FALSE(visible(c.function));
        EXPECT_EQ(State().actionViewStatus(), 1u);
        // Shown once, then hidden by the waiting request.
        Show(c.function);
        clock_.advance(c.delayMs);
        EXPECT_TRUE(visible(c.function));
    }
}

TEST_F(FunctionWindowsTest, MagnifierShowPlacesTheHoleOnTheCentreOfItsScreen)
{
    Make(kTwoScreens, 3, 3);
    PlaceCentre(Point{2500, 600});
    Show(3);
    clock_.advance(100);
    auto source = controller_->magnifySource();
    EXPECT_EQ(VisibleOf(source), (std::vector<size_t>{0, 1}));
    auto hole = source[1]->searchlightView();
    EXPECT_EQ(source[1]->window()->contentView(), hole);
    EXPECT_DOUBLE_EQ(hole->searchlightRect().midX(), 580);
    EXPECT_DOUBLE_EQ(hole->searchlightRect().midY(), 600);
    EXPECT_EQ(source[0]->window()->contentView(), source[0]->backGroundView());

    Hide(3);
    EXPECT_FALSE(AnyVisible(source));
    EXPECT_FALSE(source[0]->isScreenShot());
    EXPECT_FALSE(source[1]->isScreenShot());
}

// --- A new number of screens ---

TEST_F(FunctionWindowsTest, NewScreenCountHidesEverythingAndTheNextShowUsesTheNewSet)
{
    Make(kOneScreen, 3, 1);
    Show(1);
    auto old = controller_->searchlightSource();
    ASSERT_EQ(VisibleOf(old), std::vector<size_t>{0});

    // The service's screen poll finds a second screen.
    mk::Screen::setFrames(kTwoScreens);
    clock_.advance(1000);
    mk::MainLoop::runUntilIdle();
    EXPECT_FALSE(old[0]->window()->isVisible());
    EXPECT_FALSE(State().isActionWindowShow());
    EXPECT_EQ(State().actionViewStatus(), 1u);

    // The next Do builds one window per screen and shows the function on them.
    Show(1);
    auto now = controller_->searchlightSource();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_NE(now[0], old[0]);
    EXPECT_EQ(VisibleOf(now), (std::vector<size_t>{0, 1}));
    EXPECT_TRUE(State().isActionWindowShow());
}

TEST_F(FunctionWindowsTest, ShowBeforeTheServiceSeesANewScreenBuildsTheNewSetAndCanBeHidden)
{
    Make(kOneScreen, 3, 1);
    Show(1);
    Hide(1);
    auto old = controller_->searchlightSource();

    // The poll has not run yet: the show itself finds the new count.
    mk::Screen::setFrames(kTwoScreens);
    Show(1);
    auto now = controller_->searchlightSource();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(VisibleOf(now), (std::vector<size_t>{0, 1}));
    EXPECT_FALSE(old[0]->window()->isVisible());
    EXPECT_TRUE(State().isActionWindowShow());
    EXPECT_EQ(State().actionViewStatus(), 3u);

    Hide(1);
    EXPECT_TRUE(VisibleOf(now).empty());
}

TEST_F(FunctionWindowsTest, SourcesAskedOffTheMainThreadAreBuiltOnTheMainQueue)
{
    Make(kTwoScreens, 3, 1);
    MainViewController::SearchlightSource seen;
    mk::DispatchQueue::global().async([this, &seen] { seen = controller_->searchlightSource(); });
    mk::MainLoop::runUntilIdle();
    EXPECT_TRUE(seen.empty());
    // The posted build ran: one controller per screen, raised above everything.
    auto source = controller_->searchlightSource();
    ASSERT_EQ(source.size(), 2u);
    EXPECT_EQ(source[1]->currentScreenIndex(), 1);
    EXPECT_EQ(source[1]->window()->level(), kTopLevel);
}

TEST_F(FunctionWindowsTest, ScreenMoveHeardOnTheReportThreadActivatesTheCurrentSetOnTheMainThread)
{
    Make(kTwoScreens, 3, 4);
    Show(4);
    clock_.advance(100);
    mk::MainLoop::runUntilIdle();
    std::mutex mutex;
    std::vector<std::string> offMain;
    mk::MainThreadChecker::setHandler([&](const std::string& api) {
        std::lock_guard<std::mutex> lock(mutex);
        offMain.push_back(api);
    });
    // A third screen is there before the poll sees it: the set is rebuilt on the main thread, and it
    // is that set whose pens follow the move.
    mk::Screen::setFrames(kThreeScreens);
    std::thread([this] { controller_->screenIndexChanged(2); }).join();
    mk::MainLoop::runUntilIdle();
    auto source = controller_->postilSource();
    ASSERT_EQ(source.size(), 3u);
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ(source[i]->mouseImageView()->isHidden(), i != 2) << i;
    mk::MainThreadChecker::setHandler(nullptr);
    EXPECT_TRUE(offMain.empty()) << offMain.front();
}

// --- Moving and sizing ---

TEST_F(FunctionWindowsTest, MotionCarriesTheSpotlightAcrossScreenEdges)
{
    struct Case {
        const char* name;
        uint64_t kind;
        Point start;
        int64_t dx;
        int64_t dy;
        int64_t screen;
        Rect hole;
    };
    // Hole 500 x 325 around the centre, in the coordinates of the screen that holds it.
    const std::vector<Case> cases = {
        {"within screen 1", 3, Point{2400, 500}, 100, -100, 1, Rect(330, 437.5, 500, 325)},
        {"mouse across to screen 0", 2, Point{2000, 500}, -200, 0, 0, Rect(1550, 337.5, 500, 325)},
        {"presenter 1 held at screen 1's left edge", 1, Point{2000, 500}, -200, 0, 1,
         Rect(-250, 337.5, 500, 325)},
        {"held below screen 1's top", 3, Point{2500, 1000}, 0, -100, 1, Rect(330, 861.4, 500, 325)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(kTwoScreens, c.kind, 1);
        Settings().setSearchlightWidth(500);
        PlaceCentre(c.start);
        Show(1);

        State().functionCenterMoveWithPointX(c.dx, c.dy);
        controller_->mouseMoveThread();
        mk::MainLoop::runUntilIdle();

        ASSERT_EQ(State().currentScreenIndex(), c.screen);
        auto source = controller_->searchlightSource();
        auto hole = source[c.screen]->searchlightView();
        // The stored height share is single precision.
        EXPECT_NEAR(hole->searchlightRect().minX(), c.hole.minX(), 1e-4);
        EXPECT_NEAR(hole->searchlightRect().minY(), c.hole.minY(), 1e-4);
        EXPECT_NEAR(hole->searchlightRect().width(), c.hole.width(), 1e-4);
        EXPECT_NEAR(hole->searchlightRect().height(), c.hole.height(), 1e-4);
        // The hole's screen is the active one, the other is dimmed evenly.
        EXPECT_EQ(source[c.screen]->window()->contentView(), hole);
        const size_t other = c.screen == 0 ? 1 : 0;
        if (source[other]->window()->isVisible()) {
            EXPECT_EQ(source[other]->window()->contentView(), source[other]->backGroundView());
        }
    }
}

TEST_F(FunctionWindowsTest, MoveToAScreenWithoutAControllerIsLoggedAndDropped)
{
    // A mouse keeps the screen index it is given.
    Make(kOneScreen, 2, 2);
    Show(2);
    auto laser = controller_->laserSource()[0];
    const Point before = laser->laserPoint();
    const char kDropped[] = "laserSource has no controller for screen index 1 (count 1)";
    const size_t logged = mk::SystemLog::count(kDropped);
    State().setCurrentScreenIndex(1);
    controller_->actionViewPoint(Point{100, 100}, 2);
    EXPECT_EQ(laser->laserPoint(), before);
    EXPECT_EQ(mk::SystemLog::count(kDropped), logged + 1);
}

TEST_F(FunctionWindowsTest, AnnotationStrokeCrossingScreensEndsOnOneAndGoesOnOnTheOther)
{
    Make(kTwoScreens, 2, 4);
    Show(4);
    clock_.advance(100);
    auto source = controller_->postilSource();
    ASSERT_EQ(source[1]->window()->frame(), kTwoScreens[1]);

    State().setCurrentScreenIndex(0);
    controller_->actionViewPoint(Point{1900, 500}, 4);
    EXPECT_EQ(source[0]->drawPoint(), (Point{1900, 500}));

    State().setCurrentScreenIndex(1);
    controller_->actionViewPoint(Point{1930, 510}, 4);
    EXPECT_EQ(source[0]->endPoint(), (Point{1930, 510}));
    // The last point on screen 0, in screen 1's window.
    EXPECT_EQ(source[1]->startPoint(), (Point{-20, 500}));
    EXPECT_EQ(source[1]->drawPoint(), (Point{10, 510}));
    EXPECT_EQ(controller_->tempPostilController(), source[1]);

    // A new show of the annotation starts without a previous pen.
    Hide(4);
    Show(4);
    clock_.advance(100);
    EXPECT_EQ(controller_->tempPostilController(), nullptr);
}

TEST_F(FunctionWindowsTest, WheelShowsAndSizesTheSpotlightUntilItStops)
{
    struct Case {
        uint64_t kind;
        bool shownAfterStop;
    };
    // A mouse shows the function only while its wheel turns; a presenter keeps it.
    for (const Case& c : {Case{2, false}, Case{4, false}, Case{3, true}}) {
        SCOPED_TRACE(c.kind);
        Make(kTwoScreens, c.kind, 1);
        Settings().setSearchlightWidth(1060);
        PlaceCentre(Point{960, 540});

        controller_->mouseScrollWheelDirection(1);
        mk::MainLoop::runUntilIdle();
        EXPECT_TRUE(State().isActionWindowShow());
        EXPECT_TRUE(State().isMouseWheelScrolling());
        auto hole = controller_->searchlightSource()[0]->searchlightView();
        EXPECT_DOUBLE_EQ(hole->searchlightRect().width(), 1070);

        // Every step restarts the still time; the size stops at screen 0's height.
        for (int step = 0; step < 3; ++step) {
            clock_.advance(1000);
            controller_->mouseScrollWheelDirection(1);
            mk::MainLoop::runUntilIdle();
        }
        EXPECT_DOUBLE_EQ(Settings().searchlightWidth(), 1080);
        EXPECT_DOUBLE_EQ(hole->searchlightRect().width(), 1080);
        clock_.advance(1499);
        EXPECT_TRUE(State().isMouseWheelScrolling());
        EXPECT_TRUE(State().isActionWindowShow());
        clock_.advance(1);
        mk::MainLoop::runUntilIdle();
        EXPECT_FALSE(State().isMouseWheelScrolling());
        EXPECT_EQ(State().isActionWindowShow(), c.shownAfterStop);

        // Shrinking stops at 400.
        Settings().setSearchlightWidth(405);
        controller_->mouseScrollWheelDirection(2);
        mk::MainLoop::runUntilIdle();
        EXPECT_DOUBLE_EQ(Settings().searchlightWidth(), 400);
        // Other directions only show the function.
        controller_->mouseScrollWheelDirection(7);
        mk::MainLoop::runUntilIdle();
        EXPECT_DOUBLE_EQ(Settings().searchlightWidth(), 400);
        EXPECT_TRUE(State().isActionWindowShow());
        clock_.advance(1500);
    }
}

TEST_F(FunctionWindowsTest, AnnotationPenShowsOnlyOnTheActiveScreenFromTheFirstShow)
{
    // No move since the start: whichever screen the centre starts on is the active one.
    Make(kTwoScreens, 3, 4);
    const int64_t active = State().currentScreenIndex();
    ASSERT_TRUE(active == 0 || active == 1);
    Show(4);
    clock_.advance(100);
    mk::MainLoop::runUntilIdle();
    auto source = controller_->postilSource();
    ASSERT_EQ(source.size(), 2u);
    for (size_t i = 0; i < source.size(); ++i) {
        EXPECT_TRUE(source[i]->window()->isVisible()) << i;
        EXPECT_EQ(source[i]->mouseImageView()->isHidden(), int64_t(i) != active) << i;
    }
}

TEST_F(FunctionWindowsTest, WheelOnTheAnnotationShowsThePenPreviewOnThePresentersScreen)
{
    struct Case {
        uint64_t kind;
        std::vector<Rect> screens;
        size_t screen;
    };
    // A second screen smaller than the first: the sample is laid out on the screen it shows on.
    const std::vector<Rect> smallSecond = {Rect(0, 0, 1920, 1080), Rect(1920, 0, 800, 600)};
    for (const Case& c : {Case{1, kTwoScreens, 1}, Case{3, kTwoScreens, 0}, Case{1, smallSecond, 1}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " on " << c.screens[c.screen].size.width);
        Make(c.screens, c.kind, 4);
        Settings().setP_colorType(0);
        Show(4);
        clock_.advance(100);
        const double width = Settings().p_lineWidth();

        controller_->mouseScrollWheelDirection(1);
        mk::MainLoop::runUntilIdle();
        auto preview = controller_->postilLineWindowController();
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->window()->isVisible());
        const Rect screen = c.screens[c.screen];
        EXPECT_EQ(preview->window()->frame(), screen);
        EXPECT_EQ(preview->window()->level(), kTopLevel);
        ASSERT_TRUE(preview->shown().has_value());
        EXPECT_DOUBLE_EQ(preview->shown()->first, width);
        const double w = screen.width(), h = screen.height();
        EXPECT_EQ(preview->lineView()->frame(),
                  Rect(std::floor((w - PostilLineWindowController::kLineLength) / 2), std::floor(h / 2),
                       PostilLineWindowController::kLineLength, width));
        // The red sample is there to see, in the middle of that screen.
        const mk::Pixel middle =
            mk::Screen::snapshot(c.screen).pixelAt(int(w / 2), int(h - 1 - std::floor(h / 2) - width / 2));
        EXPECT_TRUE(Near(middle, mk::Pixel{255, 0, 0, 255})) << ::Show(middle);
        EXPECT_DOUBLE_EQ(Settings().p_lineWidth(), width + 1);
        // While the wheel turns the pen is redrawn at the new width, not in real time.
        for (const auto& postil : controller_->postilSource()) EXPECT_EQ(postil->lineWidthRealTime(), false);

        clock_.advance(1500);
        mk::MainLoop::runUntilIdle();
        EXPECT_FALSE(preview->window()->isVisible());
        // The annotation stays.
        EXPECT_TRUE(State().isActionWindowShow());
    }
}

TEST_F(FunctionWindowsTest, CentreMarkSettingReachesEverySpotlightAndMagnifier)
{
    Make(kTwoScreens, 3, 1);
    Settings().setS_isCenterShow(true);
    Settings().setM_isCenterShow(false);
    mk::MainLoop::runUntilIdle();
    for (const auto& c : controller_->searchlightSource())
        EXPECT_TRUE(c->searchlightView()->isCircleCenterShow());
    for (const auto& c : controller_->magnifySource())
        EXPECT_FALSE(c->searchlightView()->isCircleCenterShow());
}

// --- What the screens show ---

TEST_F(FunctionWindowsTest, SpotlightOnTwoScreensDimsTheOtherScreenEvenly)
{
    Make(kTwoScreens, 3, 1);
    mk::Image desktop(64, 64);
    desktop.fill(mk::Color::white());
    mk::Screen::setDesktopPicture(0, desktop);
    mk::Screen::setDesktopPicture(1, desktop);
    PlaceCentre(Point{2500, 600});
    Show(1);

    const mk::Image main = mk::Screen::snapshot(0);
    const mk::Image second = mk::Screen::snapshot(1);
    Save(main, "spotlight_two_screens_0");
    Save(second, "spotlight_two_screens_1");
    ASSERT_EQ(main.pixelWidth(), 1920);
    ASSERT_EQ(second.pixelWidth(), 1280);

    // White under black at the spotlight alpha (0.75), and the nearly clear window itself.
    auto dimmed = [](mk::Pixel p) { return p.r > 55 && p.r < 70 && p.r == p.g && p.g == p.b; };
    // The screen without the centre: the same dimming everywhere, no hole.
    for (Point p : {Point{5, 5}, Point{960, 540}, Point{1915, 1075}, Point{1800, 100}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_TRUE(dimmed(main.pixelAt(static_cast<int>(p.x), static_cast<int>(p.y))));
    }
    // The centre's screen: clear inside the hole (x 580, 1024 - 600 from the top), dimmed outside.
    const mk::Pixel inside = second.pixelAt(580, 424);
    EXPECT_GT(inside.r, 245);
    EXPECT_TRUE(dimmed(second.pixelAt(10, 10)));
    EXPECT_TRUE(dimmed(second.pixelAt(1270, 1014)));
    // Just outside the hole's rounded corner, and just inside its straight edge.
    EXPECT_TRUE(dimmed(second.pixelAt(330 + 2, 424 - 162 + 2)));
    EXPECT_GT(second.pixelAt(580, 424 - 160).r, 245);
}

}  // namespace
