// Bounds on what a receiver can make the link do: the report length its descriptor declares, and
// writes it only partly takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/KMBProtocol.h"
#include "macos/device/KMBHidThreadManager.h"
#include "macos/device/KMBHidapiSeam.h"
#include "macos/device/tests/DeviceTestSupport.h"

namespace {

// The simulated receivers behind a seam whose writes take one byte less than asked, a given number of
// times.
class ShortWritingHidApi final : public KMBHidApi {
public:
    explicit ShortWritingHidApi(FakeHidApi& inner) : inner_(inner) {}

    int shortWritesLeft = 0;
    int writes = 0;

    int Init() override { return inner_.Init(); }
    int Exit() override { return inner_.Exit(); }
    std::vector<KMBHidDeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) override
    {
        return inner_.Enumerate(vendorId, productId);
    }
    KMBHidHandle OpenPath(const std::string& path) override { return inner_.OpenPath(path); }
    size_t MaxInputReportLength(KMBHidHandle device) override { return inner_.MaxInputReportLength(device); }
    int Write(KMBHidHandle device, const uint8_t* data, size_t length) override
    {
        ++writes;
        if (shortWritesLeft > 0) {
            --shortWritesLeft;
            return static_cast<int>(length) - 1;
        }
        return inner_.Write(device, data, length);
    }
    int ReadTimeout(KMBHidHandle device, uint8_t* data, size_t length, int milliseconds) override
    {
        return inner_.ReadTimeout(device, data, length, milliseconds);
    }
    void Close(KMBHidHandle device) override { inner_.Close(device); }

private:
    FakeHidApi& inner_;
};

// Input items of `count` reports of `size` bits, `items` times over, under report id 0x0A.
std::vector<uint8_t> Descriptor(uint32_t size, uint32_t count, int items)
{
    auto put32 = [](std::vector<uint8_t>& out, uint8_t prefix, uint32_t value) {
        out.push_back(prefix);
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(value >> (8 * b)));
    };
    std::vector<uint8_t> out = {0x06, 0x01, 0xFF, 0x09, 0x00, 0xA1, 0x01, 0x85, 0x0A};
    put32(out, 0x77, size);   // report size, 4 bytes
    put32(out, 0x97, count);  // report count, 4 bytes
    for (int i = 0; i < items; ++i) {
        out.push_back(0x81);
        out.push_back(0x02);
    }
    out.push_back(0xC0);
    return out;
}

}  // namespace

using HidReportBoundsTest = DeviceLinkTest;

TEST_F(HidReportBoundsTest, ReportLengthFromAMalformedDescriptorNeverWrapsToASmallOne)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> descriptor;
        size_t atLeast;
    };
    const std::vector<Case> cases = {
        {"15 bytes", Descriptor(8, 15, 1), 16},
        // 2^32-1 bits times 2^32-1 reports, three times over: the sum passes 2^64.
        {"sizes past 2^64", Descriptor(0xFFFFFFFF, 0xFFFFFFFF, 3), 1025},
        {"one huge item", Descriptor(0xFFFFFFFF, 0x10, 1), 1025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(KMBMaxInputReportLength(c.descriptor), c.atLeast);
    }
    EXPECT_EQ(KMBMaxInputReportLength(Descriptor(8, 15, 1)), 16u);
}

