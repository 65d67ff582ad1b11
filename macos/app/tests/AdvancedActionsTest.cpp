// The advanced actions that come back to the central controller, the blank screen on every screen,
// the mirroring request and the volume HUD, driven through the controller's own entries and, where the
// device kind and configuration level decide, through input reports.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/SimpleIPC.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/tests/ControllerTestSupport.h"
#include "macos/app/tests/ScreenLayouts.h"
#include "macos/app/windows/EmptyWindowController.h"
#include "macos/app/windows/LaserWindowController.h"
#include "macos/app/windows/MyAlertView.h"
#include "macos/app/windows/PostilWindowController.h"
#include "macos/app/windows/SearchlightWindowController.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/platform/Alert.h"
#include "macos/platform/Application.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/EventPost.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/PropertyList.h"
#include "macos/platform/Screen.h"
#include "macos/platform/StaticCode.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/UserDefaults.h"
#include "macos/platform/Workspace.h"
#include "testing/DeepPropertyLists.h"
#include "testing/PlantedFifo.h"
#include "testing/TempFolder.h"
#include "testing/TestGate.h"
#include "testing/TestWait.h"

namespace {

using mk::Rect;

struct Key {
    mk::EventType type;
    uint16_t code;
    uint64_t flags;
    bool operator==(const Key&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Key& k)
{
    return out << (k.type == mk::EventType::KeyDown ? "down " : "up ") << k.code << " flags " << std::hex
               << k.flags << std::dec;
}

// An application bundle carrying the identifier; returns its path.
std::string MakeBundle(const std::string& path, const std::string& identifier)
{
    std::filesystem::create_directories(path + "/Contents");
    EXPECT_TRUE(mk::PropertyList::writeFile(
        path + "/Contents/Info.plist", mk::Value(mk::Value::Dictionary{{"CFBundleIdentifier", identifier}})));
    return path;
}

// The keyboard events in the sink, oldest first.
std::vector<Key> PostedKeys()
{
    std::vector<Key> keys;
    for (const mk::PostedEvent& e : mk::EventPost::posted()) {
        if (e.type != mk::EventType::KeyDown && e.type != mk::EventType::KeyUp) continue;
        keys.push_back({e.type, e.keyCode, e.flags.value_or(~uint64_t{0})});
    }
    return keys;
}

// The mirroring searches asked for so far have ended within the bound, and what they left for the main
// thread is done.
bool SearchesEnd(MainViewController& controller)
{
    auto ended = std::make_shared<std::atomic<bool>>(false);
    controller.mirroringQueue().async([ended] { ended->store(true); });
    const bool done = WaitUntil([&] {
        mk::MainLoop::runUntilIdle();
        return ended->load();
    });
    Settle();
    return done;
}

class AdvancedActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mk::LibraryFolder::setPath(folder_.string());
        mk::UserDefaults::resetStandard();
        mk::Screen::setFrames(kTwoScreens);
        DeviceManager::sharedInstance().setIsConfigurationHigh(true);
        DeviceManager::sharedInstance().setDeviceType(0);
        ResetDeviceState();
        mk::Workspace::shared().reset();
        mk::Alert::reset();
        mk::Application::shared().reset();
        mk::EventPost::clearPosted();
    }
    void TearDown() override
    {
        if (controller_) {
            // The page keys go back up, so no repeat or long press outlives the test.
            controller_->keyEventType(0, 0, 0, 0, controller_->connectValue(), 4.0);
            clock_.advance(100);
            Settle();
        }
        controller_.reset();
        mk::MainLoop::runUntilIdle();
        mk::Application::shared().setMainWindow(nullptr);
        mk::Application::shared().reset();
        mk::Workspace::shared().reset();
        mk::Alert::reset();
        mk::Screen::setFrames({Rect(0, 0, 1920, 1080)});
        DeviceManager::sharedInstance().setDeviceType(0);
        ResetDeviceState();
        mk::UserDefaults::resetStandard();
        mk::LibraryFolder::setPath("");
        mk::LibraryFolder::setHomeDirectory("");
        if (savedBundle_) mk::Bundle::main().setBundlePath(*savedBundle_);
    }

