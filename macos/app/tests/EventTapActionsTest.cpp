// The computer's own mouse and keyboard acting on the functions through the central controller's event
// tap: the permission wait that installs it, what each event does, and drawing on the annotation.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/tests/ControllerTestSupport.h"
#include "macos/app/tests/ScreenLayouts.h"
#include "macos/app/windows/EmptyWindowController.h"
#include "macos/app/windows/PostilWindowController.h"
#include "macos/app/windows/SearchlightWindowController.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/platform/EventPost.h"
#include "macos/platform/EventTap.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/Privacy.h"
#include "macos/platform/Screen.h"
#include "macos/platform/UserDefaults.h"
#include "macos/platform/WindowList.h"
#include "testing/TempFolder.h"
#include "testing/TestWait.h"

namespace {

using mk::Point;
using mk::Rect;
using Permission = mk::Privacy::Permission;

// The location and deltas keep their defaults, as the tests tell key events apart by key code
// alone.
mk::TapEvent Key(int64_t code)
{
    mk::TapEvent e;
    e.type = mk::kTapKeyDown;
    e.keyCode = code;
    return e;
}

// The location counts from the top of the main display, as the tap delivers it, not from the
// bottom as the window frames do. With the default deltas of 0 a move event carries no distance,
// which one case below relies on.
mk::TapEvent Mouse(uint32_t type, Point topLeftLocation = {}, double dx = 0, double dy = 0)
{
    mk::TapEvent e;
    e.type = type;
    e.location = topLeftLocation;
    e.deltaX = dx;
    e.deltaY = dy;
    return e;
}

class EventTapActionsTest : public ::testing::Test {
protected:
    // The singletons and static state set here outlive a test, so each test starts by resetting
    // them rather than counting on the one before to have cleaned up.
    void SetUp() override
    {
        mk::LibraryFolder::setPath(folder_.string());
        mk::UserDefaults::resetStandard();
        mk::Screen::setFrames(kOneScreen);
        mk::Privacy::shared().reset();
        mk::EventTap::resetForTest();
        mk::EventPost::clearPosted();
        DeviceManager::sharedInstance().setIsConfigurationHigh(true);
        DeviceManager::sharedInstance().setDeviceType(0);
        ResetDeviceState();
    }
    void TearDown() override
    {
        Destroy();
        mk::EventTap::resetForTest();
        mk::Privacy::shared().reset();
        mk::WindowList::setOnScreenWindows({});
        mk::Screen::setFrames(kOneScreen);
        DeviceManager::sharedInstance().setDeviceType(0);
        ResetDeviceState();
        mk::UserDefaults::resetStandard();
        mk::LibraryFolder::setPath("");
    }

    // Replaces any earlier controller, so a test can call this once per case of a loop. The
    // screens are set before the controller is built on them. The returned reference is good only
    // until the next Make or Destroy.
    MainViewController& Make(const std::vector<Rect>& screens, uint64_t kind, uint64_t function)
    {
        Destroy();
        mk::Screen::setFrames(screens);
        controller_ = MakeServing(kind, function);
        return *controller_;
    }
    // Does nothing without a controller, so Make can call it first and TearDown can call it
    // whether or not the test built one.
    void Destroy()
    {
        if (!controller_) return;
        // A report with no keys down releases whatever a case still holds, such as Do at 0x04. The
        // clock step and Settle then let the release play out while the controller still exists.
        controller_->keyEventType(0, 0, 0, 0, controller_->connectValue(), 4.0);
        clock_.advance(100);
        Settle();
        controller_.reset();
        mk::EventTap::resetForTest();
        mk::MainLoop::runUntilIdle();
    }
    MainViewController& c() { return *controller_; }
    MainService& State() { return *controller_->mainService(); }