// A collection opens when its reports can hold a key report and fit a reader node; one that cannot is
// closed again at once.
TEST_F(HidReportBoundsTest, CollectionWithReportsShorterThanAKeyReportOrLongerThanAReaderNodeIsRefused)
{
    struct Case {
        size_t length;
        bool opens;
    };
    for (const Case& c : {Case{1, false}, Case{8, false}, Case{9, true}, Case{16, true}, Case{1024, true},
                          Case{1025, false}, Case{size_t{1} << 37, false}}) {
        SCOPED_TRACE(c.length);
        FakeHidApi hid;
        SimulatedReceiverIdentity identity;
        identity.inputReportLength = c.length;
        SimulatedReceiver receiver(identity);
        hid.Add(receiver);
        KMBSetHidApi(&hid);
        KMBHidDevice* device =
            hid_open_by_usage(KMB_VENDOR_ID, KMB_PID_PRESENTER, KMB_USAGE_PAGE, KMB_USAGE, nullptr);
        EXPECT_EQ(device != nullptr, c.opens);
        EXPECT_EQ(hid.Opens(), 1);
        // A refused collection is not left open.
        if (device != nullptr) {
            EXPECT_EQ(device->maxInputReportLength, c.length);
            hid.Close(device->handle);
            delete device;
        }
        EXPECT_EQ(hid.Opens(), hid.Closes());
        KMBSetHidApi(&hid_);
    }
}

// The running library refuses such a receiver with its log line and goes the way of a missing one: the
// controller hears that the receiver is off line, and nothing stays open.
class RefusedReceiverTest : public DeviceLinkTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(RefusedReceiverTest, IsLoggedReportedOffLineAndNeverKeptOpen)
{
    const size_t length = GetParam();
    AddReceiver(KMB_PID_PRESENTER, length);
    UseFakeClock();
    Start();
    const std::string refusal = std::string("hid_open_by_usage() Report too ") +
                                (length < KMB_KEY_REPORT_LENGTH ? "short" : "long") +
                                " InputLength:" + std::to_string(length);
    EXPECT_TRUE(WaitForLog(refusal));
    // The command sender inside its attempt to open; the attempt fails, and the controller hears of it.
    ASSERT_TRUE(clock_->WaitForSleepCalls(startCalls_ + 1));
    ASSERT_TRUE(Step(10, 1));
    EXPECT_EQ(controller_.OffLines(), 1);
    EXPECT_TRUE(WaitForLog("ThreadSendCmdFunc() Call InitHidManager() Error,irstCode = -1!"));
    EXPECT_FALSE(IsHidDeviceOpen());
    EXPECT_EQ(GetHidDeviceType(), KMB_HID_TYPE_NONE);
    EXPECT_EQ(hid_.Opens(), hid_.Closes());
    EXPECT_EQ(hid_.Reads(), 0);
}

INSTANTIATE_TEST_SUITE_P(ReportLengths, RefusedReceiverTest,
                         ::testing::Values(size_t{1}, size_t{8}, size_t{1025}),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::to_string(info.param);
                         });

TEST_F(HidReportBoundsTest, ShortWritesCountAsFailuresAndTheSixthDropsTheDevice)
{
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_PRESENTER);
    ShortWritingHidApi hid(hid_);
    KMBSetHidApi(&hid);
    KMBHidDevice* device =
        hid_open_by_usage(KMB_VENDOR_ID, KMB_PID_PRESENTER, KMB_USAGE_PAGE, KMB_USAGE, nullptr);
    ASSERT_NE(device, nullptr);
    const DeviceCommandReport heartBeat = KMBBuildMouseMode(KMBPacketForm::Mac, 1, 0);

    // Five short writes, then the whole report.
    hid.shortWritesLeft = 5;
    EXPECT_EQ(hid_Send(device, heartBeat.bytes.data(), static_cast<int>(heartBeat.length)),
              static_cast<int>(KMB_INPUT_REPORT_LENGTH));
    EXPECT_EQ(hid.writes, 6);
    EXPECT_EQ(receiver.Writes().size(), 1u);
    EXPECT_FALSE(device->disconnected.load());

    // A receiver that keeps taking part of each report: six tries, then the device is dropped.
    hid.writes = 0;
    hid.shortWritesLeft = 1000;
    EXPECT_EQ(hid_Send(device, heartBeat.bytes.data(), static_cast<int>(heartBeat.length)), -1);
    EXPECT_EQ(hid.writes, 6);
    EXPECT_TRUE(device->disconnected.load());

    hid.Close(device->handle);
    delete device;
    KMBSetHidApi(&hid_);
}
