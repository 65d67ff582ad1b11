// The HID seam over hidapi (hidraw backend).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "macos/device/KMBHidApi.h"

class KMBHidapiSeam final : public KMBHidApi {
public:
    int Init() override;
    int Exit() override;
    std::vector<KMBHidDeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) override;
    KMBHidHandle OpenPath(const std::string& path) override;
    // From the collection's report descriptor; the protocol's report length when it cannot be read.
    size_t MaxInputReportLength(KMBHidHandle device) override;
    int Write(KMBHidHandle device, const uint8_t* data, size_t length) override;
    int ReadTimeout(KMBHidHandle device, uint8_t* data, size_t length, int milliseconds) override;
    void Close(KMBHidHandle device) override;
};

// The longest input report a report descriptor declares, in bytes, with the report id byte when the
// descriptor uses report ids; 0 when it declares no input. A malformed descriptor whose sizes add up
// past any real device gives a length of about 2^37, never a wrapped small one.
size_t KMBMaxInputReportLength(std::span<const uint8_t> descriptor);