    // Lets the permission wait run a few of its one-second polls; true once the tap is there.
    bool PollAuths(int seconds)
    {
        // Each turn is a short real pause followed by one second of manual time, so PollAuths(4)
        // offers the wait at most four polls and stops at the first that brings the tap.
        for (int i = 0; i < seconds; ++i) {
            // The wait's thread parks in its sleep on the manual clock.
            WaitUntil([] { return false; }, std::chrono::milliseconds(5));
            clock_.advance(1000);
            if (controller_->eventTap()) return true;
        }
        // Looks once more, since the wait's thread may have installed the tap just after the last
        // check in the loop.
        return controller_->eventTap() != nullptr;
    }
    // The 20 is a limit, not a delay, because PollAuths returns as soon as the tap is there. A
    // failed ASSERT here leaves only this helper; the calling test carries on.
    void InstallTap()
    {
        c().initAuths();
        ASSERT_TRUE(PollAuths(20));
    }
    // Each report states all keys held at that moment, so Report(0) releases everything. In keys,
    // 0x02 is page down and 0x04 is Do; a mouse key such as 0x08 goes in otherKeys.
    void Report(int keys, int otherKeys = 0)
    {
        controller_->keyEventType(keys, otherKeys, 0, 0, kPresenterLink, 4.0);
    }
    // The leading :: is needed: inside the class the member's name hides the free function of the
    // same name.
    void ShowFunction(uint64_t function) { ::ShowFunction(*controller_, clock_, function); }
    // Settle runs after the event so that work it queued is done before the caller checks the
    // result.
    static void Post(const mk::TapEvent& event)
    {
        // The tap only listens: what it is given goes on as it was.
        EXPECT_EQ(mk::EventTap::post(event), event);
        Settle();
    }

    TempFolder folder_;
    mk::ManualClock clock_;
    // Null until Make and after Destroy, and c() and State() dereference it unchecked, so Make
    // must come first. Declared last, it is destroyed before the clock and the folder.
    std::unique_ptr<MainViewController> controller_;
};

}  // namespace

TEST_F(EventTapActionsTest, TapWaitsForAccessibilityAndInputMonitoringThenAsksForScreenRecording)
{
    mk::Privacy& privacy = mk::Privacy::shared();
    // The tests that install the tap without granting anything rely on the state reset() leaves,
    // so this one has to take the permissions away itself.
    privacy.setGranted(Permission::Accessibility, false);
    privacy.setGranted(Permission::InputMonitoring, false);
    privacy.setGranted(Permission::ScreenRecording, false);
    // Another program's window, whose name screen recording would show.
    mk::WindowList::setOnScreenWindows({{"Keynote", Rect(0, 0, 800, 600), "Slides", 4242}});
    Make(kOneScreen, 3, 1);
    c().initAuths();

    // Without accessibility the tap never comes, however long the wait; the user is asked once.
    EXPECT_FALSE(PollAuths(5));
    EXPECT_EQ(mk::EventTap::installedCount(), 0);
    EXPECT_EQ(privacy.prompts(), std::vector<Permission>{Permission::Accessibility});

    // Accessibility alone is not enough: the next four polls must still bring no tap.
    privacy.setGranted(Permission::Accessibility, true);
    EXPECT_FALSE(PollAuths(4));
    privacy.setGranted(Permission::InputMonitoring, true);
    ASSERT_TRUE(PollAuths(4));

    const std::shared_ptr<mk::EventTap> tap = c().eventTap();
    EXPECT_TRUE(tap->isListenOnly());
    EXPECT_TRUE(tap->isEnabled());
    // The mask has one bit per event type: 1278 is 254 + 1024, that is bits 1 to 7 and bit 10.
    EXPECT_EQ(tap->mask(), 1278u);
    EXPECT_EQ(mk::EventTap::installedCount(), 1);
    ASSERT_TRUE(c().group().has_value());
    // The screen recording request can come after the tap appears, so the prompts are compared
    // only once the group's work has finished.
    EXPECT_TRUE(WaitUntil([&] { return c().group()->waitFor(0); }));
    EXPECT_EQ(privacy.prompts(),
              (std::vector<Permission>{Permission::Accessibility, Permission::ScreenRecording}));
}

TEST_F(EventTapActionsTest, TapTurnedOffByTheSystemForTimeOutIsTurnedOnAgain)
{
    Make(kOneScreen, 3, 1);
    InstallTap();
    ShowFunction(1);
    // Holding the tap lets the test check that this same tap is enabled again, not a new one in
    // its place.
    const std::shared_ptr<mk::EventTap> tap = c().eventTap();
    tap->disableByTimeout();
    EXPECT_TRUE(tap->isEnabled());
    // Still heard: a key puts the function away.
    Post(Key(0));
    clock_.advance(100);
    EXPECT_FALSE(State().isActionWindowShow());
}

