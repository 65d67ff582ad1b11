// Nelva's receiver link over the HID seam: opening and closing the receiver, whole-report I/O, and the
// four worker threads (HID writer, HID reader, command sender, report parser).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "macos/device/KMBHidApi.h"

// An open receiver. Only the library makes and frees these.
struct KMBHidDevice {
    KMBHidApi* api = nullptr;  // the seam that opened it
    KMBHidHandle handle = nullptr;
    size_t maxInputReportLength = 0;
    // Set when a read failed or the sixth write was refused: nothing reads or writes it any more, and
    // the next packet closes it.
    std::atomic<bool> disconnected{false};
};

// Starts the library once: pool, data queues, the receiver, the log writer and the worker threads.
void InitKMBControler();
// For tests only; the program never stops the library. Refuses further commands, ends the worker
// threads (each bounded), closes the receiver, stops the log writer and frees queues and pool. 0, or -1
// when a thread or a sender did not end in time (the memory is then left alone, and commands stay
// refused). InitKMBControler may run again afterwards.
int ExitKMBControler();

// 0 with a receiver open, -1 without.
int InitHidManager();
// Closes the receiver; 0.
int CloseHidManager();

// First collection of the vendor and product whose usage page and usage match (and serial number when
// one is given), opened by its path; null when none is present or it failed to open.
KMBHidDevice* hid_open_by_usage(uint16_t vendorId, uint16_t productId, uint16_t usagePage, uint16_t usage,
                                const wchar_t* serialNumber);
// Bytes written, or -1 without an open receiver or with one marked disconnected.
int hid_SendCommod(const uint8_t* packet, int length);
// Bytes written, or -1.
int hid_Send(KMBHidDevice* device, const uint8_t* packet, int length);
// Waits for the next 0x0A report: 0 with its length in outLength, 0 with length 0 when the receiver was
// closed meanwhile, -1 without that device or when the read failed (the device is then marked
// disconnected).
int hid_Recv(KMBHidDevice* device, uint8_t* buffer, size_t capacity, int* outLength);

// 1 presenter, 2 mouse kind, 0 none.
int GetHidDeviceType();
bool IsHidDeviceOpen();
// What the last failed open left.
std::string GetHidErrorText();
