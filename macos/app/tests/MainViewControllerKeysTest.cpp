// The central controller's press state machines, driven report by report on the manual clock, with
// the function windows' real show and hide path behind them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/tests/ControllerTestSupport.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/platform/Alert.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/Screen.h"
#include "macos/platform/UserDefaults.h"
#include "testing/TempFolder.h"
#include "testing/TestWait.h"

namespace {

// Fixture for tests that hand the controller one report at a time through keyEventType, with no
// device library thread in between. The device manager, the stored defaults, the library folder
// and the mouse modes are process-wide, so SetUp and TearDown both put them into a known state,
// while Make gives a test or table case a controller with fresh press states.
class ControllerKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mk::LibraryFolder::setPath(folder_.string());
        mk::UserDefaults::resetStandard();
        mk::Screen::setFrames({mk::Rect(0, 0, 1920, 1080)});
        DeviceManager::sharedInstance().setDeviceType(0);
        DeviceManager::sharedInstance().setIsConfigurationHigh(true);
        ResetDeviceState();
        // Comes last, so the controller is built over the folder, defaults, screen and device
        // state set just above.
        Make();
    }
    void TearDown() override
    {
        // The controller goes first: its threads and services must have ended before the shared
        // state they work on is reset below.
        Destroy();
        // Accessory 3 on a mouse mirrors the screen, which tells of the missing mirroring program.
        mk::Alert::reset();
        DeviceManager::sharedInstance().setDeviceType(0);
        ResetDeviceState();
        mk::UserDefaults::resetStandard();
        mk::LibraryFolder::setPath("");
    }

    // Replaces the controller, so press states from an earlier table case cannot leak into the
    // next. It does not reset stored defaults or the device manager; FunStepsOver relies on this
    // when it stores an order and then calls Make.
    MainViewController& Make()
    {
        Destroy();
        controller_ = MainViewController::makeDetached();
        // No version handshake here: it has tests of its own at the device.
        controller_->functionSetService()->setIsVersionInfoRequestSuccess(true);
        mk::MainLoop::runUntilIdle();
        return *controller_;
    }
    // Ends the controller's threads before the object is deleted, because they run inside it. It
    // is also called when there is no controller yet, as by the first Make of a test, and then
    // does nothing.
    void Destroy()
    {
        if (!controller_) return;
        // Repeat loops see the combinations released and leave their 20 ms pause.
        controller_->keyEventType(0, 0, 0, 0, controller_->connectValue(), 4.0);
        // Their pauses run on the manual clock: it moves until every one has ended.
        ASSERT_TRUE(WaitUntil([&] {
            // The loops wait on other threads, so a single large step could come before a loop has
            // entered its pause. Small steps repeated until the count is 0 also end a pause that
            // starts late.
            clock_.advance(10);
            return controller_->threadsRunning() == 0;
        }));
        Settle();
        controller_.reset();
        // Main-loop work the old controller left queued runs here and not in the middle of the
        // next case.
        mk::MainLoop::runUntilIdle();
    }

    MainViewController& c() { return *controller_; }
    MainService& service() { return *controller_->mainService(); }

    // One complete report. Arguments left out mean no other key, no motion and a linked presenter,
    // so Report(0) is both "all keys released" and, on a new controller, the report that makes the
    // connection.
    void Report(int keys, int otherKeys = 0, int dx = 0, int dy = 0, int link = kPresenterLink)
    {
        controller_->keyEventType(keys, otherKeys, dx, dy, link, 4.0);
    }
    // Showing and hiding finish on the main loop, so each poll runs it. Both the shown flag and
    // the view status must agree, 3 for shown and 1 for hidden, so a window still on its way does
    // not pass.
    bool WaitShown(bool shown)
    {
        return WaitUntil([&] {
            mk::MainLoop::runUntilIdle();
            return service().isActionWindowShow() == shown && service().actionViewStatus() == (shown ? 3u : 1u);
        });
    }
    // The spotlight current and held, shown by a Do press.
    void ShowHeldSpotlight()
    {
        // Without a linked report first, the Do press below would be ignored.
        Report(0);
        service().setActionType(1);
        // Set before the press and release, since it is what keeps the spotlight up once Do is let
        // go.
        c().functionSetService()->setS_holdState(true);
        Report(0x04);
        Report(0x00);
        ASSERT_TRUE(WaitShown(true));
    }

    // Stores the order (action type, switched on) as the user's, starts again from the mouse and
    // presses Fun the times given: the action after each press.
    std::vector<uint64_t> FunStepsOver(const std::vector<std::pair<int, bool>>& order, int presses)
    {
        mk::Value::Array rows;
        for (auto [type, on] : order) {
            rows.emplace_back(mk::Value::Dictionary{{"actionType", mk::Value(type)},
                                                    {"status", mk::Value(on)},
                                                    {"isActionEnable", mk::Value(true)},
                                                    {"actionName", mk::Value("x")}});
        }
        // The order has to be stored before Make, because the new controller is the one that must
        // pick it up.
        UserDefaultsUtils::setObject(mk::Value(std::move(rows)), kActionDefaultPresenterKey);
        UserDefaultsUtils::setObject(mk::Value(0), kShouldFunctionsInitNew);
        Make();
        Report(0);
        EXPECT_EQ(service().currentActionType(), 0u);
        std::vector<uint64_t> seen;
        for (int i = 0; i < presses; ++i) {
            // The press does the step; the release is needed so that the next 0x08 counts as a new
            // press and not as the same one still held.
            Report(0x08);
            Report(0x00);
            seen.push_back(service().currentActionType());
        }
        return seen;
    }

    // Members are destroyed in reverse order, so a controller that is still there goes before the
    // clock its threads wait on and before the folder.
    TempFolder folder_;
    mk::ManualClock clock_;
    std::unique_ptr<MainViewController> controller_;
};

