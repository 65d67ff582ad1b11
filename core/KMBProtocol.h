// The receiver's report protocol, shared by every program that talks to the remote: identity,
// command packets, their layout as output reports and the meaning of input reports.
// Plain data in, plain data out: the HID calls stay with each program's link library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Identity of the receiver's control collection.
constexpr uint16_t KMB_VENDOR_ID = 0x25A7;
constexpr uint16_t KMB_PID_PRESENTER = 0x0178;
constexpr uint16_t KMB_PID_WIRELESS_MOUSE = 0x0180;
constexpr uint16_t KMB_PID_WIRED_MOUSE = 0x0181;
// Tried in this order; the first that opens decides the device kind.
constexpr std::array<uint16_t, 3> KMB_PRODUCT_IDS = {KMB_PID_PRESENTER, KMB_PID_WIRELESS_MOUSE,
                                                     KMB_PID_WIRED_MOUSE};
constexpr uint16_t KMB_USAGE_PAGE = 0xFF01;
constexpr uint16_t KMB_USAGE = 0;
constexpr uint8_t KMB_REPORT_ID = 0x0A;
constexpr uint8_t KMB_COMMAND_MARKER = 0xB2;

// Device kinds of the Windows program.
enum KMBDeviceKind : int {
    KMB_PRESENTER = 0,
    KMB_WIRLESS_MOUSE = 1,
    KMB_WIRED_MOUSE = 2,
};

// Device types of the macOS program (it does not look for the wired mouse).
enum KMBHidDeviceType : int {
    KMB_HID_TYPE_NONE = 0,
    KMB_HID_TYPE_PRESENTER = 1,
    KMB_HID_TYPE_MOUSE = 2,
};

// Windows device kind for a product id, or -1 for a product that is not ours.
int KMBDeviceKindForPid(uint16_t productId);
// macOS device type for a product id; KMB_HID_TYPE_NONE for anything else.
int KMBHidDeviceTypeForPid(uint16_t productId);

enum KMBHidCommand : uint8_t {
    HID_CMD_MOUSE_MODE = 0x50,
    HID_CMD_KEY_CODE = 0x51,
    HID_CMD_MOTOR = 0xD2,
    HID_CMD_SENSITIVITY = 0xD3,
    HID_CMD_STANDBY_TIME = 0xD4,
    HID_CMD_VERSION = 0xD5,
};

// The two programs give their packets different lengths; the receiver reads only what a command needs.
enum class KMBPacketForm {
    Windows,  // 16 bytes, 8 for the standby time
    Mac,      // 7 bytes, 9 for the standby time and the version request
};

constexpr size_t KMB_MAX_PACKET_LENGTH = 16;

// One command packet, header and payload, ready to be laid out as output reports.
struct DeviceCommandReport {
    std::array<uint8_t, KMB_MAX_PACKET_LENGTH> bytes{};
    size_t length = 0;

    std::span<const uint8_t> Packet() const { return {bytes.data(), length}; }
};

size_t KMBPacketLength(KMBPacketForm form, uint8_t commandCode);

// Byte-sized arguments take int because the programs compute them as int; the packet keeps the low byte.
DeviceCommandReport KMBBuildMouseMode(KMBPacketForm form, int mode1, int model2);
DeviceCommandReport KMBBuildMotor(KMBPacketForm form, uint16_t timeUnits, int duty);
DeviceCommandReport KMBBuildSensitivity(KMBPacketForm form, int dpi, int rate);
DeviceCommandReport KMBBuildStandbyTime(KMBPacketForm form, uint16_t connectTimeOutUnits,
                                        uint16_t unConnectTimeOutUnits);
DeviceCommandReport KMBBuildVersionRequest(KMBPacketForm form);
DeviceCommandReport KMBBuildKeyCode(KMBPacketForm form, int keyCode);

// Sleep times of a presenter: 600 s while linked, 10 s while not.
constexpr uint32_t KMB_LINKED_SLEEP_MS = 600000;
constexpr uint32_t KMB_UNLINKED_SLEEP_MS = 10000;
constexpr uint16_t KMB_LINKED_SLEEP_UNITS = 60000;
constexpr uint16_t KMB_UNLINKED_SLEEP_UNITS = 1000;

// Times travel in 10 ms units in two bytes; longer times are held at the largest that fits.
uint16_t KMBTenMsUnits(uint32_t ms);

struct KMBSensitivity {
    int dpi;
    int rate;
};

KMBSensitivity KMBPresenterSensitivity(int speed);
KMBSensitivity KMBMouseSensitivity(int speed);
// By Windows device kind; the wired mouse gets no sensitivity command.
std::optional<KMBSensitivity> KMBSensitivityForKind(int deviceKind, int speed);

// Vibration strength (1 weak, 2 medium, 3 strong) to the motor's duty. Receivers of a known
// variant take the duty itself; the others take the strength as it is.
int KMBVibrationDuty(int strength, int deviceVariant);

// Lays a packet out as whole output reports: report k holds packet bytes [k * reportLength,
// (k + 1) * reportLength), zero-padded, so the first report starts at the report id. The result holds
// KMBReportCount reports back to back; empty for an empty packet or a report length of 0.
size_t KMBReportCount(size_t packetLength, size_t reportLength);
std::vector<uint8_t> KMBLayOutReports(std::span<const uint8_t> packet, size_t reportLength);

