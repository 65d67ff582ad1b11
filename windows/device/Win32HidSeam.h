// The HID seam over SetupAPI, the HID class functions and overlapped reads and writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "core/KMBSync.h"
#include "windows/device/KMBHidSeam.h"

class Win32HidSeam final : public KMBHidSeam {
public:
    // An interface's attributes and capabilities are read once while its path stays present: the
    // finder enumerates every second, and under Wine each open is a round of requests to two other
    // processes.
    std::vector<KMBHidCollection> Enumerate() override;
    KMBHidHandle OpenForRead(const std::wstring& path) override;
    KMBHidHandle OpenForWrite(const std::wstring& path) override;
    uint32_t Read(KMBHidHandle handle, uint8_t* buffer, uint32_t length) override;
    KMBHidWriteResult Write(KMBHidHandle handle, const uint8_t* report, uint32_t length) override;
    void Cancel(KMBHidHandle handle) override;
    void Close(KMBHidHandle handle) override;

    // How many interfaces were opened to read their attributes.
    uint64_t CollectionReads() const { return m_collectionReads.load(); }

private:
    KMBMutex m_knownLock;
    std::map<std::wstring, KMBHidCollection> m_known;
    std::atomic<uint64_t> m_collectionReads{0};
};
