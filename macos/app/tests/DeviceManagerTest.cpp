/*
 * The shared device manager is driven through changes of configuration level, device kind, model
 * number and connection, and each change is checked by what it sends out: a notification, a window
 * title or a log line. The manager outlives the single test, so a value set in one is still there
 * in the next, and tests set their starting level before they count posts. A notification arrives
 * on the thread that made the change, while a title change made on another thread waits for the
 * main loop.
 */
#include <gtest/gtest.h>

#include <thread>

#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/platform/Application.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/NotificationCenter.h"
#include "macos/platform/SystemLog.h"

namespace {

// Counts configuration notifications and the threads they came on.
class ConfigurationWatch {
public:
    ConfigurationWatch()
    {
        mk::NotificationCenter::defaultCenter().addObserver(this, kConfigurationChangedNotification,
                                                            [this](const mk::Notification& n) {
                                                                ++posts;
                                                                thread = std::this_thread::get_id();
                                                                hadInfo = !n.userInfo.empty() || n.object;
                                                            });
    }
    // The registered block holds this, so it has to leave the centre before the counter is
    // destroyed.
    ~ConfigurationWatch() { mk::NotificationCenter::defaultCenter().removeObserver(this); }

    int posts = 0;
    bool hadInfo = false;
    std::thread::id thread;
};

}  // namespace

TEST(DeviceManagerTest, OneInstanceInitialisedOnce)
{
    DeviceManager& a = DeviceManager::sharedInstance();
    DeviceManager* b = nullptr;
    std::thread([&] { b = &DeviceManager::sharedInstance(); }).join();
    EXPECT_EQ(&a, b);
    // The count covers the whole process, so one log line means that neither thread set the
    // manager up again.
    EXPECT_EQ(mk::SystemLog::count("init deviceType:presenter"), 1u);
}

TEST(DeviceManagerTest, ConfigurationNotificationOnlyOnChange)
{
    DeviceManager& dm = DeviceManager::sharedInstance();
    // The level may be left over from another test. Setting it before the watch exists gives a
    // known start, and the second true is then no change.
    dm.setIsConfigurationHigh(true);
    ConfigurationWatch watch;
    dm.setIsConfigurationHigh(true);
    EXPECT_EQ(watch.posts, 0);

    std::thread poster([&] { dm.setIsConfigurationHigh(false); });
    // The id has to be read before join, because a joined thread object no longer has one.
    const std::thread::id posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(watch.posts, 1);
    EXPECT_EQ(watch.thread, posterId);
    EXPECT_FALSE(watch.hadInfo);
    EXPECT_FALSE(dm.isConfigurationHigh());

    dm.setIsConfigurationHigh(false);
    EXPECT_EQ(watch.posts, 1);
    dm.setIsConfigurationHigh(true);
    EXPECT_EQ(watch.posts, 2);
}

TEST(DeviceManagerTest, DeviceKindRetitlesTheMainWindowOnTheMainQueue)
{
    DeviceManager& dm = DeviceManager::sharedInstance();
    auto window = std::make_shared<mk::Window>(mk::Rect(0, 0, 846, 688), mk::Window::kStyleTitled);
    mk::Application::shared().setMainWindow(window);
    const std::string presenter = LanguageManager::localizedStringWithKey("app_name");
    const std::string mouse = LanguageManager::localizedStringWithKey("app_mouse_name");
    // If both titles were the same text, the comparisons below would pass without any retitling.
    ASSERT_NE(presenter, mouse);

    // Set from the test's own thread, the title is there at once, with no run of the main loop.
    dm.setDeviceType(3);
    EXPECT_EQ(window->title(), presenter);

    std::thread([&] { dm.setDeviceType(4); }).join();
    EXPECT_EQ(dm.deviceType(), 4u);
    EXPECT_EQ(window->title(), presenter);  // not yet: the change waits on the main queue
    mk::MainLoop::runUntilIdle();
    EXPECT_EQ(window->title(), mouse);

    // Kind 2 takes the mouse title, while 0 and the unknown 9 take the presenter's. The mouse case
    // sits between presenters, so the title has to change both ways.
    const std::pair<uint64_t, std::string> cases[] = {
        {1, presenter}, {2, mouse}, {0, presenter}, {9, presenter}};
    for (const auto& [type, title] : cases) {
        dm.setDeviceType(type);
        EXPECT_EQ(window->title(), title) << type;
    }
    mk::Application::shared().setMainWindow(nullptr);
    dm.setDeviceType(2);  // no window: nothing to retitle
    // Leaves the shared manager at kind 0 for the test that runs next.
    dm.setDeviceType(0);
}

TEST(DeviceManagerTest, StatusModelAndDetails)
{
    DeviceManager& dm = DeviceManager::sharedInstance();
    dm.setDeviceModelNumber(2);
    EXPECT_EQ(dm.deviceModelNumberDes(), "RLM6820");
    dm.setDeviceModelNumber(7);
    // The number 7 is stored as given, although its description reads the same as that of 2.
    EXPECT_EQ(dm.deviceModelNumber(), 7u);
    EXPECT_EQ(dm.deviceModelNumberDes(), "RLM6820");
    dm.setDeviceModelNumber(1);
    EXPECT_EQ(dm.deviceModelNumberDes(), "RLM5821");

    dm.setIsConfigurationHigh(false);
    ConfigurationWatch watch;
    auto info = std::make_shared<DeviceModel>();
    info->setDeviceVersion("2.1");
    // Handing over the info is enough to mark the device connected: no status is set here, and the
    // level goes from low to high with it.
    dm.setDeviceInfo(info);
    EXPECT_TRUE(dm.isDeviceConnected());
    EXPECT_TRUE(dm.isConfigurationHigh());
    EXPECT_EQ(watch.posts, 0);  // the level is set without notice here
    EXPECT_EQ(dm.deviceInfo()->deviceVersion(), "2.1");

    dm.disconnect();
    // Disconnecting leaves status 2 and also drops the info, so a later reader finds null instead
    // of the old version.
    EXPECT_EQ(dm.deviceStatus(), 2u);
    EXPECT_FALSE(dm.isDeviceConnected());
    EXPECT_EQ(dm.deviceInfo(), nullptr);
}

TEST(DeviceKindTest, PresentersAreOneAndThreeMiceTwoAndFour)
{
    for (uint64_t kind : {0, 1, 2, 3, 4, 5}) {
        EXPECT_EQ(IsPresenterKind(kind), kind == 1 || kind == 3) << kind;
        EXPECT_EQ(IsMouseKind(kind), kind == 2 || kind == 4) << kind;
    }
}
