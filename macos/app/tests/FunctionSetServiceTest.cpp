/*
 * Exercises a settings service against a real defaults store in a temporary folder, then against a
 * simulated device receiver. The first fixture builds the service on demand, so a test can plant
 * stored values before construction reads them, and can drop the service to imitate a restart.
 * Checks compare two things that may differ: the live value a getter returns and the raw value in
 * the store. The second fixture compares the reports that setters and requests send. The device
 * kind and configuration level live in a shared DeviceManager, so the first fixture puts them back
 * after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/FunctionSetService.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/tests/DeviceCommandTest.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/Screen.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/UserDefaults.h"
#include "testing/TempFolder.h"

namespace {

// Counts each callback and, when given a service, samples its shake time from inside the reset
// callback. That sample shows what an observer sees at the moment it is told, which a check made
// after settingsReset() returns could not.
class RecordingFunctionServiceDelegate : public FunctionServiceDelegate {
public:
    // With no service the delegate only counts, and shakeTimeAtReset stays 0.
    explicit RecordingFunctionServiceDelegate(FunctionSetService* service = nullptr) : service_(service) {}
    void functionSizeChanged() override { ++sizes; }
    void functionCircleStatusChanged() override { ++circles; }
    void functionSettingReset() override
    {
        ++resets;
        if (service_) shakeTimeAtReset = service_->shakeTime();
    }
    int sizes = 0;
    int circles = 0;
    int resets = 0;
    double shakeTimeAtReset = 0;

private:
    // Not owned. It is read only while the reset callback runs, so the service has to be alive at
    // that moment.
    FunctionSetService* service_;
};

// A fresh user in a temporary Library folder, one 1440 x 900 screen and a hand-driven clock.
class FunctionSetServiceTest : public ::testing::Test {
protected:
    // The folder path is set before the standard defaults are reset, so what a test stores goes to
    // its own temporary folder. No service is built here: a test may first store values for the
    // constructor to read.
    void SetUp() override
    {
        mk::LibraryFolder::setPath(folder_.string());
        mk::UserDefaults::resetStandard();
        mk::Screen::setFrames({mk::Rect(0, 0, 1440, 900)});
        DeviceManager::sharedInstance().setDeviceType(1);
        DeviceManager::sharedInstance().setIsConfigurationHigh(true);
    }
    // The service goes first, while the screen, device state and defaults it was built on are
    // still in place. The shared state is put back afterwards, because it outlives the fixture and
    // the next test would otherwise inherit it.
    void TearDown() override
    {
        service_.reset();
        // Work still queued on the main loop runs here, before the shared state changes under it.
        mk::MainLoop::runUntilIdle();
        DeviceManager::sharedInstance().setDeviceType(0);
        DeviceManager::sharedInstance().setIsConfigurationHigh(true);
        mk::Screen::setFrames({});
        mk::UserDefaults::resetStandard();
        mk::LibraryFolder::setPath("");
    }
    // Builds the service on the first call and returns the same one until Restart(). Values meant
    // to be found at start must therefore be stored before the first call.
    FunctionSetService& Service()
    {
        if (!service_) service_ = std::make_unique<FunctionSetService>();
        return *service_;
    }
    // What the next start finds.
    void Restart()
    {
        // References obtained from Service() earlier dangle from here on. The service is destroyed
        // before the defaults are reset, and the next Service() call constructs one that reads the
        // store again.
        service_.reset();
        mk::UserDefaults::resetStandard();
    }
    // Reads the store directly rather than through the service, so a test can tell a written value
    // from one that is only live.
    static mk::Value Stored(const char* key) { return UserDefaultsUtils::objectForKey(key); }
    // Reduces a list to its row types in list order, so one comparison covers both the members and
    // their sequence.
    static std::vector<uint64_t> Types(const FunctionSetService::AdvancedList& list)
    {
        std::vector<uint64_t> types;
        for (const auto& row : list) types.push_back(row->advancedType());
        return types;
    }

    // Declared first and so destroyed last: the folder still exists while the clock and the
    // service are destroyed.
    TempFolder folder_;
    mk::ManualClock clock_;
    std::unique_ptr<FunctionSetService> service_;
};

}  // namespace

// The constructor writes defaults for one group of keys and leaves another group absent. Getters
// of the second group still answer with a default, so an absent key is a normal state and not an
// error.
TEST_F(FunctionSetServiceTest, FirstStartWritesTheFunctionDefaultsOnly)
{
    FunctionSetService& s = Service();
    const std::vector<std::pair<const char*, mk::Value>> written = {
        {kSearchlightRadioPercent, 1.0},
        {kSearchlightHeightPercent, 0.65},
        {kSearchlightAlpha, 0.75},
        {kSearchlightCenterState, false},
        {kSearchlightHoldState, false},
        {kLaserColor, 0},
        {kLaserHoldState, false},
        {kMagnifyRadioPercent, 1.0},
        {kMagnifyHeightPercent, 0.65},
        {kMagnifyScaleType, 1},
        {kMagnifyAlpha, 0.75},
        {kMagnifyCenterState, false},
        {kMagnifyHoldState, false},
        {kPostilLineWidth, 6.0},
        {kPostilLineColorType, 3},
        {kAdvancedWebpageForPresenterKey, ""},
        {kAdvancedWebpageForMouseKey, ""},
        {kAdvancedTypeSelectedForPresenter, 0},
        {kAdvancedTypeSelectedForMouse, 1},
    };
    for (const auto& [key, value] : written) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Stored(key), value);
    }
    // These keys stay null even though the getters below report 80, 70, 1000 and so on. Storing
    // them at start would make a value nobody chose look like a choice.
    for (const char* key :
         {kSettingMouseSpeed, kSettingShockproofnessType, kTimerType, kTimerShakeTime, kAboutUpdateAutoStatus,
          kAdvancedCustomFunctionForPresenterKey, kAdvancedCustomFunctionForMouseKey, kPostilMouseSpeed}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(Stored(key).isNull());
    }
    // Scale type 1, written above, stands for a factor of 2.0.
    EXPECT_EQ(s.m_scale(), 2.0);
    EXPECT_EQ(s.mouseSpeed(), 80);
    EXPECT_EQ(s.shockproofnessType(), 70u);
    EXPECT_EQ(s.shakeTime(), 1000.0);
    EXPECT_TRUE(s.updateAutoStatus());
    EXPECT_EQ(s.p_mouseSpeed(), 50);
    EXPECT_EQ(s.searchlightWidth(), 500.0);
    // The height is derived from the width and the height percentage: 500 * 0.65 = 325.
    EXPECT_EQ(s.searchlightHeight(), 325.0);
    EXPECT_EQ(s.laserSize(), 30.0);
    EXPECT_EQ(s.laserColorString(), "Red");
    EXPECT_EQ(s.postilColorString(), "Multicolour");
    EXPECT_EQ(s.hardwareDeviceType(), 1u);
}

// Everything is stored before the first Service() call, since the constructor is what reads it.
// The inputs include a number kept as text and a text where an array of keys is expected.
TEST_F(FunctionSetServiceTest, StoredValuesComeBackAsTheyAreRead)
{
    UserDefaultsUtils::setObject(0.6, kSearchlightHeightPercent);
    UserDefaultsUtils::setObject(true, kLaserHoldState);
    // A number stored as text is accepted: "2" is read as scale type 2, which gives the factor 3.0
    // below.
    UserDefaultsUtils::setObject("2", kMagnifyScaleType);
    UserDefaultsUtils::setObject(60, kSettingMouseSpeed);
    UserDefaultsUtils::setObject(50, kSettingShockproofnessType);
    UserDefaultsUtils::setObject(false, kAboutUpdateAutoStatus);
    UserDefaultsUtils::setObject(30, kPostilMouseSpeed);
    // A value of the wrong type gives an empty combination rather than a failure.
    UserDefaultsUtils::setObject("not keys", kAdvancedCustomFunctionForPresenterKey);
    UserDefaultsUtils::setObject(mk::Value::Array{55, 0}, kAdvancedCustomFunctionForMouseKey);
    UserDefaultsUtils::setObject("https://example.org", kAdvancedWebpageForMouseKey);
    UserDefaultsUtils::setObject(10, kAdvancedTypeSelectedForMouse);

    FunctionSetService& s = Service();
    // Doubles travel through single precision.
    EXPECT_EQ(s.s_heightPercent(), static_cast<double>(0.6f));
    EXPECT_TRUE(s.l_holdState());
    EXPECT_EQ(s.m_scale(), 3.0);
    EXPECT_EQ(s.mouseSpeed(), 60);
    EXPECT_EQ(s.shockproofnessType(), 50u);
    EXPECT_FALSE(s.updateAutoStatus());
    EXPECT_EQ(s.p_mouseSpeed(), 30);
    EXPECT_TRUE(s.customFunctionKeysForPresenter().empty());
    EXPECT_EQ(s.customFunctionKeysForMouse(), (std::vector<uint16_t>{55, 0}));
    EXPECT_EQ(s.webpageForMouse(), "https://example.org");
    ASSERT_NE(s.selectedAdvancedModelForMouse(), nullptr);
    EXPECT_EQ(s.selectedAdvancedModelForMouse()->advancedType(), 10u);
    // Row 10 carries the web page as its second line and row 11 the key combination; both must be
    // filled from the store at start, before any setter runs.
    EXPECT_EQ(s.selectedAdvancedModelForMouse()->subStr(), "https://example.org");
    EXPECT_EQ(s.advancedModelWithAdvancedType(11, 2)->subStr(), "Command+a");
    // The stored value is read, not written back.
    EXPECT_EQ(Stored(kSettingMouseSpeed), mk::Value(60));
}

// Each setter changes the live value and the store, but the two need not be equal: some setters
// keep the given value in the store and a narrowed one in memory.
TEST_F(FunctionSetServiceTest, SettersWriteThroughWithTheirExtraEffects)
{
    FunctionSetService& s = Service();
    RecordingFunctionServiceDelegate d;
    s.addDelegate(&d);
    s.addDelegate(&d);

    s.setM_scaleType(0);
    EXPECT_EQ(s.m_scale(), 1.5);
    // 7 matches no scale. The type is stored as given, while the live factor stays at the 1.5 set
    // by the call before.
    s.setM_scaleType(7);
    EXPECT_EQ(s.m_scale(), 1.5);
    EXPECT_EQ(Stored(kMagnifyScaleType), mk::Value(7));

    // The live width is cut to whole points, 6.7 to 6.0, while the store keeps the 6.7 that was
    // passed.
    s.setP_lineWidth(6.7);
    EXPECT_EQ(s.p_lineWidth(), 6.0);
    EXPECT_EQ(Stored(kPostilLineWidth), mk::Value(6.7));

    s.setL_colorType(2);
    EXPECT_EQ(s.laserColorString(), "Blue");
    s.setS_isCenterShow(true);
    s.setM_isCenterShow(true);
    // Two centre setters with the observer registered twice give 2; keeping the duplicate
    // registration would give 4.
    EXPECT_EQ(d.circles, 2);  // one observer, added once
    EXPECT_EQ(Stored(kSearchlightCenterState), mk::Value(true));

    s.setShakeTime(1500.0);
    s.setTimerType(2);
    s.setShockproofnessType(30);
    s.setUpdateAutoStatus(false);
    // The observer is taken off before the service is destroyed and replaced; the new service
    // starts without it.
    s.removeDelegate(&d);
    Restart();
    FunctionSetService& again = Service();
    EXPECT_EQ(again.shakeTime(), 1500.0);
    EXPECT_EQ(again.timerType(), 2u);
    EXPECT_EQ(again.shockproofnessType(), 30u);
    EXPECT_FALSE(again.updateAutoStatus());
    EXPECT_EQ(again.m_scaleType(), 7u);
    // The stored type 7 still matches no scale, so a new service has its starting factor of 2.0,
    // not the 1.5 that was live before the restart.
    EXPECT_EQ(again.m_scale(), 2.0);
    EXPECT_TRUE(again.m_isCenterShow());
}

// The step methods hold their results within bounds and notify observers; the plain size setters
// used to position the values do neither the stepping nor the notifying. The running count in
// d.sizes depends on that difference.
TEST_F(FunctionSetServiceTest, SizesStayWithinTheirBounds)
{
    FunctionSetService& s = Service();
    RecordingFunctionServiceDelegate d;
    s.addDelegate(&d);

    // From 500 this step reaches 400 exactly. The second one would give 300 and is held at 400, so
    // 400 is the lower bound.
    s.searchlightDeltaSize(false, 100.0);
    const auto shrunk = s.searchlightDeltaSize(false, 100.0);
    EXPECT_EQ(shrunk.first, 400.0);
    EXPECT_EQ(shrunk.second, 400.0 * 0.65);
    // One plain step up from 400 lands on 500, so the built-in step is 100.
    EXPECT_EQ(s.searchlightSizeIncrease(true).first, 500.0);
    // Ten steps are more than enough to pass the bound, so the end value shows the limit and not
    // the step.
    for (int i = 0; i < 10; ++i) s.magnifySizeIncrease(true);
    EXPECT_EQ(s.magnifyWidth(), 900.0);  // the main screen's height
    EXPECT_EQ(s.magnifyHeight(), 900.0 * 0.65);

    // Each laser check starts 5 from a bound, 150 above and 30 below, so the step is cut short at
    // it.
    s.setLaserSize(145.0);
    EXPECT_EQ(s.laserSizeIncrease(true), 150.0);
    s.setLaserSize(35.0);
    EXPECT_EQ(s.laserSizeIncrease(false), 30.0);

    // 9.0 + 1.5 would be 10.5 and is held at 10. The store still has the 9.0 from the setter,
    // because stepping changes only the live width.
    s.setP_lineWidth(9.0);
    EXPECT_EQ(s.postilDeltaSize(true, 1.5), 10.0);
    EXPECT_EQ(Stored(kPostilLineWidth), mk::Value(9.0));
    s.setP_lineWidth(4.0);
    EXPECT_EQ(s.postilLineWidthIncrease(false), 4.0);
    // One notification for each step call, including those held at a bound: 3 for the spotlight,
    // 10 for the magnifier, 2 for the laser and 2 for the pen. The setters in between add none.
    EXPECT_EQ(d.sizes, 17);

    // The wheel: spotlight and magnifier by 10, laser by 2, pen by 1; the mouse action changes nothing.
    s.setSearchlightWidth(500.0);
    s.setMagnifyWidth(500.0);
    s.setLaserSize(50.0);
    s.setP_lineWidth(6.0);
    for (uint64_t type : {0, 1, 2, 3, 4, 5}) s.mouseWheelScroolWithActionType(type, true);
    EXPECT_EQ(s.searchlightWidth(), 510.0);
    EXPECT_EQ(s.laserSize(), 52.0);
    EXPECT_EQ(s.magnifyWidth(), 510.0);
    EXPECT_EQ(s.p_lineWidth(), 7.0);
    // Six action types were turned but only four have a size, so the count goes from 17 to 21.
    EXPECT_EQ(d.sizes, 21);

    // Without a screen the spotlight cannot grow.
    mk::Screen::setFrames({});
    // The upper bound is worked out from the screens at the time of the call, so an empty screen
    // list takes effect at once and the result is 0 instead of 510 or more.
    EXPECT_EQ(s.searchlightSizeIncrease(true).first, 0.0);
    s.removeDelegate(&d);
}

// Stepping goes round in a ring in both directions and leaves the store alone, so a restart would
// bring back the stored colour.
TEST_F(FunctionSetServiceTest, ColourStepsChangeOnlyTheLiveColour)
{
    FunctionSetService& s = Service();
    // The laser has types 0 to 2. From 0 a step down wraps to 2, and a step up from 2 wraps to 0.
    EXPECT_EQ(s.laserColorDecrease(), 2u);
    EXPECT_EQ(s.laserColorString(), "Blue");
    EXPECT_EQ(s.laserColorIncrease(), 0u);
    EXPECT_EQ(s.laserColorIncrease(), 1u);
    EXPECT_EQ(Stored(kLaserColor), mk::Value(0));

    // The pen has one type more, 3 for multicolour, and starts there: up wraps to 0, down wraps
    // back to 3 and then gives 2.
    EXPECT_EQ(s.postilColorIncrease(), 0u);
    EXPECT_EQ(s.postilColorString(), "Red");
    EXPECT_EQ(s.postilColorDecrease(), 3u);
    EXPECT_EQ(s.postilColorDecrease(), 2u);
    EXPECT_EQ(Stored(kPostilLineColorType), mk::Value(3));
}

// Presenter and mouse have separate lists, selections and web pages. Some calls name the kind,
// some follow the connected device and some follow the panel's own kind; the test keeps the three
// apart.
TEST_F(FunctionSetServiceTest, AdvancedListsFollowTheDeviceKind)
{
    FunctionSetService& s = Service();
    EXPECT_EQ(Types(s.advancedDataSourceForPresenter()),
              (std::vector<uint64_t>{0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(Types(s.advancedDataSourceForMouse()),
              (std::vector<uint64_t>{0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13}));
    // Type 1 is in the mouse's list only, so asking for it with a presenter kind gives null.
    // Callers have to check before using the row.
    EXPECT_EQ(s.advancedModelWithAdvancedType(1, 1), nullptr);

    // Kind 3 shares the presenter's page and kind 4 the mouse's, as the two stored keys show.
    s.setWebPage("https://p.example", 3);
    s.setWebPage("https://m.example", 4);
    EXPECT_EQ(Stored(kAdvancedWebpageForPresenterKey), mk::Value("https://p.example"));
    EXPECT_EQ(Stored(kAdvancedWebpageForMouseKey), mk::Value("https://m.example"));
    // The two selections differ on purpose, so the loop below can tell from the number which list
    // was used.
    s.setSelectedAdvancedTypeForPresenter(10);
    s.setSelectedAdvancedTypeForMouse(2);

    // The connected kind picks the list: 1 and 3 presenters, everything else the mouse's.
    struct Case {
        uint64_t kind;
        uint64_t selected;
        const char* page;
    };
    for (const Case& c :
         {Case{1, 10, "https://p.example"}, Case{3, 10, "https://p.example"}, Case{2, 2, "https://m.example"},
          Case{4, 2, "https://m.example"}, Case{0, 2, "https://m.example"}}) {
        SCOPED_TRACE(c.kind);
        DeviceManager::sharedInstance().setDeviceType(c.kind);
        EXPECT_EQ(s.selectedAdvancedType(), c.selected);
        ASSERT_NE(s.selectedAdvancedModel(), nullptr);
        EXPECT_EQ(s.selectedAdvancedModel()->advancedType(), c.selected);
        EXPECT_EQ(s.webpage(), c.page);
        // Compares pointers: the lookup without a kind must return the very row held in the
        // connected kind's list, not an equal copy. Type 0 is in both lists, so only its identity
        // tells them apart.
        EXPECT_EQ(s.advancedModelWithAdvancedType(0), c.kind == 1 || c.kind == 3
                                                          ? s.advancedDataSourceForPresenter()[0]
                                                          : s.advancedDataSourceForMouse()[0]);
    }

    // Rows 10 and 11 are refreshed in place when the panel's kind changes.
    s.setHardwareDeviceType(2);
    EXPECT_EQ(s.advancedModelWithAdvancedType(10, 2)->subStr(), "https://m.example");
    // Goes to the mouse's selection because the panel's kind is 2.
    s.setSelectedAdvancedType(7);
    EXPECT_EQ(s.selectedAdvancedTypeForMouse(), 7u);
    s.setHardwareDeviceType(3);
    EXPECT_EQ(s.advancedModelWithAdvancedType(10, 3)->subStr(), "https://p.example");
    // The connected kind is still 0 from the last case, which would pick the mouse. The
    // presenter's selection changes instead, so this setter follows the panel's kind and not the
    // connected device.
    s.setSelectedAdvancedType(12);
    EXPECT_EQ(s.selectedAdvancedTypeForPresenter(), 12u);
    EXPECT_EQ(Stored(kAdvancedTypeSelectedForPresenter), mk::Value(12));
}

TEST_F(FunctionSetServiceTest, MenuFollowsTheConfigurationLevel)
{
    FunctionSetService& s = Service();
    // Asks the service for the list anew each time, so a change of level between two calls is
    // seen.
    auto enabled = [&] {
        std::vector<bool> flags;
        for (const auto& entry : s.dataSource()) flags.push_back(entry->isFunctionEnable());
        return flags;
    };
    ASSERT_EQ(s.dataSource().size(), 6u);
    EXPECT_EQ(s.dataSource()[4]->menuTitle(), "Advanced Functions");
    EXPECT_EQ(enabled(), std::vector<bool>(6, true));
    // Raised beforehand so that finding it false at the end proves it was cleared. Nothing here
    // tells the service about the new level; the next reading of the list already reflects it.
    s.setIsTableViewRefresh(true);
    DeviceManager::sharedInstance().setIsConfigurationHigh(false);
    // Entries 3 and 4 are switched off but stay in the list, so row numbers keep their meaning at
    // either level.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false, false, true}));
    EXPECT_FALSE(s.isTableViewRefresh());
}

// Follows one capture session step by step, each step relying on the modifiers and combination
// left by the one before. Modifiers arrive through addFlagsWithEvent and wait in flagsKeys(); a
// normal key joins them into a combination, which is stored for the panel's kind. A timer empties
// the waiting modifiers, so the positions of the clock advances matter.
TEST_F(FunctionSetServiceTest, CustomKeyCapture)
{
    FunctionSetService& s = Service();
    mk::MainLoop::runUntilIdle();

    // Not armed: nothing is recorded.
    s.addFlagsWithEvent(55);
    s.addKeyboardEventWithEvent(0);
    EXPECT_TRUE(s.flagsKeys().empty());
    EXPECT_TRUE(Stored(kAdvancedCustomFunctionForPresenterKey).isNull());

    // Arms the capture; until then both event methods ignore what they are given.
    s.setCustomFunctionEnable(true);
    s.flagsRemoveAll();
    // Delete with nothing captured changes nothing.
    s.addKeyboardEventWithEvent(51);
    EXPECT_TRUE(Stored(kAdvancedCustomFunctionForPresenterKey).isNull());

    // Command pressed and A within half a second.
    clock_.advance(100);
    s.addFlagsWithEvent(55);
    s.addKeyboardEventWithEvent(0);
    // Modifiers come first and the normal key last, the order in which the text and the key
    // getters read them.
    EXPECT_EQ(s.customFunctionKeysForPresenter(), (std::vector<uint16_t>{55, 0}));
    EXPECT_EQ(Stored(kAdvancedCustomFunctionForPresenterKey), mk::Value(mk::Value::Array{55, 0}));
    EXPECT_EQ(s.customFunctionKeyWithHardwareDeviceType(1), "Command+a");
    EXPECT_EQ(s.advancedModelWithAdvancedType(11, 1)->subStr(), "Command+a");
    EXPECT_EQ(s.normalKeyCodeFromCustomFunctionKeys(), 0u);
    // 0x100000 for Command together with 0x100, which is also present in the larger combination
    // further down.
    EXPECT_EQ(s.eventFlagsFromCustomFunctionKeys(), 0x100100u);

    // The same combination again is not stored again.
    UserDefaultsUtils::setObject(nullptr, kAdvancedCustomFunctionForPresenterKey);
    s.addKeyboardEventWithEvent(0);
    EXPECT_TRUE(Stored(kAdvancedCustomFunctionForPresenterKey).isNull());

    // The clearing timer drops the modifier; A alone is then the combination.
    clock_.advance(500);
    EXPECT_TRUE(s.flagsKeys().empty());
    // {0} differs from the {55, 0} held so far, so this one counts as new and is taken.
    s.addKeyboardEventWithEvent(0);
    EXPECT_EQ(s.customFunctionKeysForPresenter(), (std::vector<uint16_t>{0}));

    // Delete after a capture stores the empty combination.
    s.addKeyboardEventWithEvent(51);
    // An empty array is not the same as an absent key: null means never captured, an empty array
    // means cleared by the user.
    EXPECT_EQ(Stored(kAdvancedCustomFunctionForPresenterKey), mk::Value(mk::Value::Array{}));
    EXPECT_EQ(s.customFunctionKeyWithHardwareDeviceType(1), "");

    // A modifier seen 11 times counts as held through the clearing, then counts down again.
    for (int i = 0; i < 12; ++i) s.addFlagsWithEvent(56);
    ASSERT_EQ(s.flagsKeys().size(), 1u);
    // The count has turned round: after twelve events it stands at 10 with decrease set, where a
    // count that only rose would have gone on climbing.
    EXPECT_EQ(s.flagsKeys()[0].count, 10);
    EXPECT_TRUE(s.flagsKeys()[0].decrease);
    // One more event while the count is falling, and the timer drops the modifier instead of
    // keeping it as held.
    s.addFlagsWithEvent(56);
    clock_.advance(500);
    EXPECT_TRUE(s.flagsKeys().empty());

    // The mouse's combination, with both Command keys, Shift, Option, Control, Esc and Enter.
    s.setHardwareDeviceType(2);
    for (uint16_t k : {54, 55, 60, 61, 62}) s.addFlagsWithEvent(k);
    s.addKeyboardEventWithEvent(53);
    // Names are joined in the order of the presses, and both Command keys appear. Kind 4 reads the
    // same combination as kind 2.
    EXPECT_EQ(s.customFunctionKeyWithHardwareDeviceType(4), "Command+Command+Shift+Option+Control+Esc");
    // The two getters below take no kind and follow the connected device, so a mouse has to be
    // connected before they can see this combination.
    DeviceManager::sharedInstance().setDeviceType(2);
    EXPECT_EQ(s.normalKeyCodeFromCustomFunctionKeys(), 53u);
    // Each modifier sets its bit once: the two Command keys show twice in the text but add a
    // single 0x100000 here.
    EXPECT_EQ(s.eventFlagsFromCustomFunctionKeys(), 0x100u | 0x100000u | 0x20000u | 0x80000u | 0x40000u);
    // Empties the waiting modifiers at once, without waiting for the timer, so Enter is captured
    // alone.
    s.flagsRemoveAll();
    s.addKeyboardEventWithEvent(36);
    EXPECT_EQ(s.customFunctionKeyWithHardwareDeviceType(2), "Enter");
}

TEST_F(FunctionSetServiceTest, KeyClassification)
{
    for (uint16_t k = 0; k < 128; ++k) {
        SCOPED_TRACE(k);
        // 57 is left out of the run from 58 to 62 and the codes around 54 to 56, so it counts as a
        // normal key. Over the tested range a code is either a first key or a normal one, never
        // both or neither.
        const bool first = k == 48 || k == 54 || k == 55 || k == 56 || (k >= 58 && k <= 62);
        EXPECT_EQ(FunctionSetService::isFirstCombinationKeyForKeyCode(k), first);
        EXPECT_EQ(FunctionSetService::isNormalKeyCode(k), !first);
    }
    // This is a separate classification and not the opposite of the one above: 48 is accepted by
    // both.
    for (uint16_t k : {36, 48, 49, 51, 53, 64, 72, 79, 90, 96, 101, 103, 111, 113, 126}) {
        EXPECT_TRUE(FunctionSetService::isFlagKeyForKeyCode(k)) << k;
    }
    // Several of these lie directly beside accepted codes, such as 35 beside 36 and 112 between
    // 111 and 113, so the accepted set cannot be replaced by one range.
    for (uint16_t k : {0, 35, 50, 52, 65, 102, 104, 108, 110, 112, 127}) {
        EXPECT_FALSE(FunctionSetService::isFlagKeyForKeyCode(k)) << k;
    }
}

// Settings are first moved off their defaults, so one that the reset forgot would show its old
// value. Observers are called in the middle of the reset, before the shake time is restored.
TEST_F(FunctionSetServiceTest, ResetRestoresEverySettingAndTellsObserversBeforeTheShakeTime)
{
    FunctionSetService& s = Service();
    RecordingFunctionServiceDelegate d(&s);
    s.addDelegate(&d);
    s.setS_alpha(0.3);
    s.setSearchlightWidth(800.0);
    s.setLaserSize(90.0);
    s.setM_scaleType(2);
    s.setP_colorType(1);
    s.setWebPage("https://p.example", 1);
    s.setCustomFunctionEnable(true);
    // Captures {0} while armed, which gives row 11 a text for the reset to clear.
    s.addKeyboardEventWithEvent(0);
    s.setSelectedAdvancedTypeForMouse(9);
    s.setUpdateAutoStatus(false);
    s.setShockproofnessType(30);
    s.setShakeTime(300.0);
    s.setTimerType(1);

    s.settingsReset();
    EXPECT_EQ(d.resets, 1);
    // The observer still saw 300 while the call had 1000 in place by its end. An observer that
    // needs the default shake time cannot read it inside the callback.
    EXPECT_EQ(d.shakeTimeAtReset, 300.0);
    EXPECT_EQ(s.shakeTime(), 1000.0);
    EXPECT_EQ(s.s_alpha(), 0.75);
    EXPECT_EQ(s.searchlightWidth(), 500.0);
    EXPECT_EQ(s.laserSize(), 30.0);
    EXPECT_EQ(s.m_scale(), 2.0);
    EXPECT_EQ(s.p_colorType(), 3u);
    EXPECT_EQ(s.webpageForPresenter(), "");
    EXPECT_EQ(s.advancedModelWithAdvancedType(10, 1)->subStr(), "");
    EXPECT_EQ(s.advancedModelWithAdvancedType(11, 1)->subStr(), "");
    // Both combinations are stored as empty arrays, even the mouse's, which was never captured in
    // this test.
    EXPECT_EQ(Stored(kAdvancedCustomFunctionForPresenterKey), mk::Value(mk::Value::Array{}));
    EXPECT_EQ(Stored(kAdvancedCustomFunctionForMouseKey), mk::Value(mk::Value::Array{}));
    EXPECT_EQ(s.selectedAdvancedModelForMouse()->advancedType(), 1u);
    EXPECT_TRUE(s.updateAutoStatus());
    // A first start leaves these keys absent; a reset writes them. The stored state after a reset
    // is therefore not the same as that of a fresh user.
    EXPECT_EQ(Stored(kSettingMouseSpeed), mk::Value(80));
    EXPECT_EQ(Stored(kSettingShockproofnessType), mk::Value(70));
    EXPECT_EQ(Stored(kTimerShakeTime), mk::Value(1000.0));
    // The timer type is not part of the reset.
    EXPECT_EQ(s.timerType(), 1u);
    s.removeDelegate(&d);
}

// --- Device commands, through the library to a simulated receiver ---

namespace {

// Runs the service over the receiver set up by DeviceCommandTest. The service is created after
// that set-up and destroyed before its teardown, so it never exists without the receiver.
class FunctionSetCommandTest : public DeviceCommandTest {
protected:
    void SetUp() override
    {
        DeviceCommandTest::SetUp();
        service_ = std::make_unique<FunctionSetService>();
    }
    void TearDown() override
    {
        service_.reset();
        DeviceCommandTest::TearDown();
    }

    std::unique_ptr<FunctionSetService> service_;
};

}  // namespace

// A speed is kept as chosen and converted only for sending, by a rule that depends on the
// connected kind.
TEST_F(FunctionSetCommandTest, PointerSpeedIsConvertedForTheConnectedKind)
{
    struct Case {
        uint64_t kind;
        int64_t speed;
        uint8_t dpi;
        uint8_t rate;
    };
    // The log may already hold this line from earlier work, so the test compares counts before and
    // after instead of expecting exactly one.
    const size_t logged = mk::SystemLog::count("change speed - deviceType:2 setMouseSpeed:254");
    // The last three: speeds whose converted value would not fit the byte are kept within range.
    for (const Case& c :
         {Case{1, 80, 30, 100}, Case{3, 80, 30, 100}, Case{2, 80, 240, 20}, Case{4, 10, 100, 20},
          Case{0, 80, 240, 20}, Case{2, 200, 254, 20}, Case{1, 200, 23, 100}, Case{2, -100, 0, 20}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.speed);
        DeviceManager::sharedInstance().setDeviceType(c.kind);
        EXPECT_EQ(Sent([&] { service_->setMouseSpeed(c.speed); }),
                  (Reports{{0x0A, 0xB2, 0x04, 0xD3, c.dpi, c.rate, 0x00, 0x00}}));
        // The store holds the speed after limiting, never the converted byte, so reading it back
        // cannot convert it twice.
        EXPECT_EQ(UserDefaultsUtils::objectForKey(kSettingMouseSpeed).integerValue(), service_->mouseSpeed());
    }
    EXPECT_EQ(service_->mouseSpeed(), FunctionSetService::kMouseSpeedMin);
    // Only the case of kind 2 with speed 200 converts to 254, hence exactly one more line.
    EXPECT_EQ(mk::SystemLog::count("change speed - deviceType:2 setMouseSpeed:254"), logged + 1);
}

// Until the version answer has arrived, a strength is sent as a small code, 2 for 50; afterwards
// the strength itself is sent in the same byte.
TEST_F(FunctionSetCommandTest, VibrationStrengthBeforeAndAfterTheVersionAnswer)
{
    service_->setShockproofnessType(50);
    EXPECT_EQ(Sent([&] { service_->shockRequestSend(); }),
              (Reports{{0x0A, 0xB2, 0x04, 0xD2, 100, 0, 2, 0x00}}));
    service_->setIsVersionInfoRequestSuccess(true);
    EXPECT_EQ(Sent([&] { service_->shockRequestSend(); }),
              (Reports{{0x0A, 0xB2, 0x04, 0xD2, 100, 0, 50, 0x00}}));

    // Another stored strength sends nothing before the answer.
    service_->setIsVersionInfoRequestSuccess(false);
    // 40 has no small code, so without the version answer there is nothing to send; the request is
    // dropped and not rounded to a neighbour.
    service_->setShockproofnessType(40);
    EXPECT_TRUE(Sent([&] { service_->shockRequestSend(); }).empty());

    // The reset sends the default pointer speed.
    EXPECT_EQ(Sent([&] { service_->settingsReset(); }),
              (Reports{{0x0A, 0xB2, 0x04, 0xD3, 30, 100, 0x00, 0x00}}));
}