TEST_F(EventTapActionsTest, RealMouseMovementGivesTheCursorBackUnlessAKeyOfTheRemoteIsDown)
{
    struct Case {
        const char* name;
        int keys;
        int otherKeys;
        mk::TapEvent event;
        bool givenBack;
    };
    // A held remote key blocks only movement: the left click gives the cursor back although page
    // down is down.
    const Case cases[] = {
        {"the user moves the mouse", 0, 0, Mouse(mk::kTapMouseMoved, {}, 4, -2), true},
        {"a move without distance", 0, 0, Mouse(mk::kTapMouseMoved), false},
        {"page down held", 0x02, 0, Mouse(mk::kTapMouseMoved, {}, 4, 0), false},
        {"a mouse key held", 0, 0x08, Mouse(mk::kTapMouseMoved, {}, 0, 3), false},
        {"left click", 0x02, 0, Mouse(mk::kTapLeftMouseDown), true},
        {"right click", 0, 0, Mouse(mk::kTapRightMouseDown), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Make(kOneScreen, 3, 0);
        InstallTap();
        // Must come before mouseHiden(), as this is the place the cursor has to return to.
        mk::Cursor::setLocation(Point{300, 400});
        State().mouseHiden();
        ASSERT_TRUE(State().isMouseHiden());
        Report(k.keys, k.otherKeys);
        Settle();
        // Drops whatever hiding the cursor and the key report posted, so that the single event
        // expected below can only come from k.event.
        mk::EventPost::clearPosted();

        Post(k.event);
        EXPECT_EQ(State().isMouseHiden(), !k.givenBack);
        const auto posted = mk::EventPost::posted();
        if (k.givenBack) {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].type, mk::EventType::MouseMoved);
            // Posted events count from the top of the 1080-high screen and the cursor location
            // from the bottom, so y 400 goes out as 680.
            EXPECT_EQ(posted[0].location, (Point{300, 1080 - 400}));
        } else {
            EXPECT_TRUE(posted.empty());
        }
        // The parked cursor never overwrites where the user left it.
        EXPECT_EQ(State().mouseLocation(), (Point{300, 400}));
    }
}

TEST_F(EventTapActionsTest, KeyPutsTheFunctionAwayExceptTheArrowsAndWhileDoIsHeld)
{
    struct Case {
        const char* name;
        int64_t keyCode;
        bool doHeld;
        bool putAway;
    };
    const Case cases[] = {
        {"a letter", 0, false, true},
        {"escape", 53, false, true},
        {"left arrow", 123, false, false},
        {"right arrow", 124, false, false},
        {"a letter while Do is held", 0, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Make(kOneScreen, 3, 1);
        InstallTap();
        if (k.doHeld) {
            // Holding Do brings up the function by itself, so only the other cases need
            // ShowFunction.
            Report(0x04);
            Settle();
            clock_.advance(100);
            ASSERT_EQ(c().remoteDoEventType(), 2u);
        } else {
            ShowFunction(1);
        }
        // Takes the receiver out of plain-mouse mode first, so the last check can tell whether the
        // key press put it back: 0 when the function goes away, 1 when it stays.
        c().isHidMouseModel(false);

        Post(Key(k.keyCode));
        clock_.advance(100);
        Settle();
        EXPECT_EQ(State().isActionWindowShow(), !k.putAway);
        // Putting it away gives the receiver back its plain-mouse mode.
        EXPECT_EQ(GetMouseModel(), k.putAway ? 0 : 1);
    }
}

TEST_F(EventTapActionsTest, KeyPuttingTheAnnotationAwayEndsAMouseStroke)
{
    Make(kOneScreen, 3, 4);
    InstallTap();
    ShowFunction(4);
    const MainViewController::PostilSource postils = c().postilSource();
    ASSERT_EQ(postils.size(), 1u);
    Post(Mouse(mk::kTapLeftMouseDown, {100, 100}));
    ASSERT_TRUE(State().isPostilActionForMouse());

    // The button is still down when a key hides the annotation; its release reaches nothing.
    Post(Key(0));
    // Hiding is not immediate, so the clock has to move before the window state is checked.
    clock_.advance(100);
    Settle();
    ASSERT_FALSE(State().isActionWindowShow());
    EXPECT_FALSE(State().isPostilActionForMouse());
    // So the remote's motion draws again at the next show, without a click first.
    EXPECT_EQ(postils[0]->postilStarts(), (std::vector<bool>{false, true, false}));
}

TEST_F(EventTapActionsTest, BlankScreenGoesOnAnyKeyButF19AndHelpOrOnARightClick)
{
    struct Case {
        const char* name;
        mk::TapEvent event;
        int heldKeys;
        bool gone;
    };
    // A right click counts only with no remote key held, and a left click never does. The left
    // arrow ends the blank screen although it leaves a shown function alone.
    const Case cases[] = {
        {"F19", Key(80), 0, false},
        {"help", Key(114), 0, false},
        {"a letter", Key(0), 0, true},
        {"left arrow", Key(123), 0, true},
        {"right click", Mouse(mk::kTapRightMouseDown), 0, true},
        {"right click while Do is held", Mouse(mk::kTapRightMouseDown), 0x04, false},
        {"right click while page down is held", Mouse(mk::kTapRightMouseDown), 0x02, false},
        {"left click", Mouse(mk::kTapLeftMouseDown), 0, false},
    };
    // One controller serves all the cases, so each must end with the blank screen hidden and no
    // key held, or it would spoil the next.
    Make(kOneScreen, 3, 0);
    InstallTap();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.heldKeys) {
            Report(k.heldKeys);
            Settle();
            clock_.advance(100);
        }
        c().emptyWindowHiden(false);
        Settle();
        const auto blank = c().emptySource().front();
        ASSERT_TRUE(blank->window()->isVisible());

        Post(k.event);
        EXPECT_EQ(State().isEmptyWindowHiden(), k.gone);
        // The state changes at once but the window stays visible until its slide ends. Where the
        // blank screen should stay, the same wait shows that no slide was started.
        clock_.advance(EmptyWindowController::kSlideMs);
        EXPECT_EQ(blank->window()->isVisible(), !k.gone);

        c().emptyWindowHiden(true);
        Report(0);
        clock_.advance(100);
        Settle();
    }
}

