/*
 * Serves the library's HID calls from simulated receivers. Enumerate hands out a path per plugged
 * receiver, OpenPath turns a path into a heap-allocated handle, and that handle leads reads and
 * writes to its receiver until Close frees it. One mutex guards the receiver list and the
 * counters, but receiver reads and writes run without it, so a long read holds up no other call.
 * Opens, reads and closes also wake the waiting tests.
 */
#include "macos/device/tests/FakeHidApi.h"

#include <chrono>
#include <span>

#include "core/KMBClock.h"

namespace {

// Points at the receiver and not at its entry, since a later Add may move the entries in memory.
struct FakeHandle {
    SimulatedReceiver* receiver;
};

}  // namespace

void FakeHidApi::Add(SimulatedReceiver& receiver, const std::wstring& serialNumber)
{
    std::lock_guard lock(mutex_);
    // Numbered by the list size before the insertion: the first receiver gets sim:0, the second
    // sim:1. Entries are not removed, so paths stay unique.
    entries_.push_back({&receiver, serialNumber, "sim:" + std::to_string(entries_.size())});
}

int FakeHidApi::Init()
{
    std::lock_guard lock(mutex_);
    ++inits_;
    return 0;
}

int FakeHidApi::Exit()
{
    std::lock_guard lock(mutex_);
    ++exits_;
    return 0;
}

std::vector<KMBHidDeviceInfo> FakeHidApi::Enumerate(uint16_t vendorId, uint16_t productId)
{
    std::lock_guard lock(mutex_);
    std::vector<KMBHidDeviceInfo> found;
    for (const Entry& entry : entries_) {
        const SimulatedReceiverIdentity id = entry.receiver->Identity();
        // A vendor or product id of 0 matches any.
        if (!entry.receiver->IsPlugged() || (vendorId != 0 && id.vendorId != vendorId) ||
            (productId != 0 && id.productId != productId)) {
            continue;
        }
        found.push_back({entry.path, id.vendorId, id.productId, entry.serialNumber, id.usagePage, id.usage});
    }
    return found;
}

KMBHidHandle FakeHidApi::OpenPath(const std::string& path)
{
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
        // Plugged is checked again because the receiver may have gone since Enumerate; such an
        // open fails and is not counted.
        if (entry.path == path && entry.receiver->IsPlugged()) {
            ++opens_;
            changed_.notify_all();
            return new FakeHandle{entry.receiver};
        }
    }
    return nullptr;
}

SimulatedReceiver* FakeHidApi::ReceiverOf(KMBHidHandle device)
{
    return device != nullptr ? static_cast<FakeHandle*>(device)->receiver : nullptr;
}

size_t FakeHidApi::MaxInputReportLength(KMBHidHandle device)
{
    SimulatedReceiver* receiver = ReceiverOf(device);
    return receiver != nullptr ? receiver->Identity().inputReportLength : 0;
}

int FakeHidApi::Write(KMBHidHandle device, const uint8_t* data, size_t length)
{
    SimulatedReceiver* receiver = ReceiverOf(device);
    return receiver != nullptr ? receiver->Write(std::span<const uint8_t>(data, length)) : -1;
}

int FakeHidApi::ReadTimeout(KMBHidHandle device, uint8_t* data, size_t length, int milliseconds)
{
    SimulatedReceiver* receiver = ReceiverOf(device);
    if (receiver == nullptr) return -1;
    // The time-out runs on the library's clock, so that a test decides when a read comes back empty.
    const uint64_t start = KMBNowMs();
    {
        // Counted only after the start time is taken. Counted first, a test could see the read and
        // advance the clock by the whole time-out before the start was noted, and the read would
        // wait that time again.
        std::lock_guard lock(mutex_);
        ++reads_;
        changed_.notify_all();
    }
    for (;;) {
        // Tries repeatedly so the clock is checked in between. Data or an error returns at once,
        // and even a time-out of 0 gets one try.
        int result = receiver->Read(std::span<uint8_t>(data, length), 1);
        if (result != 0 || KMBNowMs() - start >= static_cast<uint64_t>(milliseconds)) return result;
    }
}

void FakeHidApi::Close(KMBHidHandle device)
{
    delete static_cast<FakeHandle*>(device);
    std::lock_guard lock(mutex_);
    ++closes_;
    changed_.notify_all();
}

int FakeHidApi::Inits()
{
    std::lock_guard lock(mutex_);
    return inits_;
}

int FakeHidApi::Exits()
{
    std::lock_guard lock(mutex_);
    return exits_;
}

int FakeHidApi::Opens()
{
    std::lock_guard lock(mutex_);
    return opens_;
}

int FakeHidApi::Closes()
{
    std::lock_guard lock(mutex_);
    return closes_;
}

int FakeHidApi::Reads()
{
    std::lock_guard lock(mutex_);
    return reads_;
}

bool FakeHidApi::WaitFor(const int& counter, int count, uint32_t realTimeoutMs)
{
    // The counter comes by reference so that each wake-up sees its current value under the lock.
    // Counts run from construction, so a total already reached returns at once.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                             [&] { return counter >= count; });
}

bool FakeHidApi::WaitForOpens(int count, uint32_t realTimeoutMs)
{
    return WaitFor(opens_, count, realTimeoutMs);
}

bool FakeHidApi::WaitForCloses(int count, uint32_t realTimeoutMs)
{
    return WaitFor(closes_, count, realTimeoutMs);
}

bool FakeHidApi::WaitForReads(int count, uint32_t realTimeoutMs)
{
    return WaitFor(reads_, count, realTimeoutMs);
}