    // The user's folders are this test's, wherever the temporary folder lies, with the program's bundle
    // in them until the test ends. The maker's team.
    std::string UseTheTestsFolders()
    {
        if (!savedBundle_) savedBundle_ = mk::Bundle::main().bundlePath();
        mk::LibraryFolder::setHomeDirectory(folder_.string());
        mk::Bundle::main().setBundlePath(folder_.string("Nelva.app"));
        return UserDefaultsManager::defaultValueForKey(kLumavexionTeamIdentifier).stringValue();
    }

    // A controller serving the device kind, with the function current.
    MainViewController& Make(uint64_t kind, uint64_t function = 0)
    {
        controller_ = MakeServing(kind, function);
        return *controller_;
    }
    MainViewController& c() { return *controller_; }
    MainService& State() { return *controller_->mainService(); }
    FunctionSetService& Settings() { return *controller_->functionSetService(); }

    void Report(int keys, int otherKeys, int link)
    {
        controller_->keyEventType(keys, otherKeys, 0, 0, link, 4.0);
    }
    void ShowFunction(uint64_t function) { ::ShowFunction(*controller_, clock_, function); }

    TempFolder folder_;
    mk::ManualClock clock_;
    std::unique_ptr<MainViewController> controller_;
    std::optional<std::string> savedBundle_;
};

}  // namespace

TEST_F(AdvancedActionsTest, BlankScreenTogglesOnEveryScreenAndPutsTheFunctionAway)
{
    Make(2, 1);
    ShowFunction(1);
    const auto spotlights = c().searchlightSource();

    c().actionWithAdvancedType(0, true);
    // The flag answers at once; the windows follow on the main queue.
    EXPECT_FALSE(State().isEmptyWindowHiden());
    mk::MainLoop::runUntilIdle();
    const MainViewController::EmptySource blanks = c().emptySource();
    ASSERT_EQ(blanks.size(), 2u);
    for (size_t i = 0; i < blanks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blanks[i]->windowShows(), 1);
        EXPECT_EQ(blanks[i]->windowHides(), 0);
        EXPECT_TRUE(blanks[i]->window()->isVisible());
        EXPECT_EQ(blanks[i]->window()->frame(), kTwoScreens[i]);
        EXPECT_EQ(blanks[i]->window()->fullScreenToggles(), 1);
    }
    for (const auto& spotlight : spotlights) {
        EXPECT_FALSE(spotlight->isWindowLoaded() && spotlight->window()->isVisible());
    }

    c().actionWithAdvancedType(0, true);
    EXPECT_TRUE(State().isEmptyWindowHiden());
    mk::MainLoop::runUntilIdle();
    // The windows go once they have slid out.
    clock_.advance(EmptyWindowController::kSlideMs);
    for (const auto& blank : blanks) {
        EXPECT_EQ(blank->windowShows(), 1);
        EXPECT_EQ(blank->windowHides(), 1);
        EXPECT_FALSE(blank->window()->isVisible());
    }

    // The report thread's request sets the flag before the main queue runs; type 1's slide-show key
    // takes the blank screen away too.
    std::thread([&] { c().emptyWindowHiden(false); }).join();
    EXPECT_FALSE(State().isEmptyWindowHiden());
    mk::MainLoop::runUntilIdle();
    EXPECT_TRUE(blanks[1]->window()->isVisible());
    c().actionWithAdvancedType(1, true);
    EXPECT_TRUE(State().isEmptyWindowHiden());
    mk::MainLoop::runUntilIdle();
    clock_.advance(EmptyWindowController::kSlideMs);
    EXPECT_FALSE(blanks[1]->window()->isVisible());
}