TEST_F(EventTapActionsTest, LeftDragDrawsOnTheAnnotationAcrossTwoScreens)
{
    Make(kTwoScreens, 4, 4);
    InstallTap();
    ShowFunction(4);
    const MainViewController::PostilSource postils = c().postilSource();
    ASSERT_EQ(postils.size(), 2u);
    ASSERT_EQ(postils[1]->window()->frame(), kTwoScreens[1]);

    // Event locations count from the top of the main display (1080 high).
    Post(Mouse(mk::kTapLeftMouseDown, {1000, 80}));
    // Every screen's annotation is told of the stroke, not just the one under the mouse, since the
    // drag may cross over.
    for (const auto& postil : postils) EXPECT_EQ(postil->postilStarts(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(State().isPostilActionForMouse());
    EXPECT_EQ(c().tempPostilController(), nullptr);

    Post(Mouse(mk::kTapLeftMouseDragged, {1900, 80}));
    // The y is flipped to count from the bottom: 1080 - 80 = 1000.
    EXPECT_EQ(postils[0]->drawPoint(), (Point{1900, 1000}));
    EXPECT_EQ(State().currentScreenIndex(), 0);

    Post(Mouse(mk::kTapLeftMouseDragged, {1930, 90}));
    EXPECT_EQ(State().currentScreenIndex(), 1);
    // The first screen's line ends at the new point, 10 past its right edge at 1920, so it is
    // drawn right up to the edge.
    EXPECT_EQ(postils[0]->endPoint(), (Point{1930, 990}));
    // The last point on the first screen, in the second screen's window.
    EXPECT_EQ(postils[1]->startPoint(), (Point{-20, 1000}));
    // The second window starts at x 1920, so 1930 becomes 10, just as the previous point's 1900
    // became -20.
    EXPECT_EQ(postils[1]->drawPoint(), (Point{10, 990}));
    EXPECT_EQ(c().tempPostilController(), postils[1]);

    Post(Mouse(mk::kTapLeftMouseUp, {1930, 90}));
    for (const auto& postil : postils)
        EXPECT_EQ(postil->postilStarts(), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(State().isPostilActionForMouse());

    // With the blank screen up the mouse draws nothing.
    c().emptyWindowHiden(false);
    Settle();
    Post(Mouse(mk::kTapLeftMouseDown, {100, 100}));
    Post(Mouse(mk::kTapLeftMouseDragged, {120, 100}));
    EXPECT_FALSE(State().isPostilActionForMouse());
    // Still the point from the first drag; had this one drawn, it would be (120, 980).
    EXPECT_EQ(postils[0]->drawPoint(), (Point{1900, 1000}));
    // The three entries are those of the finished stroke; a new one would have added a fourth.
    EXPECT_EQ(postils[0]->postilStarts().size(), 3u);
}
