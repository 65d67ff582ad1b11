/*
 * Checks how the app reads the macOS permissions, asks for missing ones and waits for them. Each
 * status is a bit or zero, and the combined status joins them: 2 for screen recording, 4 for
 * accessibility and 8 for input monitoring. The request queue takes such a word and picks what to
 * prompt for. Permissions, system version, screens and windows are simulated states of the whole
 * process, which the fixture sets up and puts back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "macos/app/services/ToolManager.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/Privacy.h"
#include "macos/platform/Screen.h"
#include "macos/platform/SystemVersion.h"
#include "macos/platform/WindowList.h"

namespace {

using Permission = mk::Privacy::Permission;

class ToolManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mk::Screen::setScreens({mk::Screen(mk::Rect(0, 0, 1440, 900))});
        // A foreign window with its name, as the window server shows it with screen recording.
        mk::WindowList::setOnScreenWindows({{"Keynote", mk::Rect(0, 0, 1440, 900), "Slides", getpid() + 1}});
    }
    void TearDown() override
    {
        // This also empties the list of prompts, so no test sees those of another.
        mk::Privacy::shared().reset();
        mk::SystemVersion::setCurrent(mk::OperatingSystemVersion{});
        mk::WindowList::setOnScreenWindows({});
        mk::Screen::setScreens({});
    }
    static void Deny(Permission permission) { mk::Privacy::shared().setGranted(permission, false); }
    static std::vector<Permission> Prompts() { return mk::Privacy::shared().prompts(); }
};

}  // namespace

TEST_F(ToolManagerTest, StatusWordsFollowThePermissions)
{
    EXPECT_EQ(ToolManager::inputAuthStatus(), 0u);
    EXPECT_EQ(ToolManager::screenAuthStatus(), 0u);
    EXPECT_EQ(ToolManager::assistAuthStatus(), 0u);
    EXPECT_EQ(ToolManager::authStatus(), 0u);

    Deny(Permission::ScreenRecording);
    EXPECT_EQ(ToolManager::screenAuthStatus(), 2u);
    Deny(Permission::Accessibility);
    EXPECT_EQ(ToolManager::assistAuthStatus(), 4u);
    Deny(Permission::InputMonitoring);
    EXPECT_EQ(ToolManager::inputAuthStatus(), 8u);
    // The three bits add up: 2 + 4 + 8 = 14.
    EXPECT_EQ(ToolManager::authStatus(), 14u);
    // Testing shows no prompt.
    EXPECT_TRUE(Prompts().empty());

    // Before 10.15 window names and listen-only taps needed nothing.
    mk::SystemVersion::setCurrent({10, 14, 6});
    EXPECT_EQ(ToolManager::screenAuthStatus(), 0u);
    EXPECT_EQ(ToolManager::authStatus(), 4u);
}

TEST_F(ToolManagerTest, ScreenStatusLooksAtEveryWindow)
{
    Deny(Permission::ScreenRecording);
    // Only windows of its own: their names stay readable.
    mk::WindowList::setOnScreenWindows({{"Nelva", mk::Rect(0, 0, 10, 10), "Nelva", getpid()}});
    EXPECT_EQ(ToolManager::screenAuthStatus(), 0u);
    mk::WindowList::setOnScreenWindows({});
    EXPECT_EQ(ToolManager::screenAuthStatus(), 0u);
    // One nameless window is enough.
    mk::Privacy::shared().setGranted(Permission::ScreenRecording, true);
    mk::WindowList::setOnScreenWindows(
        {{"Keynote", mk::Rect(), "Slides", getpid() + 1}, {"Dock", mk::Rect(), "", getpid() + 2}});
    EXPECT_EQ(ToolManager::screenAuthStatus(), 2u);
}

TEST_F(ToolManagerTest, RequestsPromptForWhatIsMissing)
{
    // Granted: no prompts.
    ToolManager::requestAssistAuth();
    ToolManager::requestScreenAuth();
    ToolManager::requestInputAuth();
    EXPECT_TRUE(Prompts().empty());

    Deny(Permission::Accessibility);
    Deny(Permission::ScreenRecording);
    Deny(Permission::InputMonitoring);
    ToolManager::requestAssistAuth();
    ToolManager::requestScreenAuth();
    ToolManager::requestInputAuth();
    EXPECT_EQ(Prompts(), (std::vector<Permission>{Permission::Accessibility, Permission::ScreenRecording,
                                                  Permission::InputMonitoring}));

    // The queue asks for accessibility first, screen recording only without it; never input monitoring.
    mk::Privacy::shared().reset();
    Deny(Permission::Accessibility);
    Deny(Permission::ScreenRecording);
    Deny(Permission::InputMonitoring);
    // The argument decides, one step at a time: 14 contains 4 and prompts for accessibility alone,
    // 10 has no 4 and prompts for screen recording, and 8 prompts for nothing. The three calls
    // therefore leave two prompts.
    ToolManager::requestAuthQueueWithAuthStatus(2 | 4 | 8);
    ToolManager::requestAuthQueueWithAuthStatus(2 | 8);
    ToolManager::requestAuthQueueWithAuthStatus(8);
    EXPECT_EQ(Prompts(), (std::vector<Permission>{Permission::Accessibility, Permission::ScreenRecording}));

    // Before 10.15 there is no input-monitoring request and a capture asks nothing.
    mk::Privacy::shared().reset();
    Deny(Permission::InputMonitoring);
    Deny(Permission::ScreenRecording);
    mk::SystemVersion::setCurrent({10, 14, 0});
    ToolManager::requestInputAuth();
    ToolManager::requestScreenAuth();
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ToolManagerTest, GroupWaitPollsOnceASecondUntilStopped)
{
    mk::ManualClock clock;
    // The counters are atomic because the wait may call back from a thread other than the test's.
    std::atomic<int> calls{0};
    std::atomic<bool> done{false};
    // The callback asks for the end through its stop argument. It is looked at after the following
    // second, so the completion comes 3 s after the start: calls at 0, 1 and 2 s, then the end.
    ToolManager::dispatchGroupAsync(
        [&](bool& stop) {
            if (++calls == 3) stop = true;
        },
        [&] { done = true; });
    mk::MainLoop::runUntilIdle();
    EXPECT_EQ(calls, 1);
    clock.advance(1000);
    mk::MainLoop::runUntilIdle();
    EXPECT_EQ(calls, 2);
    clock.advance(1000);
    mk::MainLoop::runUntilIdle();
    EXPECT_EQ(calls, 3);
    // The stop set in the third call ends the wait after its second.
    EXPECT_FALSE(done);
    clock.advance(1000);
    mk::MainLoop::runUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_EQ(calls, 3);

    // Nothing to wait for: the completion at once.
    std::atomic<bool> alone{false};
    // Without a callback there is no second to wait out, so running the main loop is enough and
    // the clock is not moved.
    ToolManager::dispatchGroupAsync(nullptr, [&] { alone = true; });
    mk::MainLoop::runUntilIdle();
    EXPECT_TRUE(alone);
}
