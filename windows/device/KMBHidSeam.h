// The HID seam: the only road from the device link to a HID device. The program goes through
// SetupAPI and the HID class functions; tests put a simulated receiver behind it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One present HID collection, as its attributes and capabilities describe it.
struct KMBHidCollection {
    std::wstring path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    // Whole reports in bytes, report id included.
    uint32_t inputReportLength = 0;
    uint32_t outputReportLength = 0;
};

// Opaque to the library; each seam knows what it points to.
using KMBHidHandle = void*;
constexpr KMBHidHandle KMB_INVALID_HID_HANDLE = nullptr;

enum class KMBHidWriteStatus {
    Completed,  // accepted and finished; bytes may still be 0 (a failed completion)
    Refused,    // not accepted at all
};

struct KMBHidWriteResult {
    KMBHidWriteStatus status = KMBHidWriteStatus::Refused;
    uint32_t bytes = 0;
    uint32_t lastError = 0;
};

class KMBHidSeam {
public:
    virtual ~KMBHidSeam() = default;

    // Collections whose path, attributes and capabilities could be read; the others are skipped.
    virtual std::vector<KMBHidCollection> Enumerate() = 0;
    // KMB_INVALID_HID_HANDLE on failure.
    virtual KMBHidHandle OpenForRead(const std::wstring& path) = 0;
    virtual KMBHidHandle OpenForWrite(const std::wstring& path) = 0;
    // Waits until one input report arrives: bytes read, 0 for an empty read (the device went away,
    // the read failed or the handle was cancelled).
    virtual uint32_t Read(KMBHidHandle handle, uint8_t* buffer, uint32_t length) = 0;
    // Writes one output report and waits for its completion.
    virtual KMBHidWriteResult Write(KMBHidHandle handle, const uint8_t* report, uint32_t length) = 0;
    // Ends a read or write waiting on the handle; every later one returns at once, empty.
    virtual void Cancel(KMBHidHandle handle) = 0;
    virtual void Close(KMBHidHandle handle) = 0;
};

// The seam in use: the one installed, else the system's.
KMBHidSeam* KMBGetHidSeam();
// Null restores the system's. Install before InitKMBControler; records keep the seam that opened them.
void KMBSetHidSeam(KMBHidSeam* seam);
// The SetupAPI and HID implementation.
KMBHidSeam* KMBSystemHidSeam();
