/*
 * Pins down the byte formats exchanged with the device, using fixed expected bytes and values.
 * Outgoing commands are built in a Windows and a Mac form that share their header and payload and
 * differ in length; they are then laid out into reports of fixed size and decoded again. Incoming
 * reports are decoded into link state, device kind, keys, motion and battery, or into a version
 * answer, which reuses the same bytes with another meaning. The value helpers in between turn
 * times, strengths and speeds into the units the packets carry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/KMBProtocol.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes just the part Packet() exposes, so a comparison checks the packet's length together with
// its bytes.
Bytes ToBytes(const DeviceCommandReport& packet)
{
    return Bytes(packet.Packet().begin(), packet.Packet().end());
}

// Fills up with zeros to the given length. A length below the current size would cut bytes off, so
// callers pass at least what they have.
Bytes Padded(Bytes bytes, size_t length)
{
    bytes.resize(length, 0);
    return bytes;
}

struct PacketCase {
    std::string name;
    std::function<DeviceCommandReport()> build;
    Bytes expected;
};

TEST(ProtocolPackets, EveryCommandInBothForms)
{
    using F = KMBPacketForm;
    // All packets start with 0x0A 0xB2, then a payload length of 2 or 4, then the command code.
    // Values of two bytes go low byte first: 60000 is 0xEA60 and is sent as 60 EA, and 0x0123 as
    // 23 01. The key code packets have a fixed 3 ahead of the code. In the "low byte kept" case,
    // 0x1FF and -1 both come out as 0xFF.
    const std::vector<PacketCase> cases = {
        {"win mouse mode", [] { return KMBBuildMouseMode(F::Windows, 1, 0); },
         Padded({0x0A, 0xB2, 0x02, 0x50, 0x01, 0x00}, 16)},
        {"win motor", [] { return KMBBuildMotor(F::Windows, 100, 50); },
         Padded({0x0A, 0xB2, 0x04, 0xD2, 0x64, 0x00, 0x32}, 16)},
        {"win sensitivity", [] { return KMBBuildSensitivity(F::Windows, 60, 100); },
         Padded({0x0A, 0xB2, 0x04, 0xD3, 0x3C, 0x64}, 16)},
        {"win standby",
         [] { return KMBBuildStandbyTime(F::Windows, 60000, 1000); },
         {0x0A, 0xB2, 0x04, 0xD4, 0x60, 0xEA, 0xE8, 0x03}},
        {"win version", [] { return KMBBuildVersionRequest(F::Windows); },
         Padded({0x0A, 0xB2, 0x04, 0xD5}, 16)},
        {"win key code", [] { return KMBBuildKeyCode(F::Windows, 7); },
         Padded({0x0A, 0xB2, 0x04, 0x51, 0x03, 0x07}, 16)},
        {"mac mouse mode",
         [] { return KMBBuildMouseMode(F::Mac, 1, 1); },
         {0x0A, 0xB2, 0x02, 0x50, 0x01, 0x01, 0x00}},
        {"mac motor",
         [] { return KMBBuildMotor(F::Mac, 0x0123, 70); },
         {0x0A, 0xB2, 0x04, 0xD2, 0x23, 0x01, 0x46}},
        {"mac sensitivity",
         [] { return KMBBuildSensitivity(F::Mac, 240, 20); },
         {0x0A, 0xB2, 0x04, 0xD3, 0xF0, 0x14, 0x00}},
        {"mac standby",
         [] { return KMBBuildStandbyTime(F::Mac, KMB_LINKED_SLEEP_UNITS, KMB_UNLINKED_SLEEP_UNITS); },
         {0x0A, 0xB2, 0x04, 0xD4, 0x60, 0xEA, 0xE8, 0x03, 0x00}},
        {"mac version",
         [] { return KMBBuildVersionRequest(F::Mac); },
         {0x0A, 0xB2, 0x04, 0xD5, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"mac key code",
         [] { return KMBBuildKeyCode(F::Mac, 0x0C); },
         {0x0A, 0xB2, 0x04, 0x51, 0x03, 0x0C, 0x00}},
        // Values computed as int keep their low byte.
        {"low byte kept",
         [] { return KMBBuildSensitivity(F::Mac, 0x1FF, -1); },
         {0x0A, 0xB2, 0x04, 0xD3, 0xFF, 0xFF, 0x00}},
    };
    for (const PacketCase& c : cases) {
        // Comparing whole vectors also catches a missing or extra zero at the end, which is where
        // the two forms differ for the same command.
        EXPECT_EQ(ToBytes(c.build()), c.expected) << c.name;
    }
}

TEST(ProtocolPackets, WindowsValuesFromMilliseconds)
{
    // Sleep times as the Windows program passes them: 600000 and 10000 ms.
    DeviceCommandReport standby = KMBBuildStandbyTime(
        KMBPacketForm::Windows, KMBTenMsUnits(KMB_LINKED_SLEEP_MS), KMBTenMsUnits(KMB_UNLINKED_SLEEP_MS));
    // Bytes 0 to 3 are the header, so the two times are in bytes 4 to 7. 600000 ms become 60000
    // units, or 0xEA60, and 10000 ms become 1000, or 0x03E8.
    EXPECT_EQ(Bytes(standby.bytes.begin() + 4, standby.bytes.begin() + 8), (Bytes{0x60, 0xEA, 0xE8, 0x03}));
    EXPECT_EQ(KMBTenMsUnits(KMB_LINKED_SLEEP_MS), KMB_LINKED_SLEEP_UNITS);
    EXPECT_EQ(KMBTenMsUnits(KMB_UNLINKED_SLEEP_MS), KMB_UNLINKED_SLEEP_UNITS);

    // Test vibration of 1000 ms at medium strength on a receiver with a device variant.
    DeviceCommandReport motor =
        KMBBuildMotor(KMBPacketForm::Windows, KMBTenMsUnits(1000), KMBVibrationDuty(2, 1));
    // 1000 ms are 100 units, sent as 64 00, and strength 2 gives a duty of 50, which is 0x32.
    EXPECT_EQ(Bytes(motor.bytes.begin() + 4, motor.bytes.begin() + 7), (Bytes{0x64, 0x00, 0x32}));
}

TEST(ProtocolValues, TenMsUnits)
{
    // Division drops the remainder, so 9 ms become 0 and not 1. 655350 ms give 65535, the largest
    // value two bytes can hold; 655360 would give 65536 and wrap to 0 if it were not held back.
    const std::vector<std::pair<uint32_t, uint16_t>> cases = {
        {0, 0},
        {9, 0},
        {10, 1},
        {1000, 100},
        {655350, 65535},
        // Beyond two bytes the time is held at the largest, not wrapped to a short one.
        {655360, 65535},
        {4000000000u, 65535},
    };
    for (auto [ms, units] : cases) {
        EXPECT_EQ(KMBTenMsUnits(ms), units) << ms;
    }
}

TEST(ProtocolValues, VibrationDuty)
{
    struct Case {
        int strength, variant, duty;
    };
    // With a non-zero variant, strengths 1, 2 and 3 map to 30, 50 and 70, and other strengths give
    // 10. With variant 0 the strength is passed through unchanged, so 70 stays 70 and 3 is a duty
    // of just 3.
    const std::vector<Case> cases = {
        {1, 1, 30},
        {2, 1, 50},
        {3, 1, 70},
        {0, 1, 10},
        {4, 1, 10},
        // The device finder sets the variant to -1 for mouse kinds: still non-zero.
        {2, -1, 50},
        {1, 0, 1},
        {3, 0, 3},
        {70, 0, 70},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KMBVibrationDuty(c.strength, c.variant), c.duty) << c.strength << "/" << c.variant;
    }
}

TEST(ProtocolValues, PointerSpeed)
{
    struct Case {
        int kind, speed;
        std::optional<std::pair<int, int>> expected;
    };
    // For the presenter the expected dpi is 110 minus the speed, so 50 gives 60 and a higher speed
    // means a lower number. For the wireless mouse it is 80 plus twice the speed, so 50 gives 180.
    // The rate is fixed per kind at 100 or 20. The wired mouse and unknown kinds have no setting
    // at all.
    const std::vector<Case> cases = {
        {KMB_PRESENTER, 50, {{60, 100}}},     {KMB_PRESENTER, 0, {{110, 100}}},
        {KMB_PRESENTER, 80, {{30, 100}}},     {KMB_WIRLESS_MOUSE, 0, {{80, 20}}},
        {KMB_WIRLESS_MOUSE, 80, {{240, 20}}}, {KMB_WIRLESS_MOUSE, 50, {{180, 20}}},
        {KMB_WIRED_MOUSE, 50, std::nullopt},  {-1, 50, std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = KMBSensitivityForKind(c.kind, c.speed);
        // Checked before the values are read, because looking into an empty optional is undefined.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.kind << "/" << c.speed;
        if (got) {
            EXPECT_EQ(got->dpi, c.expected->first) << c.kind << "/" << c.speed;
            EXPECT_EQ(got->rate, c.expected->second) << c.kind << "/" << c.speed;
        }
    }
}

TEST(ProtocolIdentity, ProductIds)
{
    // The order of this list is part of what is checked, not only its content.
    EXPECT_EQ(KMB_PRODUCT_IDS, (std::array<uint16_t, 3>{0x0178, 0x0180, 0x0181}));
    EXPECT_EQ(KMBDeviceKindForPid(0x0178), KMB_PRESENTER);
    EXPECT_EQ(KMBDeviceKindForPid(0x0180), KMB_WIRLESS_MOUSE);
    EXPECT_EQ(KMBDeviceKindForPid(0x0181), KMB_WIRED_MOUSE);
    // An id between two known ones yields -1, so the lookup matches exact ids and not a range.
    EXPECT_EQ(KMBDeviceKindForPid(0x0179), -1);
    EXPECT_EQ(KMBHidDeviceTypeForPid(0x0178), KMB_HID_TYPE_PRESENTER);
    EXPECT_EQ(KMBHidDeviceTypeForPid(0x0180), KMB_HID_TYPE_MOUSE);
    // The wired mouse has a device kind of its own but no HID type, so the two lookups can't stand
    // in for each other.
    EXPECT_EQ(KMBHidDeviceTypeForPid(0x0181), KMB_HID_TYPE_NONE);
}

TEST(ProtocolLayout, PacketIntoReports)
{
    // A Windows packet into the usual 33-byte output report: one write, zero-padded.
    DeviceCommandReport heart = KMBBuildMouseMode(KMBPacketForm::Windows, 1, 0);
    Bytes one = KMBLayOutReports(heart.Packet(), 33);
    // The count rounds up: 16 bytes fill part of one 33-byte report, and 40 bytes need two.
    EXPECT_EQ(KMBReportCount(16, 33), 1u);
    EXPECT_EQ(one, Padded(ToBytes(heart), 33));

    // A packet longer than a report goes out as consecutive chunks.
    Bytes packet(40);
    for (size_t i = 0; i < packet.size(); ++i) {
        // Counting from 1 keeps every packet byte non-zero, so data can't be mistaken for padding.
        packet[i] = static_cast<uint8_t>(i + 1);
    }
    Bytes two = KMBLayOutReports(packet, 33);
    ASSERT_EQ(two.size(), 66u);
    EXPECT_EQ(KMBReportCount(40, 33), 2u);
    EXPECT_EQ(Bytes(two.begin(), two.begin() + 33), Bytes(packet.begin(), packet.begin() + 33));
    // The second report continues with packet byte 33 and repeats no header. It carries the last 7
    // bytes and 26 zeros.
    EXPECT_EQ(Bytes(two.begin() + 33, two.end()), Padded(Bytes(packet.begin() + 33, packet.end()), 33));

    // A packet that fills a report exactly adds no empty second one. A report length of 0 or an
    // empty packet gives an empty result, so the length is never used as a divisor or step when it
    // is 0.
    EXPECT_EQ(KMBLayOutReports(Bytes(33, 1), 33).size(), 33u);
    EXPECT_TRUE(KMBLayOutReports(packet, 0).empty());
    EXPECT_TRUE(KMBLayOutReports({}, 33).empty());
}

// The macOS program's packets are 7 bytes, 9 for the standby time and the version request; the Windows
// program's 16, 8 for the standby time.
TEST(ProtocolCommandBuild, PacketLengthsOfEachForm)
{
    struct Case {
        const char* name;
        // The table entries are lambdas without captures, which is what lets them convert to this
        // plain function pointer.
        DeviceCommandReport (*build)(KMBPacketForm);
        size_t windows;
        size_t mac;
    };
    const Case cases[] = {
        {"mouse mode", [](KMBPacketForm f) { return KMBBuildMouseMode(f, 1, 0); }, 16, 7},
        {"motor", [](KMBPacketForm f) { return KMBBuildMotor(f, 100, 50); }, 16, 7},
        {"sensitivity", [](KMBPacketForm f) { return KMBBuildSensitivity(f, 100, 20); }, 16, 7},
        {"standby time", [](KMBPacketForm f) { return KMBBuildStandbyTime(f, 60000, 1000); }, 8, 9},
        {"version", [](KMBPacketForm f) { return KMBBuildVersionRequest(f); }, 16, 9},
        {"key code", [](KMBPacketForm f) { return KMBBuildKeyCode(f, 0x28); }, 16, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is the packet's own length, before it is padded to the size of a report.
        EXPECT_EQ(c.build(KMBPacketForm::Windows).length, c.windows);
        EXPECT_EQ(c.build(KMBPacketForm::Mac).length, c.mac);
    }
}

TEST(ProtocolCommandDecode, BuiltPacketsReadBack)
{
    for (KMBPacketForm form : {KMBPacketForm::Windows, KMBPacketForm::Mac}) {
        auto decode = [](const DeviceCommandReport& p) {
            // Decoding starts from the padded 33-byte report, as a receiver would see it. The
            // zeros hide the difference in length, so both forms must read back alike.
            return KMBDecodeCommandReport(KMBLayOutReports(p.Packet(), 33));
        };

        DecodedCommand mode = decode(KMBBuildMouseMode(form, 1, 1));
        EXPECT_TRUE(mode.valid);
        EXPECT_EQ(mode.commandCode, HID_CMD_MOUSE_MODE);
        EXPECT_EQ(mode.payloadLength, 2);
        EXPECT_EQ(mode.mode1, 1);
        EXPECT_EQ(mode.model2, 1);

        DecodedCommand motor = decode(KMBBuildMotor(form, 300, 70));
        EXPECT_EQ(motor.commandCode, HID_CMD_MOTOR);
        EXPECT_EQ(motor.payloadLength, 4);
        // 300 is 0x012C, so both bytes of the time have to be put together in the right order; a
        // value below 256 would not show a lost high byte.
        EXPECT_EQ(motor.motorTimeUnits, 300);
        EXPECT_EQ(motor.duty, 70);

        DecodedCommand speed = decode(KMBBuildSensitivity(form, 60, 100));
        EXPECT_EQ(speed.commandCode, HID_CMD_SENSITIVITY);
        EXPECT_EQ(speed.dpi, 60);
        EXPECT_EQ(speed.rate, 100);

        DecodedCommand standby = decode(KMBBuildStandbyTime(form, 60000, 1000));
        EXPECT_EQ(standby.commandCode, HID_CMD_STANDBY_TIME);
        EXPECT_EQ(standby.connectTimeOutUnits, 60000);
        EXPECT_EQ(standby.unConnectTimeOutUnits, 1000);

        DecodedCommand key = decode(KMBBuildKeyCode(form, 9));
        EXPECT_EQ(key.commandCode, HID_CMD_KEY_CODE);
        // The key code is the second payload byte, behind the fixed 3. A decoder reading the first
        // one would report 3 for each key.
        EXPECT_EQ(key.payload[0], 3);
        EXPECT_EQ(key.keyCode, 9);

        DecodedCommand version = decode(KMBBuildVersionRequest(form));
        EXPECT_TRUE(version.valid);
        EXPECT_EQ(version.commandCode, HID_CMD_VERSION);
        // The version request carries no values, yet it announces four payload bytes, all of them
        // zero.
        EXPECT_EQ(version.payloadLength, 4);
    }

    // These fail for three different reasons: a wrong first byte, a wrong second byte, and a
    // report that ends before the command code.
    EXPECT_FALSE(KMBDecodeCommandReport(Bytes{0x0B, 0xB2, 0x04, 0xD3}).valid);
    EXPECT_FALSE(KMBDecodeCommandReport(Bytes{0x0A, 0x00, 0x04, 0xD3}).valid);
    EXPECT_FALSE(KMBDecodeCommandReport(Bytes{0x0A, 0xB2, 0x04}).valid);
    // A short report reads as zero past its end.
    DecodedCommand shortMotor = KMBDecodeCommandReport(Bytes{0x0A, 0xB2, 0x04, 0xD2, 0x64});
    EXPECT_TRUE(shortMotor.valid);
    // The report ends after the low byte 0x64. The missing high byte reads as 0, so the time is
    // 100 and the duty 0.
    EXPECT_EQ(shortMotor.motorTimeUnits, 100);
    EXPECT_EQ(shortMotor.duty, 0);
}

// One raw report with the fields expected from it. For refused reports the expected values are the
// defaults: not linked, no kind, and zeros.
struct InputCase {
    std::string name;
    Bytes report;
    bool valid;
    bool linked;
    std::optional<int> kind;
    uint8_t keyCode;
    bool charging;
    int x;
    int y;
};

TEST(ProtocolInputDecode, LinkKeysAndMotion)
{
    // In byte 1, bit 0 means linked, bit 1 presenter and bit 2 mouse, so 0x03 is a linked
    // presenter and 0x05 a linked mouse. Byte 4 holds the key code in its low seven bits and
    // charging in the top one: 0x8C is code 12 while charging. Bytes 6 and 7 are signed motion, so
    // 0xFF is -1 and 0x80 is -128. Keys and motion are decoded even without a link. An ordinary
    // report needs at least nine bytes.
    const std::vector<InputCase> cases = {
        {"Do press on a linked presenter",
         {0x0A, 0x03, 0x00, 0x04, 0x04, 0, 0, 0, 0},
         true,
         true,
         KMB_PRESENTER,
         4,
         false,
         0,
         0},
        {"Do release", {0x0A, 0x03, 0x00, 0x04, 0x00, 0, 0, 0, 0}, true, true, KMB_PRESENTER, 0, false, 0, 0},
        {"linked mouse kind",
         {0x0A, 0x05, 0x00, 0x04, 0x00, 0, 0, 0, 0},
         true,
         true,
         KMB_WIRLESS_MOUSE,
         0,
         false,
         0,
         0},
        {"linked, kind bits clear",
         {0x0A, 0x01, 0x00, 0x04, 0x00, 0, 0, 0, 0},
         true,
         true,
         std::nullopt,
         0,
         false,
         0,
         0},
        {"both kind bits: presenter wins",
         {0x0A, 0x07, 0, 0, 0, 0, 0, 0, 0},
         true,
         true,
         KMB_PRESENTER,
         0,
         false,
         0,
         0},
        {"not linked whatever the rest holds",
         {0x0A, 0x00, 0xFF, 0xFF, 0x04, 1, 5, 5, 1},
         true,
         false,
         std::nullopt,
         4,
         false,
         5,
         5},
        {"kind bit without link bit",
         {0x0A, 0x02, 0, 0, 0, 0, 0, 0, 0},
         true,
         false,
         std::nullopt,
         0,
         false,
         0,
         0},
        {"motion -1 and extremes",
         {0x0A, 0x03, 0, 0, 0, 0, 0xFF, 0x80, 0},
         true,
         true,
         KMB_PRESENTER,
         0,
         false,
         -1,
         -128},
        {"motion positive",
         {0x0A, 0x03, 0, 0, 0, 0, 0x7F, 0x01, 0},
         true,
         true,
         KMB_PRESENTER,
         0,
         false,
         127,
         1},
        {"charging bit with a key combination",
         {0x0A, 0x03, 0, 0, 0x8C, 0, 0, 0, 0},
         true,
         true,
         KMB_PRESENTER,
         12,
         true,
         0,
         0},
        {"other report id", {0x0B, 0x03, 0, 0, 0x04, 0, 0, 0, 0}, false, false, std::nullopt, 0, false, 0, 0},
        {"empty", {}, false, false, std::nullopt, 0, false, 0, 0},
        // Short reports are refused rather than read with the missing bytes as 0.
        {"two bytes", {0x0A, 0x03}, false, false, std::nullopt, 0, false, 0, 0},
        {"one byte short of otherKeyEventType", {0x0A, 0x03, 0, 0, 0x04, 0, 0xFF, 0xFF}, false, false,
         std::nullopt, 0, false, 0, 0},
        {"report id alone", {0x0A}, false, false, std::nullopt, 0, false, 0, 0},
    };
    for (const InputCase& c : cases) {
        DeviceInputReport r = KMBDecodeInputReport(c.report);
        EXPECT_EQ(r.valid, c.valid) << c.name;
        EXPECT_EQ(r.linked, c.linked) << c.name;
        // The kind comes from the decoded report and is empty unless the link bit is set, even
        // when a kind bit is.
        EXPECT_EQ(KMBLinkedDeviceKind(r), c.kind) << c.name;
        EXPECT_EQ(r.keyCode, c.keyCode) << c.name;
        EXPECT_EQ(r.charging, c.charging) << c.name;
        EXPECT_EQ(r.mousePointX, c.x) << c.name;
        EXPECT_EQ(r.mousePointY, c.y) << c.name;
        EXPECT_FALSE(r.versionAnswer) << c.name;
    }
}

TEST(ProtocolInputDecode, RawFieldsAndBattery)
{
    // Each field gets a different value, so swapped offsets would show. The fields end at byte 8;
    // the nines after it must have no effect on the result.
    DeviceInputReport r = KMBDecodeInputReport(Bytes{0x0A, 0x05, 0x34, 0x02, 0x81, 0x07, 0x02, 0xFE,
                                                     KMB_OTHER_KEY_SCROLL_FORWARD, 9, 9, 9, 9, 9, 9, 9});
    EXPECT_EQ(r.reportId, 0x0A);
    EXPECT_EQ(r.isConnect, 0x05);
    // Bytes 2 and 3 are 34 02, low byte first, which gives 0x0234.
    EXPECT_EQ(r.adcValue, 0x0234);
    EXPECT_EQ(r.keyEventType, 0x81);
    // Byte 4 is 0x81: the top bit reports charging and is removed, leaving key code 1.
    EXPECT_EQ(r.keyCode, KMB_KEY_PAGE_UP);
    EXPECT_TRUE(r.charging);
    EXPECT_EQ(r.auxStatus, 0x07);
    EXPECT_EQ(r.mousePointX, 2);
    EXPECT_EQ(r.mousePointY, -2);
    EXPECT_EQ(r.otherKeyEventType, KMB_OTHER_KEY_SCROLL_FORWARD);
    EXPECT_TRUE(r.mouseBit);
    EXPECT_FALSE(r.presenterBit);

    // adc 0x0400 is 4.8 V; the macOS program keeps the integer part.
    EXPECT_DOUBLE_EQ(KMBDecodeInputReport(Bytes{0x0A, 0x03, 0x00, 0x04, 0, 0, 0, 0, 0}).batteryVolts, 4.8);
    // 853 reads 3.998 V: just under 4.
    EXPECT_EQ(
        static_cast<int>(KMBDecodeInputReport(Bytes{0x0A, 0x03, 0x55, 0x03, 0, 0, 0, 0, 0}).batteryVolts), 3);
    // Volts are the raw value divided by 1024 and multiplied by 4.8. The largest raw value gives
    // about 307.2, so the result is not limited to a plausible battery voltage.
    EXPECT_DOUBLE_EQ(KMBDecodeInputReport(Bytes{0x0A, 0x03, 0xFF, 0xFF, 0, 0, 0, 0, 0}).batteryVolts,
                     65535.0 / 1024 * 4.8);
}

TEST(ProtocolInputDecode, VersionAnswer)
{
    // The version is byte 3 XOR 0x81: 0x80 gives 1, 0x81 gives 0, 0x83 gives 2 and 0x01 gives
    // 0x80.
    const std::vector<std::pair<uint8_t, int>> cases = {
        {0x80, KMB_VERSION_LOW_CONFIG}, {0x81, 0}, {0x83, 2}, {0x01, 0x80}};
    for (auto [byte3, version] : cases) {
        // 0xD5 in byte 1, where other reports keep their link bits, is what marks a version
        // answer.
        DeviceInputReport r = KMBDecodeInputReport(Bytes{0x0A, 0xD5, 0x00, byte3, 0, 0, 0, 0, 0});
        EXPECT_TRUE(r.valid);
        EXPECT_TRUE(r.versionAnswer);
        EXPECT_EQ(r.version, version) << int(byte3);
        // 0xD5 has the link and mouse bits set, yet is no link report.
        EXPECT_FALSE(r.linked);
        EXPECT_FALSE(KMBLinkedDeviceKind(r).has_value());
    }
    // The report id is checked first, so the same 0xD5 behind another id is no version answer.
    EXPECT_FALSE(KMBDecodeInputReport(Bytes{0x0B, 0xD5, 0x00, 0x80}).versionAnswer);
    // A version answer needs bytes 0-3 only; without byte 3 it would read as 0x00 ^ 0x81 = 129.
    const DeviceInputReport shortest = KMBDecodeInputReport(Bytes{0x0A, 0xD5, 0x00, 0x80});
    EXPECT_TRUE(shortest.valid);
    EXPECT_EQ(shortest.version, KMB_VERSION_LOW_CONFIG);
    // Cut before byte 3, the answer is refused as a whole and version stays 0. As 0 is also what a
    // byte of 0x81 decodes to, a caller has to look at versionAnswer before using the number.
    for (const Bytes& cut : {Bytes{0x0A, 0xD5}, Bytes{0x0A, 0xD5, 0x00}}) {
        const DeviceInputReport r = KMBDecodeInputReport(cut);
        EXPECT_FALSE(r.valid) << cut.size();
        EXPECT_FALSE(r.versionAnswer) << cut.size();
        EXPECT_EQ(r.version, 0) << cut.size();
    }
}

}  // namespace
