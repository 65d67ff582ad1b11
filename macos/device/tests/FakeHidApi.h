// The HID seam over simulated receivers: each added receiver is one collection, present while plugged.
// Read time-outs run on the library's clock (KMBNowMs).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "macos/device/KMBHidApi.h"
#include "testing/SimulatedReceiver.h"

class FakeHidApi final : public KMBHidApi {
public:
    // The receiver must outlive this object's use by the library.
    void Add(SimulatedReceiver& receiver, const std::wstring& serialNumber = L"");

    int Init() override;
    int Exit() override;
    std::vector<KMBHidDeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) override;
    KMBHidHandle OpenPath(const std::string& path) override;
    size_t MaxInputReportLength(KMBHidHandle device) override;
    int Write(KMBHidHandle device, const uint8_t* data, size_t length) override;
    int ReadTimeout(KMBHidHandle device, uint8_t* data, size_t length, int milliseconds) override;
    void Close(KMBHidHandle device) override;

    int Inits();
    int Exits();
    int Opens();
    int Closes();
    // Reads begun; a counted read has taken its start time.
    int Reads();
    // Waits in real time; false on time-out.
    bool WaitForOpens(int count, uint32_t realTimeoutMs = 5000);
    bool WaitForCloses(int count, uint32_t realTimeoutMs = 5000);
    bool WaitForReads(int count, uint32_t realTimeoutMs = 5000);

private:
    struct Entry {
        SimulatedReceiver* receiver;
        std::wstring serialNumber;
        std::string path;
    };
    SimulatedReceiver* ReceiverOf(KMBHidHandle device);
    bool WaitFor(const int& counter, int count, uint32_t realTimeoutMs);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> entries_;
    int inits_ = 0;
    int exits_ = 0;
    int opens_ = 0;
    int closes_ = 0;
    int reads_ = 0;
};
