// The HID seam of Nelva's device link: the few HID library calls the link makes. The program goes
// through hidapi; tests put a simulated receiver behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One HID collection as enumeration reports it.
struct KMBHidDeviceInfo {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::wstring serialNumber;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};

// Opaque to the library; each implementation knows what it points to.
using KMBHidHandle = void*;

class KMBHidApi {
public:
    virtual ~KMBHidApi() = default;

    // 0 on success, -1 on failure (hid_init, hid_exit).
    virtual int Init() = 0;
    virtual int Exit() = 0;
    // Collections of the vendor and product (0 matches any).
    virtual std::vector<KMBHidDeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) = 0;
    // Null on failure.
    virtual KMBHidHandle OpenPath(const std::string& path) = 0;
    // Whole input reports in bytes, report id included; 0 when unknown.
    virtual size_t MaxInputReportLength(KMBHidHandle device) = 0;
    // Bytes written, or -1.
    virtual int Write(KMBHidHandle device, const uint8_t* data, size_t length) = 0;
    // Bytes read, 0 on a time-out, -1 on an error (a device that went away).
    virtual int ReadTimeout(KMBHidHandle device, uint8_t* data, size_t length, int milliseconds) = 0;
    virtual void Close(KMBHidHandle device) = 0;
};

// The implementation in use: the installed one, else hidapi's. Install before InitKMBControler.
KMBHidApi* KMBGetHidApi();
// Null puts hidapi back.
void KMBSetHidApi(KMBHidApi* api);
KMBHidApi* KMBSystemHidApi();
