// A fixture for the services' device commands: the device library runs over one simulated presenter
// receiver with the shortest reports a remote's receiver has (9 bytes); each report is cut to 8 bytes,
// which show a 7-byte packet whole.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "macos/app/services/DeviceManager.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/device/tests/DeviceTestSupport.h"
#include "macos/platform/UserDefaults.h"

using Reports = std::vector<std::vector<uint8_t>>;

// The device library over simulated receivers, one of them the receiver the commands are read from.
class DeviceReportTest : public DeviceLinkTest {
protected:
    // A fresh user with a presenter, whose receiver does not answer the version request: the library
    // started and past its first heart-beat. freshDevice: the library's device state (link, keys,
    // modes) starts from zero too, once the fresh user has set what it sets.
    void StartPresenter(size_t inputReportLength, bool freshDevice = false)
    {
        mk::UserDefaults::resetStandard();
        DeviceManager::sharedInstance().setDeviceType(1);
        if (freshDevice) ResetDeviceState();
        UseFakeClock();
        receiver_ = &AddReceiver(KMB_PID_PRESENTER, inputReportLength);
        receiver_->SetVersionAnswer(std::nullopt);
        Start();
        ASSERT_TRUE(clock_->WaitForSleepCalls(startCalls_ + 1));
        ASSERT_TRUE(receiver_->WaitForWrites(1));  // the first heart-beat
    }
    // The reports the action queued: a version request queued after it marks their end. Each is cut
    // to its first `head` bytes.
    Reports QueuedReports(const std::function<void()>& action, size_t head = SIZE_MAX)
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
        for (size_t i = 0; i < versionAt(writes); ++i) reports.push_back(Head(writes[i].report, head));
        return reports;
    }
    static std::vector<uint8_t> Head(const std::vector<uint8_t>& report, size_t head)
    {
        return std::vector<uint8_t>(report.begin(), report.begin() + std::min(head, report.size()));
    }

    SimulatedReceiver* receiver_ = nullptr;
};

class DeviceCommandTest : public DeviceReportTest {
protected:
    void SetUp() override
    {
        DeviceLinkTest::SetUp();
        StartPresenter(9);
    }
    void TearDown() override
    {
        DeviceManager::sharedInstance().setDeviceType(0);
        DeviceLinkTest::TearDown();
        mk::UserDefaults::resetStandard();
    }

    Reports Sent(const std::function<void()>& action) { return QueuedReports(action, 8); }
};
