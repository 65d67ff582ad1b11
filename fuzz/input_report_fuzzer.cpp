// Input reports as the receiver sends them, decoded as both programs' parsers do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "core/KMBProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> report(data, size);
    const DeviceInputReport decoded = KMBDecodeInputReport(report);
    const std::optional<int> kind = KMBLinkedDeviceKind(decoded);
    // Only a report of our id carries meaning, and a version answer names no device kind.
    if (!decoded.valid && (decoded.isConnect != 0 || decoded.keyEventType != 0 || kind)) std::abort();
    if (decoded.versionAnswer && (kind || decoded.linked)) std::abort();
    if (decoded.batteryVolts < 0.0 || decoded.batteryVolts > 65535 * 4.8 / 1024) std::abort();
    return 0;
}
