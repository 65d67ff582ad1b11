/*
 * Talks to HID devices through hidapi and works out, from a collection's report descriptor, how
 * long its input reports can be. OpenPath puts the hidapi device and its path into one heap object
 * and hands it out as an opaque handle; the later calls cast it back, and Close frees both. The
 * path is kept because the descriptor is looked up in sysfs by node name. KMBMaxInputReportLength
 * then walks that descriptor item by item, and its 0 makes MaxInputReportLength fall back to the
 * protocol's length.
 */
#include "macos/device/KMBHidapiSeam.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "core/KMBProtocol.h"

namespace {

struct HidapiHandle {
    hid_device* device = nullptr;
    std::string path;
};

HidapiHandle* Handle(KMBHidHandle device) { return static_cast<HidapiHandle*>(device); }

// hidraw paths are /dev/hidrawN; the kernel shows the collection's descriptor in sysfs.
std::vector<uint8_t> ReadDescriptor(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string node = slash == std::string::npos ? path : path.substr(slash + 1);
    // Any other kind of path has no sysfs entry to look up; the empty result ends as length 0 and
    // so as the fallback.
    if (node.rfind("hidraw", 0) != 0) {
        return {};
    }
    std::ifstream in("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
    // A file that could not be opened reads as empty, so it needs no check of its own.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

size_t KMBMaxInputReportLength(std::span<const uint8_t> descriptor)
{
    constexpr uint64_t kBitsCeiling = uint64_t{1} << 40;
    struct Globals {
        uint32_t reportSize = 0;
        uint32_t reportCount = 0;
        uint32_t reportId = 0;
    };
    Globals globals;
    std::vector<Globals> stack;
    // Summed per report id, because one report's input items may be scattered among those of
    // others; without ids everything lands under 0.
    std::map<uint32_t, uint64_t> inputBits;
    bool usesIds = false;

    size_t i = 0;
    while (i < descriptor.size()) {
        const uint8_t prefix = descriptor[i];
        if (prefix == 0xFE) {
            // Long item: data size in the next byte, then the long tag.
            if (i + 1 >= descriptor.size()) break;
            // Prefix, size byte and tag byte make 3, so a long item with 5 data bytes moves on by
            // 8.
            i += 3 + descriptor[i + 1];
            continue;
        }
        size_t size = prefix & 0x03;
        // The two size bits can say 0, 1, 2 or 4 bytes: code 3 stands for 4.
        if (size == 3) size = 4;
        const uint8_t type = (prefix >> 2) & 0x03;
        const uint8_t tag = prefix >> 4;
        // An item cut off by the end of the descriptor stops the walk; what was summed before it
        // still counts.
        if (i + 1 + size > descriptor.size()) break;
        uint32_t value = 0;
        for (size_t b = 0; b < size; ++b) {
            // Data is little-endian: bytes 0x34 0x12 give 0x1234.
            value |= static_cast<uint32_t>(descriptor[i + 1 + b]) << (8 * b);
        }
        if (type == 0 && tag == 0x8) {
            // Held at the ceiling rather than wrapped: a malformed descriptor must not add up to a
            // plausible small length.
            uint64_t& bits = inputBits[globals.reportId];
            const uint64_t item = static_cast<uint64_t>(globals.reportSize) * globals.reportCount;
            // The sum never exceeds the ceiling, so the subtraction cannot go below zero, and the
            // 64-bit product of two 32-bit values cannot wrap.
            bits = item > kBitsCeiling - bits ? kBitsCeiling : bits + item;
        } else if (type == 1) {
            switch (tag) {
                case 0x7:
                    globals.reportSize = value;
                    break;
                case 0x8:
                    globals.reportId = value;
                    usesIds = true;
                    break;
                case 0x9:
                    globals.reportCount = value;
                    break;
                case 0xA:
                    stack.push_back(globals);
                    break;
                case 0xB:
                    // A pop without a matching push is ignored and the current globals stay.
                    if (!stack.empty()) {
                        globals = stack.back();
                        stack.pop_back();
                    }
                    break;
                default:
                    break;
            }
        }
        i += 1 + size;
    }

    uint64_t longest = 0;
    for (const auto& [id, bits] : inputBits) {
        longest = std::max(longest, bits);
    }
    if (longest == 0) {
        return 0;
    }
    // Partial bytes round up: 12 bits take 2 bytes, or 3 with the id byte.
    return static_cast<size_t>((longest + 7) / 8) + (usesIds ? 1 : 0);
}

int KMBHidapiSeam::Init() { return hid_init(); }

int KMBHidapiSeam::Exit() { return hid_exit(); }

std::vector<KMBHidDeviceInfo> KMBHidapiSeam::Enumerate(uint16_t vendorId, uint16_t productId)
{
    std::vector<KMBHidDeviceInfo> found;
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (hid_device_info* d = list; d != nullptr; d = d->next) {
        KMBHidDeviceInfo info;
        info.path = d->path != nullptr ? d->path : "";
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.serialNumber = d->serial_number != nullptr ? d->serial_number : L"";
        info.usagePage = d->usage_page;
        info.usage = d->usage;
        found.push_back(std::move(info));
    }
    // The strings were copied into the entries above, so the list can go; hidapi accepts null
    // here, which it returns when nothing matches.
    hid_free_enumeration(list);
    return found;
}

KMBHidHandle KMBHidapiSeam::OpenPath(const std::string& path)
{
    hid_device* device = hid_open_path(path.c_str());
    if (device == nullptr) {
        return nullptr;
    }
    // The caller owns this handle and must give it back through Close.
    return new HidapiHandle{device, path};
}

size_t KMBHidapiSeam::MaxInputReportLength(KMBHidHandle device)
{
    if (device == nullptr) {
        return 0;
    }
    const size_t length = KMBMaxInputReportLength(ReadDescriptor(Handle(device)->path));
    return length != 0 ? length : KMB_INPUT_REPORT_LENGTH;
}

int KMBHidapiSeam::Write(KMBHidHandle device, const uint8_t* data, size_t length)
{
    return device != nullptr ? hid_write(Handle(device)->device, data, length) : -1;
}

int KMBHidapiSeam::ReadTimeout(KMBHidHandle device, uint8_t* data, size_t length, int milliseconds)
{
    return device != nullptr ? hid_read_timeout(Handle(device)->device, data, length, milliseconds) : -1;
}

void KMBHidapiSeam::Close(KMBHidHandle device)
{
    if (device == nullptr) {
        return;
    }
    // The device pointer lives inside the wrapper, so it is closed before the wrapper is deleted.
    hid_close(Handle(device)->device);
    delete Handle(device);
}

KMBHidApi* KMBSystemHidApi()
{
    static KMBHidapiSeam seam;
    return &seam;
}
