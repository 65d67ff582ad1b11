// A receiver's report descriptor decides the report length the macOS device library reads and writes:
// open a collection with this descriptor and send it a heart-beat, as the command sender would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/KMBProtocol.h"
#include "macos/device/KMBHidApi.h"
#include "macos/device/KMBHidThreadManager.h"
#include "macos/device/KMBHidapiSeam.h"

namespace {

// One collection of ours whose descriptor is the input; writes are taken whole.
class DescriptorSeam final : public KMBHidApi {
public:
    std::span<const uint8_t> descriptor;

    int Init() override { return 0; }
    int Exit() override { return 0; }
    std::vector<KMBHidDeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) override
    {
        KMBHidDeviceInfo info;
        info.path = "fuzz";
        info.vendorId = vendorId;
        info.productId = productId;
        info.usagePage = KMB_USAGE_PAGE;
        info.usage = KMB_USAGE;
        return {info};
    }
    KMBHidHandle OpenPath(const std::string&) override { return this; }
    // As the hidapi seam: the protocol's length when the descriptor declares no input.
    size_t MaxInputReportLength(KMBHidHandle) override
    {
        const size_t length = KMBMaxInputReportLength(descriptor);
        return length != 0 ? length : KMB_INPUT_REPORT_LENGTH;
    }
    int Write(KMBHidHandle, const uint8_t*, size_t length) override { return static_cast<int>(length); }
    int ReadTimeout(KMBHidHandle, uint8_t*, size_t, int) override { return 0; }
    void Close(KMBHidHandle) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DescriptorSeam seam;
    seam.descriptor = std::span<const uint8_t>(data, size);
    KMBSetHidApi(&seam);
    KMBHidDevice* device =
        hid_open_by_usage(KMB_VENDOR_ID, KMB_PID_PRESENTER, KMB_USAGE_PAGE, KMB_USAGE, nullptr);
    if (device == nullptr) return 0;
    const DeviceCommandReport heartBeat = KMBBuildMouseMode(KMBPacketForm::Mac, 0, 0);
    const int written = hid_Send(device, heartBeat.bytes.data(), static_cast<int>(heartBeat.length));
    if (written < static_cast<int>(heartBeat.length)) std::abort();
    seam.Close(device->handle);
    delete device;
    return 0;
}
