// The HID seam over a simulated receiver: the receiver's control collection (shown as many times
// as asked, as several receivers would be) and any foreign collections a test adds.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "testing/SimulatedReceiver.h"
#include "windows/device/KMBHidSeam.h"

class SimulatedHidSeam final : public KMBHidSeam {
public:
    explicit SimulatedHidSeam(SimulatedReceiver& receiver);
    ~SimulatedHidSeam() override;

    // Interfaces the plugged receiver shows (1 by default; 0 hides it).
    void SetInterfaceCount(int count);
    // Overrides the report lengths the receiver's collection declares (0 keeps the receiver's own).
    void SetDeclaredLengths(uint32_t inputLength, uint32_t outputLength);
    void AddForeignCollection(const KMBHidCollection& collection);

    int OpenedHandles();
    int ClosedHandles();
    int EnumerateCalls();
    // Reads begun: a reader that has dealt with n reports is in its (n + 1)th.
    int ReadCalls();

    std::vector<KMBHidCollection> Enumerate() override;
    KMBHidHandle OpenForRead(const std::wstring& path) override;
    KMBHidHandle OpenForWrite(const std::wstring& path) override;
    uint32_t Read(KMBHidHandle handle, uint8_t* buffer, uint32_t length) override;
    KMBHidWriteResult Write(KMBHidHandle handle, const uint8_t* report, uint32_t length) override;
    void Cancel(KMBHidHandle handle) override;
    void Close(KMBHidHandle handle) override;

private:
    struct Handle {
        std::atomic<bool> cancelled{false};
        std::atomic<bool> closed{false};
    };

    KMBHidHandle Open(const std::wstring& path);

    SimulatedReceiver& receiver_;
    std::mutex mutex_;
    int interfaceCount_ = 1;
    uint32_t declaredInput_ = 0;
    uint32_t declaredOutput_ = 0;
    std::vector<KMBHidCollection> foreign_;
    // Closed handles stay allocated until the seam goes, so a late call never meets freed memory.
    std::vector<std::unique_ptr<Handle>> handles_;
    int closed_ = 0;
    int enumerateCalls_ = 0;
    std::atomic<int> readCalls_{0};
};
