/*
 * Tests the service that holds the current function, steps through the function list, moves the
 * pointer and the function's centre over the screens, and turns key presses into synthetic input.
 * The fixture puts the shared platform state into a known condition, a test then makes a service
 * with Make and calls it, and the results are read from the service, the stored defaults, the
 * recorded events or an observer. Time passes only as the manual clock is advanced, and queued
 * work needs a run of the main loop. Device kind and configuration level live in a shared manager,
 * which the service reads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/FunctionSetService.h"
#include "macos/app/services/MainService.h"
#include "macos/app/services/SimpleIPC.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/tests/ScreenLayouts.h"
#include "macos/platform/AudioOutput.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/EventPost.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/PowerAssertion.h"
#include "macos/platform/Screen.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/UserDefaults.h"
#include "macos/platform/WindowList.h"
#include "macos/platform/Workspace.h"
#include "testing/TempFolder.h"
#include "testing/TestWait.h"

namespace {

using mk::EventType;
using mk::Point;
using mk::PostedEvent;
using mk::Rect;

// The flags expected on key events that carry no modifier, including the key-up that ends a
// combination such as Command-Return.
constexpr uint64_t kNone = 0x100;
constexpr uint64_t kCommand = 0x100000;

// Records what the service tells its observers, and what it reads while it tells them.
class RecordingDelegate : public MainServiceDelegate {
public:
    // The service is optional and not owned. When given, it is asked for its action inside the
    // callback, which shows whether observers are told before or after the value changes.
    explicit RecordingDelegate(MainService* service = nullptr) : service_(service) {}
    void functionActionChangedFromActionType(uint64_t from, uint64_t to) override
    {
        changes.emplace_back(from, to);
        if (service_) currentDuringCall.push_back(service_->currentActionType());
    }
    void systemVolumeChangedWithCurrentVolume(int32_t volume) override { volumes.push_back(volume); }

    std::vector<std::pair<uint64_t, uint64_t>> changes;
    std::vector<uint64_t> currentDuringCall;
    std::vector<int32_t> volumes;

private:
    MainService* service_;
};

// One row of a stored list: the function's number and whether the user has it switched on.
struct Row {
    uint64_t type;
    bool status;
};

// Builds the list in the form kept in the defaults, an array of dictionaries. The rows say they
// are enabled, so when a test finds one disabled, that came from the configuration level and not
// from storage.
mk::Value StoredList(const std::vector<Row>& rows)
{
    mk::Value::Array list;
    for (const Row& r : rows) {
        list.emplace_back(mk::Value::Dictionary{{"actionType", mk::Value(r.type)},
                                                {"status", mk::Value(r.status)},
                                                {"isActionEnable", mk::Value(true)},
                                                {"actionName", mk::Value("x")}});
    }
    return mk::Value(std::move(list));
}

std::vector<uint64_t> Types(const std::vector<std::shared_ptr<ConfigurationModel>>& rows)
{
    std::vector<uint64_t> types;
    for (const auto& r : rows) types.push_back(r->actionType());
    return types;
}

// Reads the defaults instead of the service, so a test can tell a change that was written from one
// made only in memory. Order and repeats are kept.
std::vector<uint64_t> StoredTypes(const char* key)
{
    std::vector<uint64_t> types;
    for (const auto& r : ConfigurationModel::rowsFromDictionaries(UserDefaultsUtils::objectForKey(key))) {
        types.push_back(r->actionType());
    }
    return types;
}

// The text is the part that goes with the function, such as the address for type 10, the web page.
std::shared_ptr<FunSetAdvancedModel> Advanced(uint64_t type, const std::string& text = "")
{
    auto row = std::make_shared<FunSetAdvancedModel>();
    row->setAdvancedType(type);
    row->setSubStr(text);
    return row;
}

mk::WindowInfo Win(const std::string& owner, Rect bounds)
{
    mk::WindowInfo w;
    w.ownerName = owner;
    w.bounds = bounds;
    return w;
}

// Key events as (code, down, flags or -1 when the flags were left alone).
struct Key {
    uint16_t code;
    bool down;
    // A signed type leaves -1 free to mean that no flags were set. That differs from 0, which
    // would be flags set to nothing.
    int64_t flags;
    bool operator==(const Key&) const = default;
};

// Lets a failed comparison print readable keys, with flags in hexadecimal. The stream is set back
// to decimal because the setting would otherwise stick to the numbers printed after it.
std::ostream& operator<<(std::ostream& os, const Key& k)
{
    return os << "{" << k.code << (k.down ? " down " : " up ") << std::hex << k.flags << std::dec << "}";
}

std::vector<Key> PostedKeys()
{
    std::vector<Key> keys;
    for (const PostedEvent& e : mk::EventPost::posted()) {
        // Mouse and scroll events are recorded in the same list and are left out here.
        if (e.type != EventType::KeyDown && e.type != EventType::KeyUp) continue;
        keys.push_back(
            Key{e.keyCode, e.type == EventType::KeyDown, e.flags ? static_cast<int64_t>(*e.flags) : -1});
    }
    return keys;
}

class MainServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screens, volume, cursor, windows and stored defaults are shared by the whole
        // process, so each test starts by setting them again. The folder is a temporary one, which
        // keeps the tests away from the user's own files.
        mk::LibraryFolder::setPath(folder_.string());
        mk::UserDefaults::resetStandard();
        mk::Screen::setFrames({Rect(0, 0, 1920, 1080)});
        DeviceManager::sharedInstance().setIsConfigurationHigh(true);
        mk::WindowList::setOnScreenWindows({});
        mk::AudioOutput::setVolume(0.5f);
        mk::AudioOutput::setMuted(false);
        mk::Workspace::shared().reset();
        mk::Cursor::setLocation(Point{960, 540});
        mk::EventPost::clearPosted();
    }
    void TearDown() override
    {
        // The service goes first and the main loop runs after it, so work it left in the queue is
        // used up here and not in the next test. The shared state is put back only then.
        service_.reset();
        mk::MainLoop::runUntilIdle();
        mk::Screen::setFrames({Rect(0, 0, 1920, 1080)});
        DeviceManager::sharedInstance().setIsConfigurationHigh(true);
        mk::UserDefaults::resetStandard();
        mk::LibraryFolder::setPath("");
    }

    MainService& Make()
    {
        // The new service is built before the assignment destroys the old one. Tests that make
        // several in a loop therefore reset service_ at the end of each round, or two services
        // would be alive at once.
        service_ = std::make_unique<MainService>();
        // The poll's first pass.
        mk::MainLoop::runUntilIdle();
        return *service_;
    }

    // Moves only when a test advances it, so polls and ticks happen at exact times and no test has
    // to sleep.
    mk::ManualClock clock_;
    TempFolder folder_;
    std::unique_ptr<MainService> service_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The key-action list

TEST_F(MainServiceTest, FirstStartStoresTheBuiltInListForThePresenter)
{
    // Nothing is stored yet, so the service takes the built-in order 0 to 4, writes it for the
    // presenter, which is the kind it starts with, and clears the first-start mark.
    MainService& s = Make();
    EXPECT_EQ(DeviceManager::sharedInstance().deviceType(), 1u);
    EXPECT_EQ(s.deviceType(), 1u);
    EXPECT_EQ(Types(s.actionChooseSource()), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    for (const auto& row : s.actionChooseSource()) {
        EXPECT_TRUE(row->status());
        EXPECT_TRUE(row->isActionEnable());
    }
    EXPECT_EQ(StoredTypes(kActionDefaultPresenterKey), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kShouldFunctionsInitNew).integerValue(), 0);
    // Checked as well as the value, to show that a number was really written and not just
    // something that reads as 0.
    EXPECT_TRUE(UserDefaultsUtils::objectForKey(kShouldFunctionsInitNew).isNumber());
    EXPECT_EQ(s.currentActionType(), 0u);
    EXPECT_EQ(s.fastActionType(), 2u);
    EXPECT_TRUE(s.isAlertShow());
    EXPECT_TRUE(s.isEmptyWindowHiden());
    EXPECT_EQ(s.mouseWheelDuration(), 1.5);
    EXPECT_EQ(s.functionCenter(), (Point{960, 540}));
}

// A stored list counts only once the first-start mark is cleared, and then only with five rows of
// known types. In the failing cases the built-in list is also written over the stored one.
TEST_F(MainServiceTest, StoredPresenterListIsKeptOnlyWhenItPasses)
{
    struct Case {
        const char* name;
        std::vector<Row> stored;
        bool initNewCleared;
        std::vector<uint64_t> expectTypes;
        uint64_t expectAction;
    };
    // Rows 0 and 1 are switched off, so the starting action is the first one that is on, 2, and
    // not the first row.
    const std::vector<Row> userOrder = {{0, false}, {1, false}, {2, true}, {4, true}, {3, true}};
    const std::vector<Case> cases = {
        {"user's order, laser first switched on", userOrder, true, {0, 1, 2, 4, 3}, 2},
        {"first start still pending", userOrder, false, {0, 1, 2, 3, 4}, 0},
        {"four rows", {{2, true}, {1, true}, {0, true}, {3, true}}, true, {0, 1, 2, 3, 4}, 0},
        {"unknown action type",
         {{2, true}, {1, true}, {0, true}, {3, true}, {7, true}},
         true,
         {0, 1, 2, 3, 4},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaultsUtils::setObject(StoredList(c.stored), kActionDefaultPresenterKey);
        // An empty value stands for a first start that hasn't happened yet, and a stored 0 for one
        // that is done.
        UserDefaultsUtils::setObject(c.initNewCleared ? mk::Value(0) : mk::Value(), kShouldFunctionsInitNew);
        MainService& s = Make();
        EXPECT_EQ(Types(s.actionChooseSource()), c.expectTypes);
        EXPECT_EQ(StoredTypes(kActionDefaultPresenterKey), c.expectTypes);
        EXPECT_EQ(s.currentActionType(), c.expectAction);
        service_.reset();
    }
}

// An order that is not each function once reads as the built-in order, for the list and for the
// Fun key; what is stored stays as it is until the user changes the order.
TEST_F(MainServiceTest, StoredOrderThatIsNotEachFunctionOnceReadsAsTheBuiltInOne)
{
    // Five rows with repeats, and six or seven rows that contain each function and then some
    // again. The number of rows alone would let the first three pass, so the types have to be
    // checked too.
    const std::vector<std::vector<uint64_t>> orders = {
        {2, 2, 2, 2, 2}, {4, 3, 2, 1, 1}, {0, 0, 1, 2, 3}, {0, 1, 2, 3, 4, 4}, {0, 1, 2, 3, 4, 0, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        std::vector<Row> rows;
        for (uint64_t type : order) rows.push_back({type, true});
        UserDefaultsUtils::setObject(StoredList(rows), kActionDefaultPresenterKey);
        UserDefaultsUtils::setObject(mk::Value(0), kShouldFunctionsInitNew);
        // Kept to compare the complete value later, names and flags included, and not just the
        // order of types.
        const mk::Value stored = UserDefaultsUtils::objectForKey(kActionDefaultPresenterKey);
        MainService& s = Make();
        EXPECT_EQ(Types(s.actionChooseSource()), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
        EXPECT_EQ(UserDefaultsUtils::objectForKey(kActionDefaultPresenterKey), stored);
        EXPECT_EQ(s.currentActionType(), 0u);
        std::vector<uint64_t> seen;
        // Five steps from action 0 go once round the built-in order. Taken literally, the stored
        // list 0, 0, 1, 2, 3 would never reach action 4.
        for (int i = 0; i < 5; ++i) {
            s.actionTypeNext();
            seen.push_back(s.currentActionType());
        }
        EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2, 3, 4, 0}));
        // Read again as the function order page has it read after it stored a list.
        s.updateActionChooseSource();
        EXPECT_EQ(Types(s.actionChooseSource()), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
        for (const auto& row : s.actionChooseSource()) EXPECT_TRUE(row->isActionEnable());
        EXPECT_EQ(UserDefaultsUtils::objectForKey(kActionDefaultPresenterKey), stored);
        service_.reset();
    }
}

TEST_F(MainServiceTest, EachDeviceKindReadsItsOwnListAndDefaultAction)
{
    // Presenter list: laser first switched on; mouse list: magnifier first.
    UserDefaultsUtils::setObject(StoredList({{2, true}, {0, true}, {1, true}, {3, true}, {4, true}}),
                                 kActionDefaultPresenterKey);
    // The two lists begin with different functions, so the first row tells which list was read.
    UserDefaultsUtils::setObject(StoredList({{3, true}, {0, true}, {1, true}, {2, true}, {4, true}}),
                                 kActionDefaultMouseKey);
    UserDefaultsUtils::setObject(mk::Value(0), kShouldFunctionsInitNew);
    MainService& s = Make();
    struct Case {
        uint64_t kind;
        uint64_t firstRow;
        uint64_t defaultAction;
    };
    // Both presenter kinds use the presenter's list; a mouse always starts on the mouse action.
    for (const Case& c : std::vector<Case>{{1, 2, 2}, {2, 3, 0}, {3, 2, 2}, {4, 3, 0}}) {
        SCOPED_TRACE(c.kind);
        // Goes through kind 0 first, so that setting the kind is a real change in each round, even
        // for kind 1, with which the service starts.
        s.setDeviceType(0);
        s.setDeviceType(c.kind);
        EXPECT_EQ(DeviceManager::sharedInstance().deviceType(), c.kind);
        ASSERT_FALSE(s.actionChooseSource().empty());
        EXPECT_EQ(s.actionChooseSource().front()->actionType(), c.firstRow);
        // For the mouse kinds the answer is 0 although their list starts with 3, so it doesn't
        // come from the list's order.
        EXPECT_EQ(s.actionTypeDefault(), c.defaultAction);
    }
}

TEST_F(MainServiceTest, LinkFlagKindsKeepTheCurrentAction)
{
    MainService& s = Make();
    // Action 3 is not where any of these lists starts, so keeping it can't be mistaken for a
    // reset.
    s.setActionType(3);
    for (uint64_t kind : {3u, 4u}) {
        s.setDeviceType(0);
        s.setDeviceType(kind);
        EXPECT_EQ(s.currentActionType(), 3u) << kind;
    }
    // Kind 2 is the contrast: changing to it puts the action back to the mouse.
    s.setDeviceType(2);
    EXPECT_EQ(s.currentActionType(), 0u);
}

// The level is changed in the shared manager and not through the service, yet both the rows and
// the current action must follow. Annotation, type 4, is the one row that depends on it. Raising
// the level enables that row again.
TEST_F(MainServiceTest, LowConfigurationDisablesAnnotationAndResetsTheAction)
{
    MainService& s = Make();
    s.setCurrentActionType(4);
    DeviceManager::sharedInstance().setIsConfigurationHigh(false);
    for (const auto& row : s.actionChooseSource()) {
        EXPECT_EQ(row->isActionEnable(), row->actionType() != 4) << row->actionType();
    }
    EXPECT_EQ(s.currentActionType(), 0u);
    DeviceManager::sharedInstance().setIsConfigurationHigh(true);
    EXPECT_TRUE(s.actionChooseSource().back()->isActionEnable());
}

TEST_F(MainServiceTest, NextFunctionStepsThroughEnabledSwitchedOnRows)
{
    // Spotlight switched off; annotation disabled by the low configuration.
    UserDefaultsUtils::setObject(StoredList({{0, true}, {1, false}, {2, true}, {3, true}, {4, true}}),
                                 kActionDefaultPresenterKey);
    UserDefaultsUtils::setObject(mk::Value(0), kShouldFunctionsInitNew);
    // Two separate reasons take a row out of the round: the user's switch for 1 and the
    // configuration for 4. What remains is 0, 2, 3, so the step after 3 goes back to 0.
    MainService& s = Make();
    DeviceManager::sharedInstance().setIsConfigurationHigh(false);
    struct Case {
        uint64_t from;
        uint64_t to;
    };
    // From the last enabled action, or one that is not enabled, to the first.
    for (const Case& c : std::vector<Case>{{0, 2}, {2, 3}, {3, 0}, {4, 0}, {1, 0}}) {
        s.setCurrentActionType(c.from);
        s.actionTypeNext();
        EXPECT_EQ(s.currentActionType(), c.to) << c.from;
    }
}

TEST_F(MainServiceTest, NextFunctionWithNothingEnabledDoesNothing)
{
    UserDefaultsUtils::setObject(StoredList({{0, false}, {1, false}, {2, false}, {3, false}, {4, false}}),
                                 kActionDefaultPresenterKey);
    UserDefaultsUtils::setObject(mk::Value(0), kShouldFunctionsInitNew);
    MainService& s = Make();
    auto delegate = std::make_shared<RecordingDelegate>();
    s.addDelegate(delegate);
    // This setter changes the value without telling observers, so the empty list below speaks for
    // the step alone.
    s.setCurrentActionType(2);
    s.actionTypeNext();
    EXPECT_EQ(s.currentActionType(), 2u);
    EXPECT_TRUE(delegate->changes.empty());
}

// With a mouse, the right button can hide the function. The next press then shows the same
// function again, told to observers as a change from 1 to 1, and only the press after that steps
// to 2. Stepping at once would skip a function the user never saw return.
TEST_F(MainServiceTest, MouseRightButtonHiddenFunctionComesBackBeforeStepping)
{
    MainService& s = Make();
    auto delegate = std::make_shared<RecordingDelegate>();
    s.addDelegate(delegate);
    for (uint64_t kind : {2u, 4u}) {
        SCOPED_TRACE(kind);
        // One observer serves both kinds, so the first round's entries are removed before the
        // second.
        delegate->changes.clear();
        DeviceManager::sharedInstance().setDeviceType(kind);
        s.setCurrentActionType(1);
        s.setIsMouseRightActionHiden(true);
        s.actionTypeNext();
        EXPECT_EQ(s.currentActionType(), 1u);
        EXPECT_FALSE(s.isMouseRightActionHiden());
        s.actionTypeNext();
        EXPECT_EQ(s.currentActionType(), 2u);
        EXPECT_EQ(delegate->changes, (std::vector<std::pair<uint64_t, uint64_t>>{{1, 1}, {1, 2}}));
    }
    // A presenter steps at once.
    DeviceManager::sharedInstance().setDeviceType(3);
    s.setCurrentActionType(1);
    s.setIsMouseRightActionHiden(true);
    s.actionTypeNext();
    EXPECT_EQ(s.currentActionType(), 2u);
    EXPECT_FALSE(s.isMouseRightActionHiden());
}

TEST_F(MainServiceTest, SetActionTypeResetsTheShowStateAndTellsObserversBeforeTheChange)
{
    mk::Screen::setFrames(kTwoScreens);
    MainService& s = Make();
    // The observer gets the service, so it can read the action while it is being told of the
    // change.
    auto delegate = std::make_shared<RecordingDelegate>(&s);
    s.addDelegate(delegate);
    // Added twice on purpose. The single entry expected after the first change shows that an
    // observer is registered once.
    s.addDelegate(delegate);
    // The next four lines move the show state away from its resting values, because a reset of
    // values already at rest would prove nothing.
    s.setIsAlertShow(true);
    s.setIsActionWindowShow(true);
    s.setActionViewStatus(3);
    s.setIsActionFirstShow(false);

    s.setActionType(2);
    EXPECT_FALSE(s.isAlertShow());
    EXPECT_FALSE(s.isActionWindowShow());
    EXPECT_TRUE(s.isActionFirstShow());
    EXPECT_EQ(s.actionViewStatus(), 0u);
    // The presenter's screen is the second one.
    EXPECT_EQ(s.functionCenter(), (Point{2560, 512}));
    EXPECT_EQ(delegate->changes, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 2}}));
    // During the call the service still answered 0, so an observer can use the old action to close
    // what belongs to it.
    EXPECT_EQ(delegate->currentDuringCall, (std::vector<uint64_t>{0}));

    // The same action again: observers are told, the show state stays.
    s.setIsAlertShow(true);
    s.setActionViewStatus(3);
    s.screenSizeChanged();
    EXPECT_TRUE(s.isAlertShow());
    EXPECT_EQ(s.actionViewStatus(), 3u);
    EXPECT_EQ(delegate->changes.back(), (std::pair<uint64_t, uint64_t>{2, 2}));

    // The mouse action has no window: its centre is the cursor.
    mk::Cursor::setLocation(Point{123, 456});
    s.setActionType(0);
    EXPECT_EQ(s.functionCenter(), (Point{123, 456}));

    s.removeDelegate(delegate);
    s.setActionType(1);
    // The entries are 0 to 2, 2 to 2 and 2 to 0. The change to 1 came after the observer was
    // removed.
    EXPECT_EQ(delegate->changes.size(), 3u);
}

// The fast action has a live value and a stored one. The setter changes both, while resetting the
// list sets the live value to 2 and leaves the stored 3, so the two differ afterwards.
TEST_F(MainServiceTest, FastActionIsStoredButAListResetChangesOnlyTheLiveValue)
{
    MainService& s = Make();
    s.setFastActionType(3);
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kFastActionDefaultKey).integerValue(), 3);
    s.fastAction();
    EXPECT_EQ(s.currentActionType(), 3u);

    // Written straight to the defaults, as the order page would do. The service keeps its old list
    // until it is told to read again.
    UserDefaultsUtils::setObject(StoredList({{4, true}, {3, true}, {2, true}, {1, true}, {0, true}}),
                                 kActionDefaultPresenterKey);
    s.updateActionChooseSource();
    EXPECT_EQ(Types(s.actionChooseSource()), (std::vector<uint64_t>{4, 3, 2, 1, 0}));

    s.setIsMouseRightActionHiden(true);
    // Puts back the built-in order in memory and in the defaults, and returns the current action
    // and its show state to the start.
    s.actionSourceReset();
    EXPECT_EQ(Types(s.actionChooseSource()), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(StoredTypes(kActionDefaultPresenterKey), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(s.fastActionType(), 2u);
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kFastActionDefaultKey).integerValue(), 3);
    EXPECT_EQ(s.currentActionType(), 0u);
    EXPECT_TRUE(s.isActionFirstShow());
    EXPECT_FALSE(s.isMouseRightActionHiden());
}

// ---------------------------------------------------------------------------------------------------
// Screens and the function centre

TEST_F(MainServiceTest, CurrentScreenIndexByDeviceKind)
{
    mk::Screen::setFrames(kTwoScreens);
    MainService& s = Make();
    // Index 0 is set by hand, so a presenter's answer of 1 shows that its kind overrides the
    // stored index, while a mouse reports the index as set.
    s.setCurrentScreenIndex(0);
    struct Case {
        uint64_t kind;
        int64_t expect;
    };
    // Presenters (and no device) always use the second screen; a mouse uses the screen it is on.
    for (const Case& c : std::vector<Case>{{0, 1}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}) {
        DeviceManager::sharedInstance().setDeviceType(c.kind);
        EXPECT_EQ(s.currentScreenIndex(), c.expect) << c.kind;
    }
    // With one screen there is no second one to prefer, so a presenter falls back to index 0.
    mk::Screen::setFrames({Rect(0, 0, 1920, 1080)});
    DeviceManager::sharedInstance().setDeviceType(1);
    EXPECT_EQ(s.currentScreenIndex(), 0);
}

// Positions count y upwards from the bottom, while a positive dy moves down: from (100, 100) a
// move of 7, 9 ends at (107, 91). Whether an edge stops the point depends on the kind of device
// and on whether another screen touches that edge at that height.
TEST_F(MainServiceTest, PointInScreenHoldsOrCarriesThePointAcrossScreens)
{
    struct Case {
        const char* name;
        const std::vector<Rect>* screens;
        uint64_t kind;
        Point from;
        int64_t dx, dy;
        Point to;
        int64_t screen;
    };
    // Right and top edges are outside the screen, so the point stops 0.1 before them: 1920 + 1280
    // gives 3200 and the point stays at 3199.9. The left edge belongs to the screen and is reached
    // exactly, as with 1920 or 0. In the three-screen layout the step from x 1400 to 1500 works at
    // height 100, where the lower right screen adjoins, and is held at 1439.9 at height 800, where
    // none does.
    const std::vector<Case> cases = {
        // The receiver's presenter on two screens stays on its screen, 0.1 inside the edges.
        {"presenter right edge", &kTwoScreens, 1, {3190, 500}, 20, 0, {3199.9, 500}, 1},
        {"presenter left edge", &kTwoScreens, 1, {1925, 500}, -20, 0, {1920, 500}, 1},
        {"presenter top edge", &kTwoScreens, 1, {2000, 1020}, 0, -10, {2000, 1023.9}, 1},
        {"presenter bottom edge", &kTwoScreens, 1, {2000, 3}, 0, 10, {2000, 0.1}, 1},
        // A mouse, and the link-flag presenter, move on to a touching screen.
        {"mouse to the left screen", &kTwoScreens, 2, {1925, 500}, -20, 0, {1905, 500}, 0},
        {"mouse to the right screen", &kTwoScreens, 4, {1910, 500}, 20, 0, {1930, 500}, 1},
        {"link-flag presenter crosses", &kTwoScreens, 3, {1925, 500}, -20, 0, {1905, 500}, 0},
        {"mouse top edge, nothing above", &kTwoScreens, 2, {100, 1075}, 0, -10, {100, 1079.9}, 0},
        {"mouse bottom edge, nothing below", &kTwoScreens, 2, {100, 3}, 0, 10, {100, 0.1}, 0},
        {"mouse left edge of screen 0", &kTwoScreens, 2, {5, 500}, -20, 0, {0, 500}, 0},
        {"plain move", &kTwoScreens, 2, {100, 100}, 7, 9, {107, 91}, 0},
        // Three screens, one of them left of the main screen (negative x), one lower (negative y).
        {"presenter on the negative screen", &kThreeScreens, 1, {-100, 500}, 200, 0, {-0.1, 500}, 1},
        {"mouse from negative screen to main", &kThreeScreens, 2, {-100, 500}, 200, 0, {100, 500}, 0},
        {"mouse from main to negative screen", &kThreeScreens, 2, {50, 500}, -100, 0, {-50, 500}, 1},
        {"mouse from main to lower right", &kThreeScreens, 2, {1400, 100}, 100, 0, {1500, 100}, 2},
        {"mouse right edge beside no screen", &kThreeScreens, 2, {1400, 800}, 100, 0, {1439.9, 800}, 0},
        {"mouse bottom of lower screen", &kThreeScreens, 2, {1500, -150}, 0, 100, {1500, -199.9}, 2},
        {"presenter bottom of lower screen", &kThreeScreens, 1, {1500, -150}, 0, 100, {1500, -199.9}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mk::Screen::setFrames(*c.screens);
        MainService& s = Make();
        DeviceManager::sharedInstance().setDeviceType(c.kind);
        // Both starting values, -1 here and -2 for the reported one, are no valid index, so a
        // callback that never ran or a stale index can't pass for the right answer.
        s.setCurrentScreenIndex(-1);
        int64_t reported = -2;
        s.setMousePostionChanged([&](int64_t index) { reported = index; });
        const Point to = s.pointInScreen(c.from, c.dx, c.dy);
        // Compared with a tiny tolerance, because values such as 3199.9 have no exact binary form.
        EXPECT_NEAR(to.x, c.to.x, 1e-9);
        EXPECT_NEAR(to.y, c.to.y, 1e-9);
        EXPECT_EQ(reported, c.screen);
        service_.reset();
    }
}

TEST_F(MainServiceTest, PointOutsideEveryScreenIsLoggedAndBecomesZero)
{
    mk::Screen::setFrames(kTwoScreens);
    MainService& s = Make();
    const size_t before = mk::SystemLog::count("point数据有误");
    // The first point lies to the right of both screens and the second below screen 0. No screen
    // contains them, so there is no edge to hold them at, and each leaves one log line.
    EXPECT_EQ(s.pointInScreen(Point{5000, 500}, 1, 1), (Point{0, 0}));
    EXPECT_EQ(s.pointInScreen(Point{100, -10}, 1, 1), (Point{0, 0}));
    EXPECT_EQ(mk::SystemLog::count("point数据有误"), before + 2);
}

TEST_F(MainServiceTest, MotionMovesTheCentreAndTheCursor)
{
    mk::Screen::setFrames(kTwoScreens);
    MainService& s = Make();
    DeviceManager::sharedInstance().setDeviceType(2);
    s.screenIndexWithMouseMoved(Point{100, 200});
    EXPECT_EQ(s.functionCenter(), (Point{100, 200}));
    EXPECT_EQ(s.currentScreenIndex(), 0);
    // From (100, 200) this gives x 100 + 1900 = 2000 and y 200 + 30 = 230. The x lies past 1920,
    // so the second screen becomes the current one.
    s.functionCenterMoveWithPointX(1900, -30);
    EXPECT_EQ(s.functionCenter(), (Point{2000, 230}));
    EXPECT_EQ(s.currentScreenIndex(), 1);

    // While the mouse draws the annotation, pointer motion leaves the centre alone.
    s.setIsPostilActionForMouse(true);
    // The screen index still follows the pointer to screen 0, although the centre stays where it
    // was.
    s.screenIndexWithMouseMoved(Point{10, 10});
    EXPECT_EQ(s.functionCenter(), (Point{2000, 230}));
    EXPECT_EQ(s.currentScreenIndex(), 0);

    // Events use the top-left origin of screen 0.
    mk::Cursor::setLocation(Point{100, 100});
    // The cursor goes from (100, 100) to (110, 90), counted from the bottom. Events count from the
    // top of the 1080-point screen, so the same place is posted as 1080 - 90 = 990.
    s.mouseMoveWithPointX(10, 10);
    const auto events = mk::EventPost::posted();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::MouseMoved);
    EXPECT_EQ(events[0].button, 0u);
    EXPECT_EQ(events[0].location, (Point{110, 990}));
    EXPECT_EQ(mk::Cursor::location(), (Point{110, 90}));
}

TEST_F(MainServiceTest, CursorParkingKeepsTheFirstLocationAndRestoresIt)
{
    MainService& s = Make();
    mk::Cursor::setLocation(Point{300, 400});
    EXPECT_EQ(s.mousePointForHiden(), (Point{1920, 5}));

    s.mouseHiden();
    // A second call must not save the location again, since the cursor is already parked by then
    // and the user's place would be lost. The single event shows that it isn't posted again
    // either.
    s.mouseHiden();
    EXPECT_TRUE(s.isMouseHiden());
    EXPECT_EQ(s.mouseLocation(), (Point{300, 400}));
    auto events = mk::EventPost::posted();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::MouseMoved);
    // The parking place is 5 points above the bottom, so the event has y 1080 - 5 = 1075. The way
    // back turns 400 into 680 in the same manner.
    EXPECT_EQ(events[0].location, (Point{1920, 1075}));
    EXPECT_EQ(mk::Cursor::location(), s.mousePointForHiden());

    s.mouseReset();
    // Resetting twice posts one event, so a reset without a hidden cursor leaves the pointer where
    // the user has moved it.
    s.mouseReset();
    EXPECT_FALSE(s.isMouseHiden());
    events = mk::EventPost::posted();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].location, (Point{300, 680}));
    EXPECT_EQ(mk::Cursor::location(), (Point{300, 400}));
}

TEST_F(MainServiceTest, ScreenPollResetsScreenAndCentreOncePerChange)
{
    // Counted relative to what is already held, so the check doesn't depend on other holders in
    // the process.
    const size_t assertionsBefore = mk::PowerAssertion::held().size();
    MainService& s = Make();
    const auto held = mk::PowerAssertion::held();
    ASSERT_EQ(held.size(), assertionsBefore + 1);
    EXPECT_EQ(held.back().type, "NoDisplaySleepAssertion");
    EXPECT_EQ(held.back().level, 255u);
    EXPECT_EQ(held.back().name, "displayWindowStream");

    std::vector<int64_t> counts;
    s.setScreenCountChangedBlock([&](int64_t n) { counts.push_back(n); });
    // One full poll without a change: the callback reports changes, not polls.
    clock_.advance(1000);
    EXPECT_TRUE(counts.empty());

    mk::Screen::setFrames(kTwoScreens);
    // One millisecond short of the next poll, so the new layout isn't noticed yet. The following
    // step completes the second.
    clock_.advance(999);
    EXPECT_TRUE(counts.empty());
    clock_.advance(1);
    EXPECT_EQ(counts, (std::vector<int64_t>{2}));
    EXPECT_EQ(s.screenCount(), 2);
    EXPECT_EQ(s.functionCenter(), (Point{2560, 512}));
    // Three more polls with the same layout add nothing, since the poll compares with the count it
    // last reported.
    clock_.advance(3000);
    EXPECT_EQ(counts.size(), 1u);

    // A mouse on two screens goes back to the main screen.
    DeviceManager::sharedInstance().setDeviceType(2);
    mk::Screen::setFrames(kThreeScreens);
    clock_.advance(1000);
    EXPECT_EQ(counts, (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(s.currentScreenIndex(), 0);
    // The middle of the main screen, and not the second screen's centre as for the presenter
    // above.
    EXPECT_EQ(s.functionCenter(), (Point{720, 450}));
    // Only one assertion per service.
    EXPECT_EQ(mk::PowerAssertion::held().size(), assertionsBefore + 1);
}

// One thread steps, moves and hides as device reports would, while the main thread changes the
// action, refreshes the list and lets the poll run. The order in which they meet differs from run
// to run, so the checks at the end are rules that hold for any order, and a thread checker can
// find unguarded access on the way.
TEST_F(MainServiceTest, ReportThreadAndMainThreadShareTheStateSafely)
{
    mk::Screen::setFrames(kTwoScreens);
    MainService& s = Make();
    DeviceManager::sharedInstance().setDeviceType(2);
    // Atomic, because both threads below move the pointer.
    std::atomic<int> steps{0};
    s.setMousePostionChanged([&](int64_t) { ++steps; });
    std::thread report([&] {
        for (int i = 0; i < 300; ++i) {
            s.actionTypeNext();
            // Swings 700 points left and right, so the point keeps meeting screen edges and
            // crossing between screens.
            s.functionCenterMoveWithPointX(i % 2 ? 700 : -700, 0);
            s.mouseHiden();
            s.mouseReset();
        }
    });
    for (int i = 0; i < 300; ++i) {
        // The x values run from 0 to 2990 in steps of 10, which covers places on both screens.
        s.screenIndexWithMouseMoved(Point{static_cast<double>(i * 10 % 3000), 100});
        s.setActionType(static_cast<uint64_t>(i % 5));
        s.refreshDataSourceForConfiguration();
        (void)s.currentScreenIndex();
        if (i % 50 == 0) clock_.advance(1000);
    }
    // Joined before the main loop is emptied, so nothing can add work after that last run.
    report.join();
    mk::MainLoop::runUntilIdle();
    EXPECT_LT(s.currentActionType(), 5u);
    EXPECT_GT(steps.load(), 0);
    // Each round of the report thread ends with a reset, and the main thread doesn't hide the
    // cursor.
    EXPECT_FALSE(s.isMouseHiden());
}

// ---------------------------------------------------------------------------------------------------
// Synthetic input

TEST_F(MainServiceTest, SlideShowKeyFollowsThePresentationProgram)
{
    // The window list decides which key goes out. A program that fills its screen is showing
    // slides, so Escape ends the show. Otherwise the program's own start combination is sent, and
    // Command-Return serves where no program is recognised.
    struct Case {
        const char* name;
        std::vector<Rect> screens;
        std::vector<mk::WindowInfo> windows;
        uint64_t software;
        std::vector<Key> keys;
    };
    const std::vector<Key> escape = {{53, true, kNone}, {53, false, kNone}};
    // The modifiers are on the key-down, and the key-up goes out with kNone. The same holds for
    // Command-Return.
    const std::vector<Key> keynoteStart = {{35, true, 0x180000}, {35, false, kNone}};
    const std::vector<Key> commandReturn = {{36, true, kCommand}, {36, false, kNone}};
    const std::vector<Rect> one = {Rect(0, 0, 1920, 1080)};
    // The software value is 2 for WPS Office, 4 for Keynote and 8 for PowerPoint. Full screen is
    // judged by what a program's windows cover together: two WPS windows of 1600 by 500 fill the
    // 1600 by 1000 screen, one of them doesn't. On two screens, filling either one is enough. A
    // name that merely begins with Keynote, as the service process has, is not taken for the
    // program.
    const std::vector<Case> cases = {
        {"Keynote full screen", one, {Win("Keynote", Rect(0, 0, 1920, 1080))}, 4, escape},
        {"Keynote in a window", one, {Win("Keynote", Rect(100, 100, 800, 600))}, 4, keynoteStart},
        {"PowerPoint in a window",
         one,
         {Win("Microsoft PowerPoint", Rect(0, 0, 800, 600))},
         8,
         commandReturn},
        {"PowerPoint full screen on screen 1",
         kTwoScreens,
         {Win("Finder", Rect(0, 0, 1920, 1080)), Win("Microsoft PowerPoint", Rect(1920, 0, 1280, 1024))},
         8,
         escape},
        {"a Service process is no program",
         one,
         {Win("Keynote Service", Rect(0, 0, 1920, 1080))},
         0,
         commandReturn},
        {"two stacked WPS windows",
         {Rect(0, 0, 1600, 1000)},
         {Win("WPS Office", Rect(0, 0, 1600, 500)), Win("WPS Office", Rect(0, 500, 1600, 500))},
         2,
         escape},
        {"one WPS window of half the screen",
         {Rect(0, 0, 1600, 1000)},
         {Win("WPS Office", Rect(0, 0, 1600, 500))},
         2,
         commandReturn},
        {"nothing on screen", one, {}, 0, commandReturn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mk::Screen::setFrames(c.screens);
        mk::WindowList::setOnScreenWindows(c.windows);
        MainService& s = Make();
        // The callback runs before the call returns, so the value can be checked on the next line.
        // The 99 is no possible answer and would show that it didn't run.
        uint64_t software = 99;
        s.isPPTSoftwareFullScreen([&](uint64_t flags) { software = flags; });
        EXPECT_EQ(software, c.software);
        mk::EventPost::clearPosted();
        s.pptFullScreenAction();
        // The keys go out on the main queue.
        EXPECT_TRUE(PostedKeys().empty());
        mk::MainLoop::runUntilIdle();
        EXPECT_EQ(PostedKeys(), c.keys);
        service_.reset();
    }
}

TEST_F(MainServiceTest, ScreenshotKeysOnTheCallingThread)
{
    MainService& s = Make();
    // The keys are read without running the main loop, which shows that they are posted directly,
    // unlike the slide show keys. Here the modifiers are also on the key-up.
    s.screenshot();
    EXPECT_EQ(PostedKeys(), (std::vector<Key>{{21, true, 0x120000}, {21, false, 0x120000}}));
}

// Some functions belong to the caller and come back through the completion with their number, and
// the others are carried out by the service. The list of numbers handed back and the list of keys
// posted tell the two apart.
TEST_F(MainServiceTest, AdvancedKeyPressRunsOrHandsBackEachFunction)
{
    struct Case {
        uint64_t type;
        std::vector<uint64_t> handedBack;
        std::vector<Key> keys;
    };
    const std::vector<Key> space = {{49, true, kNone}, {49, false, kNone}};
    const std::vector<Case> cases = {
        {0, {0}, {}},
        {1, {1}, {}},
        {8, {8}, {}},
        {9, {9}, {}},
        {11, {11}, {}},
        {13, {13}, {}},
        {3, {}, space},
        {12, {}, {}},
        {2, {}, {}},
        {10, {}, {}},
        // The desktop key is posted with the source's own flags.
        {7, {}, {{103, true, -1}, {103, false, -1}}},
    };
    MainService& s = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        mk::EventPost::clearPosted();
        std::vector<uint64_t> handed;
        auto completion = [&](uint64_t t) { handed.push_back(t); };
        // The first flag marks a new press or release and the second says whether the key is down.
        // So true, true is a press, false, true a key still held, and true, false a release.
        s.functionDownLongPressOnceTime(true, true, Advanced(c.type, "example.com"), completion);
        // Nothing is handed back until the main loop runs, so a caller must not expect the
        // completion inside the call.
        EXPECT_TRUE(handed.empty());
        mk::MainLoop::runUntilIdle();
        EXPECT_EQ(handed, c.handedBack);
        EXPECT_EQ(PostedKeys(), c.keys);
        EXPECT_EQ(s.advancedSelectedModel()->advancedType(), c.type);
        // Held, not a new press: nothing more.
        s.functionDownLongPressOnceTime(false, true, Advanced(c.type, "example.com"), completion);
        mk::MainLoop::runUntilIdle();
        EXPECT_EQ(handed, c.handedBack);
        EXPECT_EQ(PostedKeys(), c.keys);
    }
    // Type 2 switched the sound off at its press. Had the held call acted as well, it would have
    // switched it on again. The second press further down does so.
    EXPECT_TRUE(mk::AudioOutput::isMuted());
    // One entry, so the page was opened at the press and not again while the key was held. The
    // missing scheme was filled in.
    EXPECT_EQ(mk::Workspace::shared().openedURLs(), (std::vector<std::string>{"http://example.com"}));
    s.functionDownLongPressOnceTime(true, true, Advanced(2), nullptr);
    EXPECT_FALSE(mk::AudioOutput::isMuted());
}

// With a low configuration the desktop key isn't posted. If the blank screen is showing, a press
// hands back 0 to take it away, and a press without it does nothing.
TEST_F(MainServiceTest, LowConfigurationAdvancedKeyOnlyTakesTheBlankScreenAway)
{
    MainService& s = Make();
    DeviceManager::sharedInstance().setIsConfigurationHigh(false);
    std::vector<uint64_t> handed;
    auto completion = [&](uint64_t t) { handed.push_back(t); };
    s.functionDownLongPressOnceTime(true, true, Advanced(7), completion);
    mk::MainLoop::runUntilIdle();
    EXPECT_TRUE(handed.empty());
    s.setIsEmptyWindowHiden(false);
    // A held key doesn't count here either, so of these two calls only the second one adds the
    // single 0.
    s.functionDownLongPressOnceTime(false, true, Advanced(7), completion);
    s.functionDownLongPressOnceTime(true, true, Advanced(7), completion);
    mk::MainLoop::runUntilIdle();
    EXPECT_EQ(handed, (std::vector<uint64_t>{0}));
    EXPECT_TRUE(PostedKeys().empty());
}

TEST_F(MainServiceTest, WebPageOpensOnlyHttpAddresses)
{
    struct Case {
        std::string text;
        const char* opened;  // null: nothing
    };
    const std::vector<Case> cases = {
        {"example.com", "http://example.com"},
        {"www.example.com/a?b=http://c", "http://www.example.com/a?b=http://c"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"https://example.com/p", "https://example.com/p"},
        {"HTTP://EXAMPLE.COM", "HTTP://EXAMPLE.COM"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"mailto:someone@example.com", nullptr},
        {"ssh://host", nullptr},
        {"ftp://files.example.org/pub", nullptr},
        {"www.example.com/<script>", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        mk::Workspace::shared().reset();
        const size_t refusals = mk::SystemLog::count("web page refused");
        EXPECT_EQ(MainService::openWebPage(c.text), c.opened != nullptr);
        const auto opened = mk::Workspace::shared().openedURLs();
        if (c.opened) {
            EXPECT_EQ(opened, (std::vector<std::string>{c.opened}));
        } else {
            EXPECT_TRUE(opened.empty());
            // The refusal line is checked for real text only; for an empty one the test asks just
            // that nothing opens.
            if (!c.text.empty()) {
                EXPECT_EQ(mk::SystemLog::count("web page refused"), refusals + 1);
            }
        }
    }
}

// The same row object is read on the report thread and rewritten on the main thread. Each of the
// 200 presses has to see the complete text, neither empty nor half replaced.
TEST_F(MainServiceTest, WebPageRowOpensWhileTheSettingsRewriteItsText)
{
    MainService& s = Make();
    FunctionSetService settings;
    settings.setWebpageForPresenter("example.com/a");
    // A change of kind brings the page into the row.
    settings.setHardwareDeviceType(3);
    settings.setHardwareDeviceType(1);
    const auto row = settings.advancedModelWithAdvancedType(10, 1);
    // The service is handed this shared row itself, not a copy, so the rewriting below reaches the
    // object it reads.
    ASSERT_TRUE(row);
    ASSERT_EQ(row->subStr(), "example.com/a");
    // The report thread opens the page while device-kind changes on the main thread rewrite the row.
    std::atomic<bool> done{false};
    std::thread reports([&] {
        for (int i = 0; i < 200; ++i) s.functionDownLongPressOnceTime(true, true, row, nullptr);
        done = true;
    });
    // Goes on for at least 200 rounds and until the other thread has finished, so each press has
    // rewriting going on beside it. The kinds 3 and 1 take turns, which makes each call a real
    // change.
    for (uint64_t i = 0; i < 200 || !done.load(); ++i) settings.setHardwareDeviceType(i % 2 ? 1 : 3);
    reports.join();
    const auto opened = mk::Workspace::shared().openedURLs();
    ASSERT_EQ(opened.size(), 200u);
    for (const std::string& url : opened) EXPECT_EQ(url, "http://example.com/a");
}

// The step is in whole percent. 0.5 and 4 give 54, and 0.57 is read as 56, so 4 more give 60 and
// not 61. The ends are held: 0.99 plus 4 stops at 100, and 0.01 minus 4 at 0.
TEST_F(MainServiceTest, VolumeStepsFromTheWholePercentAndTellsObservers)
{
    MainService& s = Make();
    auto delegate = std::make_shared<RecordingDelegate>();
    s.addDelegate(delegate);
    struct Case {
        float volume;
        float step;
        float expectVolume;
        int32_t expectPercent;
    };
    // 0.57 reads back as 56.99... and floors to 56; the percent told is that of the volume set, 0.29
    // and 0.57 (28.99... and 56.99... in binary) included.
    for (const Case& c : std::vector<Case>{{0.5f, 4, 0.54f, 54},
                                           {0.57f, 4, 0.60f, 60},
                                           {0.99f, 4, 1.0f, 100},
                                           {0.01f, -4, 0.0f, 0},
                                           {0.25f, 4, 0.29f, 29},
                                           {0.6f, -3, 0.57f, 57}}) {
        SCOPED_TRACE(c.volume);
        mk::AudioOutput::setVolume(c.volume);
        s.systemVolumeIncrease(c.step);
        // The volume is single precision, so it is compared with a float tolerance, while the
        // percent told to observers must match exactly.
        EXPECT_FLOAT_EQ(mk::AudioOutput::volume(), c.expectVolume);
        EXPECT_EQ(delegate->volumes.back(), c.expectPercent);
    }
}

TEST_F(MainServiceTest, VolumeTicksFollowThePointerUntilRelease)
{
    MainService& s = Make();
    auto delegate = std::make_shared<RecordingDelegate>();
    s.addDelegate(delegate);
    mk::Cursor::setLocation(Point{500, 900});  // top third, still
    s.functionDownLongPressOnceTime(true, true, Advanced(5), nullptr);
    EXPECT_TRUE(s.isTimerResume());
    // The first tick is queued by the press and raises 50 to 52. The clock then brings the second.
    mk::MainLoop::runUntilIdle();
    clock_.advance(100);
    // +2 each tick, from the whole percent of the single-precision volume: 0.52 reads as 51.99...
    EXPECT_EQ(delegate->volumes, (std::vector<int32_t>{52, 53}));
    // Up by more than 100 points between ticks: the larger step.
    mk::Cursor::setLocation(Point{500, 1010});
    // The pointer rose 110 points since the last tick, so the step is 4 instead of 2. 0.53 is read
    // as 52, which makes 56.
    clock_.advance(100);
    // Slowly down.
    mk::Cursor::setLocation(Point{500, 960});
    // Down by 50 points, still in the top third: the direction of a movement counts before the
    // place, so the volume drops by 2 to 54.
    clock_.advance(100);
    EXPECT_EQ(delegate->volumes, (std::vector<int32_t>{52, 53, 56, 54}));

    // A held report adds no step of its own. While the key is down, the volume changes with the
    // timer's ticks alone.
    s.functionDownLongPressOnceTime(false, true, Advanced(5), nullptr);
    EXPECT_EQ(delegate->volumes.size(), 4u);
    s.functionDownLongPressOnceTime(true, false, Advanced(5), nullptr);
    EXPECT_FALSE(s.isTimerResume());
    // Five tick lengths without a change show that the release really stopped the timer.
    clock_.advance(500);
    EXPECT_EQ(delegate->volumes.size(), 4u);
}

TEST_F(MainServiceTest, ScrollTicksByPointerPlace)
{
    MainService& s = Make();
    struct Case {
        const char* name;
        double y;
        int32_t dy;
    };
    // The order matters, because each tick compares the pointer with the one before. From 900 to
    // 540 is a fast move down and gives -60. At rest the place decides: the top third scrolls by
    // 30, the middle by 0 and the bottom by -30. From 300 to 340 is a slow move up and gives 30,
    // even in the bottom third.
    const std::vector<Case> cases = {
        {"fast down into the middle third", 540, -60},
        {"still in the middle third", 540, 0},
        {"fast down into the bottom third", 300, -60},
        {"slowly up", 340, 30},
        {"slowly down", 320, -30},
        {"still in the bottom third", 320, -30},
    };
    // The first tick, at the press, has no earlier sample: still, in the top third.
    mk::Cursor::setLocation(Point{500, 900});
    s.functionDownLongPressOnceTime(true, true, Advanced(6), nullptr);
    mk::MainLoop::runUntilIdle();
    ASSERT_EQ(mk::EventPost::posted().size(), 1u);
    EXPECT_EQ(mk::EventPost::posted()[0].wheel1, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mk::Cursor::setLocation(Point{500, c.y});
        // Cleared in each round, so the one event found belongs to the tick that follows.
        mk::EventPost::clearPosted();
        clock_.advance(100);
        const auto events = mk::EventPost::posted();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, EventType::ScrollWheel);
        EXPECT_EQ(events[0].unit, mk::ScrollUnit::Pixel);
        EXPECT_EQ(events[0].wheelCount, 2u);
        EXPECT_EQ(events[0].wheel1, c.dy);
        EXPECT_EQ(events[0].wheel2, 0);
    }
    s.functionDownLongPressOnceTime(true, false, Advanced(6), nullptr);
}

// Runs the same pointer positions with and without QuickTime Player on screen. The program is
// looked for at the press, and the answer decides whether each tick sends a key or only some of
// them do.
TEST_F(MainServiceTest, VideoSpeedIsThrottledWithoutQuickTimePlayer)
{
    for (bool quickTime : {false, true}) {
        SCOPED_TRACE(quickTime);
        mk::WindowList::setOnScreenWindows(
            quickTime ? std::vector<mk::WindowInfo>{Win("QuickTime Player", Rect(0, 0, 800, 600))}
                      : std::vector<mk::WindowInfo>{});
        MainService& s = Make();
        mk::Cursor::setLocation(Point{500, 1000});  // top fifth: fast forward
        s.functionDownLongPressOnceTime(true, true, Advanced(4), nullptr);
        EXPECT_EQ(s.isQuickTimePlayerStart(), quickTime);
        mk::EventPost::clearPosted();
        mk::MainLoop::runUntilIdle();
        clock_.advance(900);
        // Each press is a key-down and a key-up, hence the half. One tick at the press and nine in
        // 900 milliseconds make 10, all of which reach QuickTime Player, while otherwise just 2
        // get through.
        const size_t presses = PostedKeys().size() / 2;
        EXPECT_EQ(presses, quickTime ? 10u : 2u);
        for (const Key& k : PostedKeys()) {
            EXPECT_EQ(k.code, 124);
            EXPECT_EQ(k.flags, k.down ? static_cast<int64_t>(kCommand) : static_cast<int64_t>(kNone));
        }
        EXPECT_EQ(s.videoStatus(), 1u);
        EXPECT_EQ(s.videoSpeed(), 2u);

        // Lower fifths rewind; the middle one resumes normal play.
        mk::EventPost::clearPosted();
        mk::Cursor::setLocation(Point{500, 100});
        // Half a second is long enough for at least one key even with the slower rate, so the list
        // can't be empty in either round.
        clock_.advance(500);
        ASSERT_FALSE(PostedKeys().empty());
        EXPECT_EQ(PostedKeys().front(), (Key{123, true, static_cast<int64_t>(kCommand)}));
        EXPECT_EQ(s.videoSpeed(), 2u);
        mk::EventPost::clearPosted();
        mk::Cursor::setLocation(Point{500, 540});
        clock_.advance(500);
        ASSERT_FALSE(PostedKeys().empty());
        // In the middle fifth the space key is sent without a modifier, and the status returns to
        // 0.
        EXPECT_EQ(PostedKeys().front(), (Key{49, true, static_cast<int64_t>(kNone)}));
        EXPECT_EQ(s.videoStatus(), 0u);
        s.functionDownLongPressOnceTime(true, false, Advanced(4), nullptr);
        service_.reset();
    }
}

// For a mouse these functions act once per call, in the direction given by the flag, and there is
// no timer. The presenter kinds 1 and 3 are tried first and must change nothing: no volume, no
// callback.
TEST_F(MainServiceTest, MouseAdvancedFunctionsOnlyForMouseKinds)
{
    MainService& s = Make();
    std::vector<uint64_t> handed;
    auto completion = [&](uint64_t t) { handed.push_back(t); };
    for (uint64_t kind : {1u, 3u}) {
        DeviceManager::sharedInstance().setDeviceType(kind);
        s.advanceFunctionForMouseWithAdvancedModel(Advanced(5), true, completion);
        s.advanceFunctionForMouseWithAdvancedModel(Advanced(8), true, completion);
    }
    mk::MainLoop::runUntilIdle();
    EXPECT_FLOAT_EQ(mk::AudioOutput::volume(), 0.5f);
    EXPECT_TRUE(handed.empty());

    DeviceManager::sharedInstance().setDeviceType(4);
    s.advanceFunctionForMouseWithAdvancedModel(Advanced(5), false, completion);
    // False means down here: 50 percent less 4 is 46. The volume changes at once, while the
    // callback and the keys wait for the main loop.
    EXPECT_FLOAT_EQ(mk::AudioOutput::volume(), 0.46f);
    s.advanceFunctionForMouseWithAdvancedModel(Advanced(9), true, completion);
    s.advanceFunctionForMouseWithAdvancedModel(Advanced(4), false, completion);
    mk::MainLoop::runUntilIdle();
    EXPECT_EQ(handed, (std::vector<uint64_t>{9}));
    // Type 4 with the flag false sends the rewind key, 123, the same one the lower fifths produce
    // in the pointer-driven version.
    EXPECT_EQ(PostedKeys(), (std::vector<Key>{{123, true, static_cast<int64_t>(kCommand)},
                                              {123, false, static_cast<int64_t>(kNone)}}));
}

// ---------------------------------------------------------------------------------------------------
// The mirroring program

TEST_F(MainServiceTest, MirroringRequestReachesTheListener)
{
    // Port 0 lets the system choose a free port, so tests that run side by side don't collide. The
    // number is then asked from the listener.
    SimpleIPC listener(0);
    std::vector<std::string> commands;
    listener.startListenWithHandler(
        [&](const std::string& cmd, const mk::Value&) { commands.push_back(cmd); });
    // The message would have no receiver before the listener is up, so the test waits here before
    // it sends.
    ASSERT_TRUE(WaitUntil([&] { return listener.isListening(); }));

    MainService& s = Make();
    // With a messenger already set, the service uses it and doesn't make its own for the usual
    // port.
    s.setSendIPC(std::make_shared<SimpleIPC>(listener.port()));
    s.mvekmiraScreen();
    // Each try also runs the main loop, so that work queued there gets its turn while the test
    // waits.
    ASSERT_TRUE(WaitUntil([&] {
        mk::MainLoop::runUntilIdle();
        return !commands.empty();
    }));
    EXPECT_EQ(commands, (std::vector<std::string>{"kMvekmiraScreenPlayKey"}));
}

TEST_F(MainServiceTest, MirroringMessengerIsMadeForItsPortOnFirstUse)
{
    SimpleIPC listener(0);
    // Atomic, so the count can be read here whichever thread the handler runs on.
    std::atomic<int> received{0};
    listener.startListenWithHandler([&](const std::string&, const mk::Value&) { ++received; });
    ASSERT_TRUE(WaitUntil([&] { return listener.isListening(); }));

    MainService& s = Make();
    EXPECT_EQ(s.mirroringPort(), 9527);
    // The machine's own port is not this test's to write to.
    s.setMirroringPort(listener.port());
    // Setting the port makes nothing yet. The messenger comes with the first request, so a port
    // set before that still takes effect.
    EXPECT_EQ(s.sendIPC(), nullptr);
    s.mvekmiraScreen();
    ASSERT_NE(s.sendIPC(), nullptr);
    EXPECT_EQ(s.sendIPC()->port(), listener.port());
    // Held to compare with the messenger after the second request. The same object must be used
    // again, and both messages have to arrive.
    const auto first = s.sendIPC();
    s.mvekmiraScreen();
    EXPECT_EQ(s.sendIPC(), first);
    EXPECT_TRUE(WaitUntil([&] {
        mk::MainLoop::runUntilIdle();
        return received.load() == 2;
    }));
}

// The candidates are two fixed places, followed by the Desktop and Downloads folders of a home
// folder worked out from where the bundle lies. Each place is listed with two spellings of the
// name, so a known home gives six paths and none gives two.
TEST_F(MainServiceTest, MirroringApplicationCandidates)
{
    // The bundle path belongs to the whole process, so it is saved here and put back at the end.
    const std::string saved = mk::Bundle::main().bundlePath();
    MainService& s = Make();
    struct Case {
        const char* bundle;
        std::vector<std::string> paths;
    };
    const std::vector<std::string> fixed = {"/Applications/Lumavexion.app", "/Applications/lumaVexion.app"};
    auto withHome = [&](const std::string& h) {
        auto p = fixed;
        for (const char* f : {"/Desktop", "/Downloads"}) {
            p.push_back(h + f + "/Lumavexion.app");
            p.push_back(h + f + "/lumaVexion.app");
        }
        return p;
    };
    struct Home {
        // A destructor, so the home folder is put back even if the test leaves early.
        ~Home() { mk::LibraryFolder::setHomeDirectory(""); }
    } home;
    // The user's home folder is taken whole where it holds the bundle, also deeper than two folders.
    mk::LibraryFolder::setHomeDirectory("/tmp/a/b/c/home/");
    // Inside the home folder, that folder is used, without its final slash. Elsewhere the first
    // two parts of the path serve: /Users/bob/Apps/Nelva.app gives /Users/bob. With one part there
    // is no home. The folder homes merely starts with the same letters as home, and a bundle that
    // is the home folder itself isn't inside it, so both of these give /tmp/a.
    for (const Case& c : std::vector<Case>{
             {"/Users/bob/Apps/Nelva.app", withHome("/Users/bob")},
             {"/Applications/Nelva.app", withHome("/Applications/Nelva.app")},
             {"/Nelva.app", fixed},
             {"/tmp/a/b/c/home/Apps/Nelva.app", withHome("/tmp/a/b/c/home")},
             {"/tmp/a/b/c/home/Nelva.app", withHome("/tmp/a/b/c/home")},
             {"/tmp/a/b/c/homes/Nelva.app", withHome("/tmp/a")},
             {"/tmp/a/b/c/home", withHome("/tmp/a")},
         }) {
        mk::Bundle::main().setBundlePath(c.bundle);
        EXPECT_EQ(s.lumavexionAppPath(), c.paths) << c.bundle;
    }
    mk::Bundle::main().setBundlePath(saved);
}
