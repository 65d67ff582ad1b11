// The HID seam over SetupAPI, the HID class functions and overlapped reads and writes.
#pragma once

#include "windows/device/KMBHidSeam.h"

class Win32HidSeam final : public KMBHidSeam {
public:
    std::vector<KMBHidCollection> Enumerate() override;
    KMBHidHandle OpenForRead(const std::wstring& path) override;
    KMBHidHandle OpenForWrite(const std::wstring& path) override;
    uint32_t Read(KMBHidHandle handle, uint8_t* buffer, uint32_t length) override;
    KMBHidWriteResult Write(KMBHidHandle handle, const uint8_t* report, uint32_t length) override;
    void Cancel(KMBHidHandle handle) override;
    void Close(KMBHidHandle handle) override;
};