TEST_F(AdvancedActionsTest, CustomCombinationFollowsTheDeviceKindAndConfigurationLevel)
{
    // Command+C for the presenter, Shift+A for the mouse.
    mk::UserDefaults::standard()->setObject(mk::Value(mk::Value::Array{55, 8}),
                                            kAdvancedCustomFunctionForPresenterKey);
    mk::UserDefaults::standard()->setObject(mk::Value(mk::Value::Array{56, 0}),
                                            kAdvancedCustomFunctionForMouseKey);
    struct Case {
        const char* name;
        int link;
        bool high;
        std::vector<Key> expect;
    };
    const Case cases[] = {
        {"presenter, Next held",
         kPresenterLink,
         true,
         {{mk::EventType::KeyDown, 8, 0x100100}, {mk::EventType::KeyUp, 8, 0x100}}},
        {"mouse, accessory key 2",
         kMouseLink,
         true,
         {{mk::EventType::KeyDown, 0, 0x20100}, {mk::EventType::KeyUp, 0, 0x100}}},
        // The low configuration has no advanced functions.
        {"presenter, low configuration", kPresenterLink, false, {}},
        {"mouse, low configuration", kMouseLink, false, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DeviceManager::sharedInstance().setIsConfigurationHigh(k.high);
        Make(k.link == kPresenterLink ? 3 : 4);
        Settings().setSelectedAdvancedTypeForPresenter(11);
        Settings().setSelectedAdvancedTypeForMouse(11);
        Report(0, 0, k.link);
        Settle();
        mk::EventPost::clearPosted();
        if (k.link == kPresenterLink) {
            Report(0x02, 0, k.link);
            clock_.advance(401);
            Report(0x02, 0, k.link);
        } else {
            Report(0, 16, k.link);
        }
        Settle();
        Report(0, 0, k.link);
        Settle();
        EXPECT_EQ(PostedKeys(), k.expect);
        controller_.reset();
        Settle();
        ResetDeviceState();
    }
}

TEST_F(AdvancedActionsTest, CombinationOfModifiersAloneSendsNothing)
{
    // Command+Shift with no ordinary key, as a capture that was left early stores it.
    mk::UserDefaults::standard()->setObject(mk::Value(mk::Value::Array{55, 56}),
                                            kAdvancedCustomFunctionForPresenterKey);
    Make(3);
    c().actionWithAdvancedType(11, true);
    mk::MainLoop::runUntilIdle();
    EXPECT_TRUE(PostedKeys().empty());
}

TEST_F(AdvancedActionsTest, LowConfigurationKeyStillTakesTheBlankScreenAway)
{
    DeviceManager::sharedInstance().setIsConfigurationHigh(false);
    Make(3);
    Settings().setSelectedAdvancedTypeForPresenter(11);
    c().emptyWindowHiden(false);
    Report(0, 0, kPresenterLink);
    Report(0x02, 0, kPresenterLink);
    clock_.advance(401);
    Report(0x02, 0, kPresenterLink);
    Settle();
    EXPECT_TRUE(State().isEmptyWindowHiden());
    EXPECT_TRUE(PostedKeys().empty());
}

TEST_F(AdvancedActionsTest, ColourStepsRecolourAHeldFunctionInPlaceElseNameTheColour)
{
    struct Case {
        const char* name;
        uint64_t type;
        uint64_t function;
        bool shown;
        bool laserHold;
        bool increase;
        bool recoloured;
    };
    const Case cases[] = {
        {"laser shown and held", 8, 2, true, true, true, true},
        {"laser shown, hold off", 8, 2, true, false, true, false},
        {"laser held but not shown", 8, 2, false, true, true, false},
        {"laser hold on, spotlight shown", 8, 1, true, true, false, false},
        {"annotation shown", 9, 4, true, false, true, true},
        {"annotation not shown", 9, 4, false, false, false, false},
        {"pen colour with the laser shown", 9, 2, true, true, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Make(2, k.function);
        Settings().setL_holdState(k.laserHold);
        if (k.shown) ShowFunction(k.function);
        const bool laser = k.type == 8;
        // A show takes the colour too: count only what the colour step adds.
        auto refreshes = [&] {
            int n = 0;
            if (laser) {
                for (const auto& window : c().laserSource()) n += window->laserColorRefreshes();
            } else {
                for (const auto& window : c().postilSource()) n += window->postilViewRefreshes();
            }
            return n;
        };
        const int refreshesBefore = refreshes();
        const auto hud = c().alertView();
        const int hudShows = hud->showCount();
        const uint64_t laserBefore = Settings().l_colorType();
        const uint64_t penBefore = Settings().p_colorType();

        c().actionWithAdvancedType(k.type, k.increase);
        mk::MainLoop::runUntilIdle();

        const uint64_t after = laser ? Settings().l_colorType() : Settings().p_colorType();
        EXPECT_NE(after, laser ? laserBefore : penBefore);
        EXPECT_EQ(refreshes() - refreshesBefore, k.recoloured ? 2 : 0);
        EXPECT_EQ(hud->showCount(), hudShows + (k.recoloured ? 0 : 1));
        if (!k.recoloured) {
            EXPECT_EQ(hud->message(), laser ? Settings().laserColorString() : Settings().postilColorString());
        }
        controller_.reset();
        mk::MainLoop::runUntilIdle();
    }
}

TEST_F(AdvancedActionsTest, VolumeHudNamesTheVolume)
{
    Make(3);
    c().systemVolumeChangedWithCurrentVolume(35);
    EXPECT_EQ(c().hudAlertView()->message(),
              LanguageManager::localizedStringWithKey("fun_advanced_volume_message") + ":35");
    EXPECT_NE(c().hudAlertView(), c().alertView());
}

TEST_F(AdvancedActionsTest, MainWindowKeyMiniaturisesTheWindowInFrontAndBringsItBack)
{
    Make(3);
    auto window = std::make_shared<mk::Window>(Rect(0, 0, 846, 688));
    mk::Application& app = mk::Application::shared();
    app.setMainWindow(window);
    window->makeKeyAndOrderFront();
    app.activate();

    c().actionWithAdvancedType(13, true);
    EXPECT_TRUE(window->isMiniaturized());
    EXPECT_FALSE(window->isVisible());

    // Pressed again, even while another program is in front.
    app.deactivate();
    c().actionWithAdvancedType(13, true);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMiniaturized());
    EXPECT_TRUE(app.isActive());

    // Visible behind another program: it only comes forward.
    app.deactivate();
    c().actionWithAdvancedType(13, true);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(app.isActive());

    // Types with nothing to do here, and unknown ones, touch nothing.
    for (uint64_t type : {2, 3, 4, 5, 6, 7, 10, 12, 14, 99}) c().actionWithAdvancedType(type, true);
    mk::MainLoop::runUntilIdle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(State().isEmptyWindowHiden());
    EXPECT_TRUE(PostedKeys().empty());
}

TEST_F(AdvancedActionsTest, MirrorKeyAsksTheRunningProgramLaunchesItOrTellsTheUser)
{
    SimpleIPC listener(0);
    std::vector<std::string> commands;
    listener.startListenWithHandler(
        [&](const std::string& cmd, const mk::Value&) { commands.push_back(cmd); });
    ASSERT_TRUE(WaitUntil([&] { return listener.isListening(); }));
    mk::Workspace& workspace = mk::Workspace::shared();
    workspace.setFindsOtherInstances(false);

    Make(4);
    State().setSendIPC(std::make_shared<SimpleIPC>(listener.port()));
    // The mouse's accessory key 3, as a report brings it.
    auto press = [&] {
        Report(0, 32, kMouseLink);
        Report(0, 0, kMouseLink);
        EXPECT_TRUE(SearchesEnd(c()));
    };

    // Nothing there: the alert, run on the main thread.
    press();
    EXPECT_TRUE(workspace.launchAttempts().empty());
    const auto alerts = mk::Alert::shown();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].alertStyle, mk::Alert::Style::Informational);
    EXPECT_EQ(alerts[0].messageText, LanguageManager::localizedStringWithKey("lumavexion_not_found"));
    EXPECT_EQ(alerts[0].informativeText, "");
    EXPECT_EQ(alerts[0].buttonTitles,
              std::vector<std::string>{LanguageManager::localizedStringWithKey("fun_set_reset_alert_sure")});

    // In the user's folders anyone can drop a bundle that names itself the mirroring program: an
    // unsigned one, one signed by another team and one of the maker's team changed after signing are
    // all skipped and logged, and the user hears it is missing.
    workspace.reset();
    workspace.setFindsOtherInstances(false);
    mk::Alert::reset();
    const std::string team = UseTheTestsFolders();
    ASSERT_FALSE(team.empty());
    const char* const id = MainViewController::kLumavexionBundleIdentifier;
    const std::string unsigned_ = MakeBundle(folder_.string("Desktop/Lumavexion.app"), id);
    const std::string foreign = MakeBundle(folder_.string("Desktop/lumaVexion.app"), id);
    ASSERT_TRUE(mk::StaticCode::sign(foreign, "Z9OTHERTEAM"));
    const std::string changed = MakeBundle(folder_.string("Downloads/Lumavexion.app"), id);
    ASSERT_TRUE(mk::StaticCode::sign(changed, team));
    std::filesystem::create_directories(changed + "/Contents/MacOS");
    std::ofstream(changed + "/Contents/MacOS/payload") << "#!/bin/sh\n";
    press();
    EXPECT_TRUE(workspace.launchAttempts().empty());
    const std::string skipped = "mirroring program skipped, bundle identifier \"" + std::string(id);
    EXPECT_EQ(mk::SystemLog::count(skipped + "\", signature -67062, team \"\": " + unsigned_), 1u);
    EXPECT_EQ(mk::SystemLog::count(skipped + "\", signature 0, team \"Z9OTHERTEAM\": " + foreign), 1u);
    EXPECT_EQ(mk::SystemLog::count(skipped + "\", signature -67061, team \"\": " + changed), 1u);
    ASSERT_EQ(mk::Alert::shown().size(), 1u);
    EXPECT_EQ(mk::Alert::shown()[0].messageText,
              LanguageManager::localizedStringWithKey("lumavexion_not_found"));

    // Another program under the name is skipped; the maker's, signed by its team, launches, and
    // nothing is asked.
    workspace.reset();
    workspace.setFindsOtherInstances(false);
    mk::Alert::reset();
    std::filesystem::remove_all(unsigned_);
    std::filesystem::remove_all(foreign);
    std::filesystem::remove_all(changed);
    const std::string stranger = MakeBundle(folder_.string("Desktop/Lumavexion.app"), "com.example.other");
    ASSERT_TRUE(mk::StaticCode::sign(stranger, team));
    const std::string real = MakeBundle(folder_.string("Downloads/lumaVexion.app"), id);
    ASSERT_TRUE(mk::StaticCode::sign(real, team));
    press();
    ASSERT_EQ(workspace.launchAttempts().size(), 1u);
    EXPECT_EQ(workspace.launchAttempts()[0].bundlePath, real);
    EXPECT_TRUE(workspace.launchAttempts()[0].succeeded);
    EXPECT_EQ(workspace.countOfApplicationsWithBundleIdentifier("com.example.other"), 0u);
    EXPECT_EQ(mk::SystemLog::count(
                  "mirroring program skipped, bundle identifier \"com.example.other\", signature 0, team \"" +
                  team + "\": " + stranger),
              1u);
    EXPECT_TRUE(mk::Alert::shown().empty());

    // Running: the request goes out and nothing is launched.
    workspace.reset();
    workspace.setFindsOtherInstances(false);
    workspace.addRunningApplication({0, MainViewController::kLumavexionBundleIdentifier, "Lumavexion",
                                     "/Applications/Lumavexion.app", ""});
    press();
    ASSERT_TRUE(WaitUntil([&] {
        mk::MainLoop::runUntilIdle();
        return !commands.empty();
    }));
    EXPECT_EQ(commands, std::vector<std::string>{"kMvekmiraScreenPlayKey"});
    EXPECT_TRUE(workspace.launchAttempts().empty());
    EXPECT_TRUE(mk::Alert::shown().empty());
    // The key takes a blank screen away as well.
    EXPECT_TRUE(State().isEmptyWindowHiden());
}

