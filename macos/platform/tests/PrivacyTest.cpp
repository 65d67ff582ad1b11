/*
 * Checks how permissions, the system version and the window list decide what a process may read
 * and when the user is prompted. Tests switch permissions off on the shared Privacy object, make
 * calls and compare the recorded prompts. These settings live in the process, so TearDown puts
 * them back; the tests count on starting with the permissions granted.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "macos/platform/Privacy.h"
#include "macos/platform/ScreenCapture.h"
#include "macos/platform/SystemVersion.h"
#include "macos/platform/WindowList.h"

using namespace mk;

namespace {

using Permission = Privacy::Permission;

class PrivacyTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Privacy::shared().reset();
        SystemVersion::setCurrent(OperatingSystemVersion{});
        WindowList::setOnScreenWindows({});
    }
};

}  // namespace

TEST_F(PrivacyTest, PromptsOnlyWhileAPermissionIsMissing)
{
    Privacy& privacy = Privacy::shared();
    EXPECT_TRUE(privacy.isProcessTrusted(true));
    EXPECT_TRUE(privacy.requestListenEventAccess());
    EXPECT_TRUE(privacy.requestScreenCaptureAccess());
    EXPECT_TRUE(privacy.prompts().empty());

    privacy.setGranted(Permission::Accessibility, false);
    privacy.setGranted(Permission::InputMonitoring, false);
    privacy.setGranted(Permission::ScreenRecording, false);
    EXPECT_FALSE(privacy.isProcessTrusted(false));
    EXPECT_FALSE(privacy.preflightListenEventAccess());
    EXPECT_FALSE(privacy.preflightScreenCaptureAccess());
    // Checking with false and the preflight calls answer without prompting; the three calls below
    // each add a prompt.
    EXPECT_TRUE(privacy.prompts().empty());

    EXPECT_FALSE(privacy.isProcessTrusted(true));
    EXPECT_FALSE(privacy.requestListenEventAccess());
    EXPECT_FALSE(privacy.requestScreenCaptureAccess());
    EXPECT_EQ(privacy.prompts(),
              (std::vector<Permission>{Permission::Accessibility, Permission::InputMonitoring,
                                       Permission::ScreenRecording}));
    // The user grants one.
    privacy.setGranted(Permission::Accessibility, true);
    EXPECT_TRUE(privacy.isProcessTrusted(true));
    // Still the three earlier prompts: asking for a granted permission adds none, and granting one
    // does not remove its old entry.
    EXPECT_EQ(privacy.prompts().size(), 3u);
}

TEST_F(PrivacyTest, EventTapsNeedTheirPermission)
{
    Privacy& privacy = Privacy::shared();
    privacy.setGranted(Permission::InputMonitoring, false);
    // The argument true stands for a listen-only tap, which hangs on InputMonitoring; a tap made
    // with false hangs on Accessibility, so it is still allowed here.
    EXPECT_FALSE(privacy.canCreateEventTap(true));
    EXPECT_TRUE(privacy.canCreateEventTap(false));
    privacy.setGranted(Permission::Accessibility, false);
    EXPECT_FALSE(privacy.canCreateEventTap(false));
    // Before 10.15 a listen-only tap needed nothing.
    SystemVersion::setCurrent({10, 14, 6});
    EXPECT_TRUE(privacy.canCreateEventTap(true));
    EXPECT_FALSE(privacy.canCreateEventTap(false));
}

TEST_F(PrivacyTest, ScreenRecordingGuardsForeignWindowNamesAndCaptures)
{
    // self + 1 is just a process id other than this one, which makes the first window foreign.
    const int32_t self = static_cast<int32_t>(getpid());
    WindowList::setOnScreenWindows({{"Keynote", Rect(0, 0, 100, 100), "Slides", self + 1},
                                    {"Nelva", Rect(0, 0, 10, 10), "Nelva", self}});
    auto names = [] {
        std::vector<std::string> out;
        for (const WindowInfo& w : WindowList::onScreenWindows()) out.push_back(w.name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Slides", "Nelva"}));
    Privacy::shared().setGranted(Permission::ScreenRecording, false);
    EXPECT_EQ(names(), (std::vector<std::string>{"", "Nelva"}));
    const auto image =
        ScreenCapture::windowListImage(Rect(0, 0, 1440, 900), ScreenCapture::kListOptionOnScreenOnly, 0,
                                       ScreenCapture::kImageBestResolution);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bounds, Rect(0, 0, 1440, 900));
    // One prompt, from the capture: listing names with the permission missing asked for nothing.
    // The capture still returned an image with the full bounds.
    EXPECT_EQ(Privacy::shared().prompts(), std::vector<Permission>{Permission::ScreenRecording});
    EXPECT_FALSE(ScreenCapture::windowListImage(Rect(), 1, 0, 0));
    // Counted after the capture of an empty rectangle, so the last check measures the 10.14
    // capture alone, made with the permission still missing.
    const size_t prompts = Privacy::shared().prompts().size();

    // Before 10.15 everything was readable and nothing asked.
    SystemVersion::setCurrent({10, 14, 0});
    EXPECT_EQ(names(), (std::vector<std::string>{"Slides", "Nelva"}));
    ScreenCapture::windowListImage(Rect(0, 0, 10, 10), 1, 0, 0);
    EXPECT_EQ(Privacy::shared().prompts().size(), prompts);
}