// A written output report read back as a command (used by the simulated receiver and diagnostics).
struct DecodedCommand {
    bool valid = false;  // report id and command marker present
    uint8_t commandCode = 0;
    uint8_t payloadLength = 0;
    std::array<uint8_t, KMB_MAX_PACKET_LENGTH - 4> payload{};  // bytes 4-15, zero beyond the report
    // Fields of the command named by commandCode; the others stay 0.
    uint8_t mode1 = 0;
    uint8_t model2 = 0;
    uint16_t motorTimeUnits = 0;
    uint8_t duty = 0;
    uint8_t dpi = 0;
    uint8_t rate = 0;
    uint16_t connectTimeOutUnits = 0;
    uint16_t unConnectTimeOutUnits = 0;
    uint8_t keyCode = 0;
};

DecodedCommand KMBDecodeCommandReport(std::span<const uint8_t> report);

// Input report layout.
constexpr size_t KMB_INPUT_REPORT_ID = 0;
constexpr size_t KMB_INPUT_IS_CONNECT = 1;
constexpr size_t KMB_INPUT_ADC_LOW = 2;
constexpr size_t KMB_INPUT_ADC_HIGH = 3;
constexpr size_t KMB_INPUT_KEY_EVENT = 4;
constexpr size_t KMB_INPUT_AUX_STATUS = 5;
constexpr size_t KMB_INPUT_POINT_X = 6;
constexpr size_t KMB_INPUT_POINT_Y = 7;
constexpr size_t KMB_INPUT_OTHER_KEY_EVENT = 8;
constexpr size_t KMB_INPUT_VERSION = 3;
// Bytes 0-15; 9-15 carry nothing the programs read.
constexpr size_t KMB_INPUT_REPORT_LENGTH = 16;
// The shortest reports that carry every field they are read for: a key report up to otherKeyEventType,
// a version answer up to its version byte.
constexpr size_t KMB_KEY_REPORT_LENGTH = KMB_INPUT_OTHER_KEY_EVENT + 1;
constexpr size_t KMB_VERSION_ANSWER_LENGTH = KMB_INPUT_VERSION + 1;

// isConnect flags.
constexpr uint8_t KMB_LINK_LINKED = 0x01;
constexpr uint8_t KMB_LINK_PRESENTER = 0x02;
constexpr uint8_t KMB_LINK_MOUSE = 0x04;
constexpr uint8_t KMB_LINK_VERSION_ANSWER = 0xD5;
constexpr uint8_t KMB_VERSION_XOR = 0x81;
// Version value of the low hardware configuration.
constexpr int KMB_VERSION_LOW_CONFIG = 1;

// keyEventType bits.
constexpr uint8_t KMB_KEY_PAGE_UP = 0x01;
constexpr uint8_t KMB_KEY_PAGE_DOWN = 0x02;
constexpr uint8_t KMB_KEY_DO = 0x04;
constexpr uint8_t KMB_KEY_FUN = 0x08;
constexpr uint8_t KMB_KEY_CODE_MASK = 0x0F;
constexpr uint8_t KMB_STATUS_CHARGING = 0x80;

// otherKeyEventType bits (mouse-kind remotes).
constexpr uint8_t KMB_OTHER_KEY_RIGHT = 0x01;
constexpr uint8_t KMB_OTHER_KEY_WHEEL = 0x02;
constexpr uint8_t KMB_OTHER_KEY_FAST = 0x04;
constexpr uint8_t KMB_OTHER_KEY_ACCESSORY1 = 0x08;
constexpr uint8_t KMB_OTHER_KEY_ACCESSORY2 = 0x10;
constexpr uint8_t KMB_OTHER_KEY_ACCESSORY3 = 0x20;
constexpr uint8_t KMB_OTHER_KEY_SCROLL_FORWARD = 0x40;
constexpr uint8_t KMB_OTHER_KEY_SCROLL_BACK = 0x80;

struct DeviceInputReport {
    // Byte 0 is the report id and the report holds its fields; any other report is dropped by both
    // programs.
    bool valid = false;
    uint8_t reportId = 0;
    uint8_t isConnect = 0;
    uint16_t adcValue = 0;
    uint8_t keyEventType = 0;
    uint8_t auxStatus = 0;
    int8_t mousePointX = 0;
    int8_t mousePointY = 0;
    uint8_t otherKeyEventType = 0;

    // A version answer carries no link state; the flags below stay clear for it.
    bool versionAnswer = false;
    int version = 0;  // only for a version answer
    bool linked = false;
    bool presenterBit = false;
    bool mouseBit = false;
    uint8_t keyCode = 0;  // bits 0-3 of keyEventType: 0 is a release
    bool charging = false;
    double batteryVolts = 0.0;
};

// A report is valid with the report id and at least the bytes of its kind (KMB_KEY_REPORT_LENGTH, or
// KMB_VERSION_ANSWER_LENGTH for a version answer); a shorter one is refused: valid stays false and every
// field but reportId stays 0. Callers drop reports that are not valid.
DeviceInputReport KMBDecodeInputReport(std::span<const uint8_t> report);

// The device kind a linked report names: presenter, else mouse kind; none when the report is not
// linked or names no kind (the kind then stays as it was).
std::optional<int> KMBLinkedDeviceKind(const DeviceInputReport& report);