// The six press states in one value. 0 is untouched. Do, Pre and Next go 1 pressed, 2 long press,
// 3 released; Fun and the two combinations go 1 pressed, 2 released. The field order matters: the
// case tables and StatesOf fill it by position.
struct States {
    uint64_t doState, pre, next, fun, doAndPre, doAndNext;
    bool operator==(const States&) const = default;
};

States StatesOf(const MainViewController& c)
{
    return {c.remoteDoEventType(), c.remotePreEventType(), c.remoteNexEventType(),
            c.menuEventType(),     c.doAndPreEventType(),  c.doAndNextEventType()};
}

// Lets a failed EXPECT_EQ print the states by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const States& s)
{
    return out << "do " << s.doState << " pre " << s.pre << " next " << s.next << " fun " << s.fun
               << " do+pre " << s.doAndPre << " do+next " << s.doAndNext;
}

}  // namespace

// The key byte is compared as a whole once the charging bit 0x80 is set aside: 0x84 then 0x80
// reads as Do pressed and released, while 0x05 is the Do+Pre combination and moves neither Do nor
// Pre. A byte that matches nothing is not a release either, so 0x04 followed by 0x03 leaves Do at
// 2.
TEST_F(ControllerKeysTest, KeyBytesDriveThePresenterButtonsAsWholeBytes)
{
    struct Case {
        const char* name;
        int link;
        std::vector<int> keys;
        States expect;
    };
    const std::vector<Case> cases = {
        {"Do pressed is at once a long press", kPresenterLink, {0x04}, {2, 0, 0, 0, 0, 0}},
        {"Do released", kPresenterLink, {0x04, 0x00}, {3, 0, 0, 0, 0, 0}},
        {"charging flag with Do", kPresenterLink, {0x84, 0x80}, {3, 0, 0, 0, 0, 0}},
        {"Fun pressed, released", kPresenterLink, {0x08, 0x00}, {0, 0, 0, 2, 0, 0}},
        {"Pre pressed, released", kPresenterLink, {0x01, 0x00}, {0, 3, 0, 0, 0, 0}},
        {"Next pressed", kPresenterLink, {0x02}, {0, 0, 1, 0, 0, 0}},
        {"Do+Pre is not Do", kPresenterLink, {0x05, 0x00}, {0, 0, 0, 0, 2, 0}},
        {"Do+Next held", kPresenterLink, {0x06}, {0, 0, 0, 0, 0, 1}},
        {"unknown bytes change nothing", kPresenterLink, {0x03, 0x0C, 0x0F}, {0, 0, 0, 0, 0, 0}},
        {"a byte matching nothing keeps Do waiting", kPresenterLink, {0x04, 0x03}, {2, 0, 0, 0, 0, 0}},
        {"not linked: no button runs", 0x00, {0x04, 0x08, 0x01}, {0, 0, 0, 0, 0, 0}},
        // Linked without kind bits and no receiver to ask: Do never moves, Fun still does.
        {"device kind 0", 0x01, {0x04, 0x08}, {0, 0, 0, 1, 0, 0}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Make();
        // A fresh service starts as a presenter; the kind-0 case needs none.
        if (tc.link == 0x01) DeviceManager::sharedInstance().setDeviceType(0);
        // The states are read only after the last report, so a case with several bytes checks
        // where the whole sequence ends.
        for (int key : tc.keys) Report(key, 0, 0, 0, tc.link);
        EXPECT_EQ(StatesOf(c()), tc.expect);
        Settle();
    }
}

// On a mouse the buttons come in the second byte, one bit each. The expectations pin which field
// each bit moves, and these do not follow the labels: 16, called accessory 2, moves the fast
// field, and 4, called fast, moves the accessory 1 field. With the spotlight current, 8 acts as
// Do.
TEST_F(ControllerKeysTest, MouseKindKeysReadTheSignedMouseByte)
{
    struct Case {
        const char* name;
        uint64_t current;
        std::vector<std::pair<int, int>> reports;  // key byte, mouse key byte
        uint64_t doState, right, fast, accessory1, accessory3;
    };
    const std::vector<Case> cases = {
        {"accessory 1 is Do", 1, {{0, 8}}, 2, 0, 0, 0, 0},
        {"accessory 1 released", 1, {{0, 8}, {0, 0}}, 3, 0, 0, 0, 0},
        {"key byte Do with the spotlight is not Do", 1, {{4, 0}}, 0, 0, 0, 0, 0},
        {"right pressed and released", 1, {{0, 1}, {0, 0}}, 0, 2, 0, 0, 0},
        {"accessory 2 drives the fast field", 0, {{0, 16}}, 0, 0, 1, 0, 0},
        {"fast drives the accessory 1 field", 0, {{0, 4}}, 0, 0, 0, 1, 0},
        {"accessory 3", 0, {{0, 32}}, 0, 0, 0, 0, 1},
        {"bit 7 alone does nothing", 1, {{0, -128}}, 0, 0, 0, 0, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Make();
        // Links as a mouse before the function is chosen, so the reports that follow are read by
        // the mouse rules.
        Report(0, 0, 0, 0, kMouseLink);
        service().setCurrentActionType(tc.current);
        for (auto [keys, other] : tc.reports) Report(keys, other, 0, 0, kMouseLink);
        EXPECT_EQ(c().remoteDoEventType(), tc.doState);
        EXPECT_EQ(c().mouseRightEventType(), tc.right);
        EXPECT_EQ(c().mouseFastEventType(), tc.fast);
        EXPECT_EQ(c().mouseAccessory1EventType(), tc.accessory1);
        EXPECT_EQ(c().mouseAccessory3EventType(), tc.accessory3);
        Settle();
    }
}

TEST_F(ControllerKeysTest, KeyByteDoOnAMouseCountsOnlyWhileTheMagnifierIsShown)
{
    Report(0, 0, 0, 0, kMouseLink);
    service().setCurrentActionType(3);
    Report(4, 0, 0, 0, kMouseLink);
    EXPECT_EQ(c().remoteDoEventType(), 0u);
    // Only the shown flag changes here. The same byte 4, with no release in between, now moves Do
    // to 2, so the condition is looked at again with each report and not just when the keys
    // change.
    service().setIsActionWindowShow(true);
    Report(4, 0, 0, 0, kMouseLink);
    EXPECT_EQ(c().remoteDoEventType(), 2u);
}

TEST_F(ControllerKeysTest, DoShowsTheCurrentFunctionAndItsReleaseHidesItUnlessHeld)
{
    struct Case {
        uint64_t function;
        bool hold;
        bool shownAfterRelease;
    };
    for (const Case& tc : {Case{1, false, false}, Case{1, true, true}, Case{2, false, false}, Case{2, true, true}}) {
        SCOPED_TRACE(testing::Message() << "function " << tc.function << " hold " << tc.hold);
        Make();
        Report(0);
        service().setActionType(tc.function);
        // Both hold flags are set because the table covers the spotlight (1) and the laser (2).
        c().functionSetService()->setS_holdState(tc.hold);
        c().functionSetService()->setL_holdState(tc.hold);

        Report(0x04);
        ASSERT_TRUE(WaitShown(true));
        EXPECT_EQ(GetMouseModel(), 1) << "motion goes to the program while Do is held";
        EXPECT_TRUE(service().isMouseHiden());

        // The press time is kept in clock milliseconds. The clock moves 250 before the release, so
        // the release time must be exactly 250 later.
        const uint64_t pressedAt = c().clickTimeInterval();
        clock_.advance(250);
        Report(0x00);
        EXPECT_EQ(c().doUpTime(), pressedAt + 250);
        // The mouse mode goes back on release in the held cases too, although the window stays up.
        EXPECT_EQ(GetMouseModel(), 0);
        ASSERT_TRUE(WaitShown(tc.shownAfterRelease));
    }
}

TEST_F(ControllerKeysTest, MotionMovesTheCentreOnlyWhileDoHoldsAShownFunction)
{
    Report(0);
    service().setActionType(1);
    const mk::Point start = service().functionCenter();
    Report(0, 0, 30, 20);
    EXPECT_EQ(service().functionCenter(), start) << "no Do";

    Report(0x04);
    // Motion counts only once the function is shown, so the moves must wait for it. They then add
    // up: 30 - 10 gives 20 to the right, and 20 down gives -20 in screen coordinates.
    ASSERT_TRUE(WaitShown(true));
    Report(0x04, 0, 30, 20);
    Report(0x04, 0, -10, 0);
    // The remote's y grows downwards, the screen's upwards.
    EXPECT_EQ(service().functionCenter(), (mk::Point{start.x + 20, start.y - 20}));
}

// The limits are strict: page up is still short at 1000 ms and long at 1001, page down at 400 and
// 401.
TEST_F(ControllerKeysTest, LongPressThresholdsOfPageUpAndPageDown)
{
    struct Case {
        int key;
        uint64_t heldMs;
        uint64_t stateWhileHeld;
        bool hiddenByRelease;
    };
    // A short press hides the shown function on release; a long one has done its own work already.
    for (const Case& tc : {Case{0x01, 1000, 1, true}, Case{0x01, 1001, 2, false}, Case{0x02, 400, 1, true},
                           Case{0x02, 401, 2, false}}) {
        SCOPED_TRACE(testing::Message() << "key " << tc.key << " held " << tc.heldMs);
        Make();
        // The spotlight has to be up and held, otherwise a short press would have nothing to hide
        // and the two kinds of press would look alike.
        ASSERT_NO_FATAL_FAILURE(ShowHeldSpotlight());

        Report(tc.key);
        clock_.advance(tc.heldMs);
        // Moving the clock alone changes no state; the held time is measured when a further report
        // with the key still down arrives.
        Report(tc.key);
        EXPECT_EQ(tc.key == 1 ? c().remotePreEventType() : c().remoteNexEventType(), tc.stateWhileHeld);
        Report(0x00);
        EXPECT_EQ(tc.key == 1 ? c().remotePreEventType() : c().remoteNexEventType(), 3u);
        ASSERT_TRUE(WaitShown(!tc.hiddenByRelease));
    }
}

// Page up goes down at 0 and Do at 900. At 1500 page up is 1500 ms old, past its limit of 1000,
// but only 600 ms have gone since the Do press, so the state stays 1.
TEST_F(ControllerKeysTest, APressOfDoRestartsTheLongPressTimingOfPageUp)
{
    Report(0);
    Report(0x01);
    clock_.advance(900);
    Report(0x04);  // Do shares the press time
    Report(0x01);
    EXPECT_EQ(c().remotePreEventType(), 1u);
    clock_.advance(600);
    Report(0x01);
    EXPECT_EQ(c().remotePreEventType(), 1u) << "timed from the Do press, not from the Pre press";
}

// From the mouse (0) the steps are 1, then 3 because 2 is off, then 4, and after the end of the
// list 0 and 1 again.
TEST_F(ControllerKeysTest, FunStepsThroughTheSwitchedOnFunctions)
{
    // The laser switched off in the stored list.
    EXPECT_EQ(FunStepsOver({{0, true}, {1, true}, {2, false}, {3, true}, {4, true}}, 5),
              (std::vector<uint64_t>{1, 3, 4, 0, 1}));
    Settle();
    EXPECT_FALSE(service().isActionWindowShow()) << "stepping shows only the name";
}

// A stored order that repeats a function steps as the built-in order does.
TEST_F(ControllerKeysTest, FunStepsThroughEveryFunctionWhenTheStoredOrderRepeatsOne)
{
    // Neither list could reach every function: the first holds only 2, the second has 1 twice and
    // no 0. Both give the built-in cycle 1, 2, 3, 4, 0.
    EXPECT_EQ(FunStepsOver({{2, true}, {2, true}, {2, true}, {2, true}, {2, true}}, 6),
              (std::vector<uint64_t>{1, 2, 3, 4, 0, 1}));
    EXPECT_EQ(FunStepsOver({{4, true}, {3, true}, {2, true}, {1, true}, {1, true}}, 6),
              (std::vector<uint64_t>{1, 2, 3, 4, 0, 1}));
}

TEST_F(ControllerKeysTest, FunClosesAHeldFunctionInsteadOfSteppingOn)
{
    ASSERT_NO_FATAL_FAILURE(ShowHeldSpotlight());

    Report(0x08);
    Report(0x00);
    EXPECT_EQ(service().currentActionType(), 1u);
    // The hiding must have finished before the next Fun press, which would otherwise meet a
    // function that is still shown.
    ASSERT_TRUE(WaitShown(false));

    // Not shown any more, so the next Fun steps on.
    Report(0x08);
    EXPECT_EQ(service().currentActionType(), 2u);
}

TEST_F(ControllerKeysTest, DoWithPageUpRepeatsEvery20MsWhileHeldAndStopsOnRelease)
{
    Report(0);
    service().setActionType(1);
    const double start = c().functionSetService()->searchlightWidth();
    // Each repeat changes the spotlight width by 10, so the difference divided by 10 counts the
    // repeats; the 0.5 rounds a positive count to the nearest whole number.
    auto steps = [&] { return static_cast<int>((c().functionSetService()->searchlightWidth() - start) / 10.0 + 0.5); };

    Report(0x05);
    uint64_t elapsed = 0;
    // The repeat loop runs on its own thread, so time moves in 5 ms steps, smaller than its pause,
    // until enough steps have been seen.
    ASSERT_TRUE(WaitUntil([&] {
        clock_.advance(5);
        elapsed += 5;
        return steps() >= 5;
    }));
    // Five steps take four pauses of 20 ms at least.
    EXPECT_GE(elapsed, 80u);
    // The first step comes at once and each further one needs a full pause: after 80 ms there can
    // be at most 80 / 20 + 1 = 5.
    EXPECT_LE(steps(), static_cast<int>(elapsed / 20) + 1);

    Report(0x00);
    // Two pauses' worth of time lets the loop wake and see the release. The count is taken only
    // afterwards, since a last step may still fall in here.
    clock_.advance(40);
    Settle();
    const int atRelease = steps();
    // Another 200 ms, enough for ten more steps if the loop were still running.
    for (int i = 0; i < 20; ++i) clock_.advance(10);
    Settle();
    EXPECT_EQ(steps(), atRelease);

    // Do+Next shrinks the same way.
    Report(0x06);
    // Do+Next is still held when the test ends; the release report in Destroy is what stops this
    // loop.
    ASSERT_TRUE(WaitUntil([&] {
        clock_.advance(5);
        return steps() <= atRelease - 2;
    }));
}

// Bit 0 of the link byte is the connection and the other bits choose the kind: 0x05 gives kind 4
// and 0x03 gives kind 3, each passed on to both the device manager and the service.
TEST_F(ControllerKeysTest, LinkChangesSetTheKindAndTheConnection)
{
    Report(0, 0, 0, 0, 0x05);
    EXPECT_EQ(DeviceManager::sharedInstance().deviceType(), 4u);
    EXPECT_EQ(service().deviceType(), 4u);
    EXPECT_TRUE(c().isDeviceConnected());

    Report(0, 0, 0, 0, 0x03);
    EXPECT_EQ(DeviceManager::sharedInstance().deviceType(), 3u);
    EXPECT_EQ(service().deviceType(), 3u);

    // Carries a Do press together with the lost link. The version flag that Make had set is
    // cleared, so a later link can ask again.
    Report(0x04, 0, 0, 0, 0x00);
    EXPECT_FALSE(c().isDeviceConnected());
    EXPECT_FALSE(c().functionSetService()->isVersionInfoRequestSuccess());
    EXPECT_EQ(c().remoteDoEventType(), 0u) << "no button runs without the link";
    EXPECT_EQ(DeviceManager::sharedInstance().deviceType(), 3u) << "the kind stays";
}

// Each linked report decides the mute afresh, whatever changed since the last: a presenter at rest
// that is not drawing an annotation is muted; held keys, the annotation and a mouse are not.
TEST_F(ControllerKeysTest, EveryLinkedReportDecidesTheMute)
{
    struct Step {
        const char* name;
        int keys;
        int link;
        uint64_t current;
        bool shown;
        int mute;
    };
    const Step steps[] = {
        {"presenter at rest", 0, kPresenterLink, 1, false, 1},
        {"page up held", MainViewController::iKeyUp, kPresenterLink, 1, false, 0},
        {"released", 0, kPresenterLink, 1, false, 1},
        {"the charging bit alone is rest", 0x80, kPresenterLink, 1, false, 1},
        {"the annotation shown", 0, kPresenterLink, 4, true, 0},
        {"the annotation hidden, the keys unchanged", 0, kPresenterLink, 4, false, 1},
        {"a mouse, the keys unchanged", 0, kMouseLink, 1, false, 0},
        {"no link: nothing is decided", 0, 0x00, 1, false, 0},
        {"linked again as a presenter", 0, kPresenterLink, 1, false, 1},
    };
    // The steps share one controller and their order matters: the report without a link expects 0
    // only because the mouse step before it left the mute at 0.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        service().setCurrentActionType(step.current);
        service().setIsActionWindowShow(step.shown);
        Report(step.keys, 0, 0, 0, step.link);
        EXPECT_EQ(GetMouseMute(), step.mute);
    }
    service().setIsActionWindowShow(false);
}

TEST_F(ControllerKeysTest, WithNoReceiverEverTheFirstWatchdogTickEndsTheFunction)
{
    Report(0);
    service().setActionType(1);
    // Clears what the device library remembers, so the watchdog finds no time at which a receiver
    // was open and has no 30 s to wait out.
    ResetDeviceState();
    // Making the main window's content starts the watchdog; its first tick comes at once.
    c().view();
    // The clock is not moved here, so the tick that ends the function must come without any time
    // passing.
    ASSERT_TRUE(WaitUntil([&] {
        mk::MainLoop::runUntilIdle();
        return service().currentActionType() == 0;
    }));
    EXPECT_EQ(GetMouseModel(), 0);
}

// Wheel and button share the byte: 72 is 64 + 8, forward with accessory 1, and -120 is 0x88, bit 7
// for back plus 8. -128 is bit 7 alone, so accessory 1 is not held and the width stays.
TEST_F(ControllerKeysTest, MouseWheelWithAccessoryOneResizesByTheSignedByte)
{
    struct Case {
        int mouseByte;
        double widthChange;
    };
    // 72 is wheel forward with accessory 1; 0x88 read as a signed byte (-120) is wheel back with it.
    for (const Case& tc : {Case{72, 10.0}, Case{-120, -10.0}, Case{-128, 0.0}}) {
        SCOPED_TRACE(tc.mouseByte);
        Make();
        Report(0, 0, 0, 0, kMouseLink);
        service().setActionType(1);
        const double before = c().functionSetService()->searchlightWidth();
        Report(0, tc.mouseByte, 0, 0, kMouseLink);
        Settle();
        EXPECT_EQ(c().functionSetService()->searchlightWidth() - before, tc.widthChange);
    }
}
