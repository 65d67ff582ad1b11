// A fixture for the services' device commands: the device library runs over one simulated presenter
// receiver whose 8-byte reports show each 7-byte packet whole.
#pragma once

#include <functional>
#include <vector>

#include "macos/app/DeviceManager.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/device/tests/DeviceTestSupport.h"
#include "macos/platform/UserDefaults.h"

using Reports = std::vector<std::vector<uint8_t>>;

class DeviceCommandTest : public DeviceLinkTest {
protected:
    void SetUp() override
    {
        DeviceLinkTest::SetUp();
        mk::UserDefaults::resetStandard();
        DeviceManager::sharedInstance().setDeviceType(1);
        UseFakeClock();
        receiver_ = &AddReceiver(KMB_PID_PRESENTER, 8);
        receiver_->SetVersionAnswer(std::nullopt);
        Start();
        ASSERT_TRUE(clock_->WaitForSleepCalls(startCalls_ + 1));
        ASSERT_TRUE(receiver_->WaitForWrites(1));  // the first heart-beat
    }
    void TearDown() override
    {
        DeviceManager::sharedInstance().setDeviceType(0);
        DeviceLinkTest::TearDown();
        mk::UserDefaults::resetStandard();
    }

    // The reports the action queued: a version request queued after it marks their end.
    Reports Sent(const std::function<void()>& action)
    {
        receiver_->ClearWrites();
        action();
        EXPECT_EQ(VersionCmdFunc(), 1);
        auto versionAt = [](const std::vector<SimulatedCommand>& writes) {
            for (size_t i = 0; i < writes.size(); ++i) {
                if (writes[i].command.valid && writes[i].command.commandCode == HID_CMD_VERSION) return i;
            }
            return writes.size();
        };
        EXPECT_TRUE(WaitUntil([&] {
            const auto writes = receiver_->Writes();
            return versionAt(writes) < writes.size();
        }));
        const auto writes = receiver_->Writes();
        Reports reports;
        for (size_t i = 0; i < versionAt(writes); ++i) reports.push_back(writes[i].report);
        return reports;
    }

    SimulatedReceiver* receiver_ = nullptr;
};
