// Output reports read back as commands (the simulated receiver and diagnostics do), and packets laid
// out as output reports of any length a device may declare.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/KMBProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const DecodedCommand command = KMBDecodeCommandReport(bytes);
    if (command.valid && (size < 4 || data[0] != KMB_REPORT_ID || data[3] != command.commandCode))
        std::abort();

    if (size < 2) return 0;
    // First two bytes: a report length up to what the device library accepts; the rest is the packet.
    const size_t reportLength = (static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) % 2049;
    const std::span<const uint8_t> packet = bytes.subspan(2);
    const std::vector<uint8_t> reports = KMBLayOutReports(packet, reportLength);
    if (reports.size() != KMBReportCount(packet.size(), reportLength) * reportLength) std::abort();
    if (!reports.empty()) {
        if (!std::equal(packet.begin(), packet.end(), reports.begin())) std::abort();
        if (std::any_of(reports.begin() + static_cast<std::ptrdiff_t>(packet.size()), reports.end(),
                        [](uint8_t b) { return b != 0; })) {
            std::abort();
        }
        // The reports start with the packet, so they read back as the packet does.
        const DecodedCommand fromPacket = KMBDecodeCommandReport(packet);
        const DecodedCommand fromReports = KMBDecodeCommandReport(reports);
        if (packet.size() >= 4 &&
            (fromPacket.valid != fromReports.valid || fromPacket.commandCode != fromReports.commandCode)) {
            std::abort();
        }
    }
    return 0;
}
