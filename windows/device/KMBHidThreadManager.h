// The receiver's HID side: finding and opening its control collection, writing command packets as
// output reports, reading input reports, and the two I/O threads between the receiver and data
// queues 0 and 3. Every call goes through the HID seam.
#pragma once

#include <atomic>
#include <cstdint>

#include "windows/device/KMBHidSeam.h"
#include "windows/device/KMBLinkState.h"

// One opened receiver. Shared by the reader, the writer and whoever holds g_commandhid; the handles
// close with the last holder, so no thread ever uses a closed one.
struct KMBHidDevice {
    KMBHidDevice(KMBHidSeam* seam, KMBHidHandle read, KMBHidHandle write, uint32_t outputLength,
                 uint32_t inputLength);
    ~KMBHidDevice();
    KMBHidDevice(const KMBHidDevice&) = delete;
    KMBHidDevice& operator=(const KMBHidDevice&) = delete;

    // Asks both handles to stop waiting (shutdown).
    void Cancel();

    KMBHidSeam* const seam;
    // Marked invalid when the reader gives the receiver up; the handle itself closes with the record.
    std::atomic<KMBHidHandle> readHandle;
    const KMBHidHandle writeHandle;
    const uint32_t outputReportLength;
    const uint32_t inputReportLength;

private:
    const KMBHidHandle m_openedRead;
};

KMBHidDevicePtr OpenHidDevice(uint16_t vendorId, uint16_t productId, uint16_t usagePage, uint16_t usage);
// 0 when a receiver was opened and the device kind set; -1.
int InitHidManager();
bool IsSupportedPid(uint16_t productId);
// Present HID interfaces with our vendor id and a supported product id.
int FindNEWRuloDevice();
// Bytes sent, or -1.
int hid_SendCommod(const uint8_t* packet, int length);
// 0 with the report in buffer and its length in *length (0 when the library is stopping); -1.
int RecvFrom(KMBHidDevicePtr device, uint8_t* buffer, uint32_t capacity, int* length);
void KMBSleep(uint32_t ms);

// HID writer: sends the packets of data queue 0 until it takes a stop node or the library stops.
void ThreadSendCommandFunc(KMBQueueHandle* sendQueue);
// HID reader: puts each input report with our report id on data queue 3.
void ThreadRecvCommandFunc(KMBQueueHandle* recvQueue);

// Shutdown: wakes every wait on a record OpenHidDevice made that still lives; then forgets them.
void KMBCancelOpenDevices();
void KMBForgetOpenDevices();
// Set by ExitKMBControler: a write that keeps failing is given up at once.
void KMBSetExiting(bool exiting);
