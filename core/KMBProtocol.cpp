/*
 * Turns commands for the receiver into byte packets and turns received bytes back into plain
 * structs. Builders start from one shared header and write their payload from byte 4 on; the
 * finished packet can then be split into fixed-size output reports. Two decoders go the other way,
 * one for command packets and one for input reports, and both check the leading bytes before they
 * fill any field. Small conversions supply the builders' arguments. Nothing here keeps state
 * between calls, so functions may be called in any order.
 */
#include "core/KMBProtocol.h"

#include <algorithm>

namespace {

constexpr size_t kHeaderLength = 4;

// Wraps instead of clamping: 256 becomes 0 and -1 becomes 255, so callers must pass values that
// already fit.
uint8_t LowByte(int value) { return static_cast<uint8_t>(value & 0xFF); }

// The array starts zeroed, so payload bytes a builder leaves alone go out as 0. Length depends on
// form and command, never on how much payload is written.
DeviceCommandReport StartPacket(KMBPacketForm form, uint8_t commandCode)
{
    DeviceCommandReport packet;
    packet.length = KMBPacketLength(form, commandCode);
    packet.bytes[0] = KMB_REPORT_ID;
    packet.bytes[1] = KMB_COMMAND_MARKER;
    // The receiver expects 4 here even for commands with less or no payload.
    packet.bytes[2] = commandCode == HID_CMD_MOUSE_MODE ? 2 : 4;
    packet.bytes[3] = commandCode;
    return packet;
}

// Low byte first whatever the host's byte order: 60000 (0xEA60) is stored as 0x60, 0xEA. Le16
// reverses this.
void PutLe16(DeviceCommandReport& packet, size_t at, uint16_t value)
{
    packet.bytes[at] = static_cast<uint8_t>(value & 0xFF);
    packet.bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t Le16(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

int KMBDeviceKindForPid(uint16_t productId)
{
    switch (productId) {
        case KMB_PID_PRESENTER:
            return KMB_PRESENTER;
        case KMB_PID_WIRELESS_MOUSE:
            return KMB_WIRLESS_MOUSE;
        case KMB_PID_WIRED_MOUSE:
            return KMB_WIRED_MOUSE;
        default:
            return -1;
    }
}

int KMBHidDeviceTypeForPid(uint16_t productId)
{
    switch (productId) {
        case KMB_PID_PRESENTER:
            return KMB_HID_TYPE_PRESENTER;
        case KMB_PID_WIRELESS_MOUSE:
            return KMB_HID_TYPE_MOUSE;
        default:
            return KMB_HID_TYPE_NONE;
    }
}

// Must cover the last byte each builder writes: the motor command ends at byte 6, just inside the
// 7-byte Mac form, and the standby time ends at byte 7, filling the 8-byte Windows form.
size_t KMBPacketLength(KMBPacketForm form, uint8_t commandCode)
{
    if (form == KMBPacketForm::Windows) {
        return commandCode == HID_CMD_STANDBY_TIME ? 8 : 16;
    }
    return (commandCode == HID_CMD_STANDBY_TIME || commandCode == HID_CMD_VERSION) ? 9 : 7;
}

DeviceCommandReport KMBBuildMouseMode(KMBPacketForm form, int mode1, int model2)
{
    DeviceCommandReport packet = StartPacket(form, HID_CMD_MOUSE_MODE);
    packet.bytes[4] = LowByte(mode1);
    packet.bytes[5] = LowByte(model2);
    return packet;
}

DeviceCommandReport KMBBuildMotor(KMBPacketForm form, uint16_t timeUnits, int duty)
{
    DeviceCommandReport packet = StartPacket(form, HID_CMD_MOTOR);
    PutLe16(packet, 4, timeUnits);
    packet.bytes[6] = LowByte(duty);
    return packet;
}

DeviceCommandReport KMBBuildSensitivity(KMBPacketForm form, int dpi, int rate)
{
    DeviceCommandReport packet = StartPacket(form, HID_CMD_SENSITIVITY);
    packet.bytes[4] = LowByte(dpi);
    packet.bytes[5] = LowByte(rate);
    return packet;
}

DeviceCommandReport KMBBuildStandbyTime(KMBPacketForm form, uint16_t connectTimeOutUnits,
                                        uint16_t unConnectTimeOutUnits)
{
    DeviceCommandReport packet = StartPacket(form, HID_CMD_STANDBY_TIME);
    PutLe16(packet, 4, connectTimeOutUnits);
    PutLe16(packet, 6, unConnectTimeOutUnits);
    return packet;
}

DeviceCommandReport KMBBuildVersionRequest(KMBPacketForm form) { return StartPacket(form, HID_CMD_VERSION); }

DeviceCommandReport KMBBuildKeyCode(KMBPacketForm form, int keyCode)
{
    DeviceCommandReport packet = StartPacket(form, HID_CMD_KEY_CODE);
    // KMBDecodeCommandReport reads the key code from byte 5; this byte shows up there only in the
    // raw payload.
    packet.bytes[4] = 3;
    packet.bytes[5] = LowByte(keyCode);
    return packet;
}

// The cap comes before the narrowing, which would otherwise wrap 655360 ms (65536 units) to 0.
// Division drops the remainder, so 19 ms gives 1 unit.
uint16_t KMBTenMsUnits(uint32_t ms) { return static_cast<uint16_t>(std::min<uint32_t>(ms / 10, 0xFFFF)); }

// A higher speed gives a lower dpi here: speed 10 yields 100, speed 60 yields 50. Above 110 the
// result is negative and would wrap in the packet's single byte.
KMBSensitivity KMBPresenterSensitivity(int speed) { return {110 - speed, 100}; }

// Speed 10 yields dpi 100. The packet byte holds this up to speed 87 (254); 88 gives 256, which
// would be sent as 0.
KMBSensitivity KMBMouseSensitivity(int speed) { return {2 * speed + 80, 20}; }

std::optional<KMBSensitivity> KMBSensitivityForKind(int deviceKind, int speed)
{
    switch (deviceKind) {
        case KMB_PRESENTER:
            return KMBPresenterSensitivity(speed);
        case KMB_WIRLESS_MOUSE:
            return KMBMouseSensitivity(speed);
        default:
            return std::nullopt;
    }
}

// Variant 0 passes any strength through unchecked; for other variants a strength outside 1 to 3
// falls back to duty 10.
int KMBVibrationDuty(int strength, int deviceVariant)
{
    if (deviceVariant == 0) {
        return strength;
    }
    switch (strength) {
        case 1:
            return 30;
        case 2:
            return 50;
        case 3:
            return 70;
        default:
            return 10;
    }
}

size_t KMBReportCount(size_t packetLength, size_t reportLength)
{
    if (reportLength == 0) {
        return 0;
    }
    // Rounds up so a partly filled last report still counts: 16 bytes in 7-byte reports give 22 /
    // 7 = 3.
    return (packetLength + reportLength - 1) / reportLength;
}

std::vector<uint8_t> KMBLayOutReports(std::span<const uint8_t> packet, size_t reportLength)
{
    // The rounded-up size is never below the packet's, so the copy fits. With 16 bytes and 7-byte
    // reports, 21 bytes are allocated and the last 5 stay zero.
    std::vector<uint8_t> reports(KMBReportCount(packet.size(), reportLength) * reportLength, 0);
    if (!reports.empty()) {
        std::copy(packet.begin(), packet.end(), reports.begin());
    }
    return reports;
}

DecodedCommand KMBDecodeCommandReport(std::span<const uint8_t> report)
{
    DecodedCommand command;
    // The size test must come first, as it protects the indexing after it.
    if (report.size() < kHeaderLength || report[0] != KMB_REPORT_ID || report[1] != KMB_COMMAND_MARKER) {
        return command;
    }
    // A zeroed full-size copy lets the fixed offsets below be read from a short report, where
    // missing bytes count as 0. Bytes past the sixteenth are ignored.
    std::array<uint8_t, KMB_MAX_PACKET_LENGTH> bytes{};
    std::copy_n(report.begin(), std::min(report.size(), bytes.size()), bytes.begin());

    command.valid = true;
    command.payloadLength = bytes[2];
    command.commandCode = bytes[3];
    std::copy(bytes.begin() + kHeaderLength, bytes.end(), command.payload.begin());
    switch (command.commandCode) {
        case HID_CMD_MOUSE_MODE:
            command.mode1 = bytes[4];
            command.model2 = bytes[5];
            break;
        case HID_CMD_MOTOR:
            command.motorTimeUnits = Le16(bytes, 4);
            command.duty = bytes[6];
            break;
        case HID_CMD_SENSITIVITY:
            command.dpi = bytes[4];
            command.rate = bytes[5];
            break;
        case HID_CMD_STANDBY_TIME:
            command.connectTimeOutUnits = Le16(bytes, 4);
            command.unConnectTimeOutUnits = Le16(bytes, 6);
            break;
        case HID_CMD_KEY_CODE:
            command.keyCode = bytes[5];
            break;
        default:
            break;
    }
    return command;
}

DeviceInputReport KMBDecodeInputReport(std::span<const uint8_t> report)
{
    DeviceInputReport decoded;
    if (report.empty()) {
        return decoded;
    }
    decoded.reportId = report[KMB_INPUT_REPORT_ID];
    if (decoded.reportId != KMB_REPORT_ID || report.size() <= KMB_INPUT_IS_CONNECT) {
        return decoded;
    }
    // Compares the whole byte, because 0xD5 also has the linked and mouse bits set and would pass
    // for a linked mouse if tested as flags.
    const bool versionAnswer = report[KMB_INPUT_IS_CONNECT] == KMB_LINK_VERSION_ANSWER;
    // Missing bytes would read as 0 and make up a version or a key state the remote never sent.
    if (report.size() < (versionAnswer ? KMB_VERSION_ANSWER_LENGTH : KMB_KEY_REPORT_LENGTH)) {
        return decoded;
    }
    std::array<uint8_t, KMB_INPUT_REPORT_LENGTH> bytes{};
    std::copy_n(report.begin(), std::min(report.size(), bytes.size()), bytes.begin());

    decoded.valid = true;
    decoded.isConnect = bytes[KMB_INPUT_IS_CONNECT];
    decoded.adcValue = Le16(bytes, KMB_INPUT_ADC_LOW);
    decoded.keyEventType = bytes[KMB_INPUT_KEY_EVENT];
    decoded.auxStatus = bytes[KMB_INPUT_AUX_STATUS];
    // Reinterpreted as signed movement: 0xFF becomes -1.
    decoded.mousePointX = static_cast<int8_t>(bytes[KMB_INPUT_POINT_X]);
    decoded.mousePointY = static_cast<int8_t>(bytes[KMB_INPUT_POINT_Y]);
    decoded.otherKeyEventType = bytes[KMB_INPUT_OTHER_KEY_EVENT];

    decoded.keyCode = decoded.keyEventType & KMB_KEY_CODE_MASK;
    decoded.charging = (decoded.keyEventType & KMB_STATUS_CHARGING) != 0;
    // A raw value of 800 gives 800 / 1024 * 2.4 * 2 = 3.75.
    decoded.batteryVolts = decoded.adcValue * (1.0 / 1024) * 2.4 * 2;

    if (versionAnswer) {
        decoded.versionAnswer = true;
        // A raw 0x80 decodes to 1. This byte is also the high half of adcValue, so a version
        // answer's adcValue and batteryVolts are not a battery reading.
        decoded.version = bytes[KMB_INPUT_VERSION] ^ KMB_VERSION_XOR;
        return decoded;
    }
    decoded.linked = (decoded.isConnect & KMB_LINK_LINKED) != 0;
    decoded.presenterBit = (decoded.isConnect & KMB_LINK_PRESENTER) != 0;
    decoded.mouseBit = (decoded.isConnect & KMB_LINK_MOUSE) != 0;
    return decoded;
}

std::optional<int> KMBLinkedDeviceKind(const DeviceInputReport& report)
{
    if (!report.valid || !report.linked) {
        return std::nullopt;
    }
    // Presenter wins when both kind bits are set, so the order of these tests matters.
    if (report.presenterBit) {
        return KMB_PRESENTER;
    }
    if (report.mouseBit) {
        return KMB_WIRLESS_MOUSE;
    }
    return std::nullopt;
}