TEST_F(AdvancedActionsTest, MirrorKeySearchesOffTheReportThreadAndRefusesPlantedFiles)
{
    mk::Workspace& workspace = mk::Workspace::shared();
    workspace.setFindsOtherInstances(false);
    Make(4);
    const std::string team = UseTheTestsFolders();
    const char* const id = MainViewController::kLumavexionBundleIdentifier;

    // Bundles planted where downloads land: a description that is a FIFO (no writer ever comes), one
    // that is a link to an endless device, and a seal that is such a link.
    const std::string fifo = folder_.string("Downloads/Lumavexion.app");
    std::filesystem::create_directories(fifo + "/Contents");
    PlantedFifo description(fifo + "/Contents/Info.plist");
    ASSERT_TRUE(description.made());
    const std::string endless = folder_.string("Desktop/lumaVexion.app");
    std::filesystem::create_directories(endless + "/Contents");
    std::filesystem::create_symlink("/dev/zero", endless + "/Contents/Info.plist");
    const std::string sealed = MakeBundle(folder_.string("Desktop/Lumavexion.app"), id);
    std::filesystem::create_directories(sealed + "/Contents/_CodeSignature");
    std::filesystem::create_symlink("/dev/zero", sealed + "/Contents/_CodeSignature/CodeResources");

    // While the search waits its turn, the reports go on being handled on their own thread: the key
    // itself, and the next report.
    const size_t skippedBefore = mk::SystemLog::count("mirroring program skipped");
    TestGate busy;
    c().mirroringQueue().async([&busy] { busy.Enter(); });
    ASSERT_TRUE(busy.WaitEntered());
    State().setIsEmptyWindowHiden(false);
    Report(0, 32, kMouseLink);
    Report(0, 0, kMouseLink);
    EXPECT_TRUE(State().isEmptyWindowHiden());
    Report(0, 32, kMouseLink);
    Report(0, 0, kMouseLink);
    EXPECT_EQ(mk::SystemLog::count("mirroring program skipped"), skippedBefore);
    busy.Release();
    ASSERT_TRUE(SearchesEnd(c()));

    // Each planted bundle refused for each press, none launched, and the user told on the main thread.
    const std::string skipped = "mirroring program skipped, bundle identifier \"";
    EXPECT_EQ(mk::SystemLog::count(skipped + "\", signature -67062, team \"\": " + fifo), 2u);
    EXPECT_EQ(mk::SystemLog::count(skipped + "\", signature -67062, team \"\": " + endless), 2u);
    EXPECT_EQ(mk::SystemLog::count(skipped + id + "\", signature -67061, team \"\": " + sealed), 2u);
    EXPECT_GE(mk::SystemLog::count("File " + fifo + "/Contents/Info.plist: not a regular file, not read"),
              2u);
    EXPECT_TRUE(workspace.launchAttempts().empty());
    EXPECT_EQ(mk::Alert::shown().size(), 2u);

    // The maker's program beside them is launched, on the main thread.
    std::filesystem::remove_all(sealed);
    const std::string real = MakeBundle(sealed, id);
    ASSERT_TRUE(mk::StaticCode::sign(real, team));
    std::vector<bool> onMain;
    workspace.setLaunchHandler([&onMain](const std::string&) {
        onMain.push_back(mk::MainLoop::isMainThread());
        return true;
    });
    mk::Alert::reset();
    Report(0, 32, kMouseLink);
    Report(0, 0, kMouseLink);
    ASSERT_TRUE(SearchesEnd(c()));
    ASSERT_EQ(workspace.launchAttempts().size(), 1u);
    EXPECT_EQ(workspace.launchAttempts()[0].bundlePath, real);
    EXPECT_EQ(onMain, std::vector<bool>{true});
    EXPECT_TRUE(mk::Alert::shown().empty());
}

TEST_F(AdvancedActionsTest, MirrorKeySkipsABundleWhoseDescriptionNestsTooDeep)
{
    mk::Workspace& workspace = mk::Workspace::shared();
    workspace.setFindsOtherInstances(false);
    Make(4);
    const std::string team = UseTheTestsFolders();
    const char* const id = MainViewController::kLumavexionBundleIdentifier;
    auto press = [&] {
        Report(0, 32, kMouseLink);
        Report(0, 0, kMouseLink);
        Settle();
    };

    // Signed by the maker's team and naming itself the mirroring program: only the nesting of its
    // description stops it.
    const std::string bundle = folder_.string("Downloads/Lumavexion.app");
    std::filesystem::create_directories(bundle + "/Contents");
    const std::string skipped =
        "mirroring program skipped, bundle identifier \"\", signature 0, team \"" + team + "\": " + bundle;
    size_t presses = 0;
    for (const DeepPropertyList& c :
         DeepPropertyLists("<key>CFBundleIdentifier</key><string>" + std::string(id) + "</string>")) {
        SCOPED_TRACE(c.name);
        std::ofstream(bundle + "/Contents/Info.plist", std::ios::binary | std::ios::trunc) << c.bytes;
        ASSERT_TRUE(mk::StaticCode::sign(bundle, team));
        mk::Alert::reset();
        press();
        EXPECT_TRUE(workspace.launchAttempts().empty());
        EXPECT_EQ(mk::SystemLog::count(skipped), ++presses);
        EXPECT_EQ(mk::Alert::shown().size(), 1u);
    }

    // The same bundle with a plain description is the mirroring program.
    MakeBundle(bundle, id);
    ASSERT_TRUE(mk::StaticCode::sign(bundle, team));
    press();
    ASSERT_EQ(workspace.launchAttempts().size(), 1u);
    EXPECT_EQ(workspace.launchAttempts()[0].bundlePath, bundle);
}
