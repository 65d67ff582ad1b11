/*
 * Plays the HID layer for the device link by turning each seam call into a call on one simulated
 * receiver. Enumerate hands out paths with a fixed prefix, the opens accept that prefix and create
 * a handle, and reads and writes go to the receiver under the flags of that handle. Cancel and
 * Close set a flag first and then wake the receiver's readers, which look at the flags again. The
 * mutex guards the settings, the handle list and the counters beside it, and is not held during
 * calls into the receiver.
 */
#include "windows/device/tests/SimulatedHidSeam.h"

#include <string>

namespace {

// Enumerate appends the interface number, so eight interfaces end in 0 to 7.
const std::wstring kReceiverPath = L"\\\\?\\hid#sim_receiver#";
// ERROR_GEN_FAILURE, as a refused write reports it.
constexpr uint32_t kRefusedError = 31;

}  // namespace

// Only a reference is kept: the receiver must outlive the seam.
SimulatedHidSeam::SimulatedHidSeam(SimulatedReceiver& receiver) : receiver_(receiver) {}

// Frees the handles, so no thread may still be using one.
SimulatedHidSeam::~SimulatedHidSeam() = default;

void SimulatedHidSeam::SetInterfaceCount(int count)
{
    std::lock_guard lock(mutex_);
    interfaceCount_ = count;
}

void SimulatedHidSeam::SetDeclaredLengths(uint32_t inputLength, uint32_t outputLength)
{
    // Both lengths change under one lock, so an enumeration never mixes an old one with a new one.
    std::lock_guard lock(mutex_);
    declaredInput_ = inputLength;
    declaredOutput_ = outputLength;
}

void SimulatedHidSeam::AddForeignCollection(const KMBHidCollection& collection)
{
    // Foreign collections are listed even while the receiver is unplugged, and stay for the life
    // of the seam.
    std::lock_guard lock(mutex_);
    foreign_.push_back(collection);
}

int SimulatedHidSeam::OpenedHandles()
{
    std::lock_guard lock(mutex_);
    // Counts every open so far, closed ones included; equal to ClosedHandles when nothing is left
    // open.
    return static_cast<int>(handles_.size());
}

int SimulatedHidSeam::ClosedHandles()
{
    std::lock_guard lock(mutex_);
    return closed_;
}

int SimulatedHidSeam::EnumerateCalls()
{
    std::lock_guard lock(mutex_);
    return enumerateCalls_;
}

std::vector<KMBHidCollection> SimulatedHidSeam::Enumerate()
{
    // The receiver is asked before the lock is taken, so the two objects' locks are not nested
    // here.
    const SimulatedReceiverIdentity identity = receiver_.Identity();
    const bool plugged = receiver_.IsPlugged();
    std::lock_guard lock(mutex_);
    ++enumerateCalls_;
    std::vector<KMBHidCollection> found = foreign_;
    if (!plugged) {
        return found;
    }
    for (int i = 0; i < interfaceCount_; ++i) {
        KMBHidCollection collection;
        collection.path = kReceiverPath + std::to_wstring(i);
        collection.vendorId = identity.vendorId;
        collection.productId = identity.productId;
        collection.usagePage = identity.usagePage;
        collection.usage = identity.usage;
        collection.inputReportLength =
            declaredInput_ != 0 ? declaredInput_ : static_cast<uint32_t>(identity.inputReportLength);
        collection.outputReportLength =
            declaredOutput_ != 0 ? declaredOutput_ : static_cast<uint32_t>(identity.outputReportLength);
        found.push_back(collection);
    }
    return found;
}

KMBHidHandle SimulatedHidSeam::Open(const std::wstring& path)
{
    // Searching from position 0 matches the prefix only at the start. The number after it is not
    // checked against the interface count.
    if (path.rfind(kReceiverPath, 0) != 0 || !receiver_.IsPlugged()) {
        return KMB_INVALID_HID_HANDLE;
    }
    std::lock_guard lock(mutex_);
    // Each handle has its own allocation, so the pointer given out stays valid when the vector
    // grows.
    handles_.push_back(std::make_unique<Handle>());
    return handles_.back().get();
}

// Reading and writing get separate handles, so cancelling one leaves the other working.
KMBHidHandle SimulatedHidSeam::OpenForRead(const std::wstring& path) { return Open(path); }

KMBHidHandle SimulatedHidSeam::OpenForWrite(const std::wstring& path) { return Open(path); }

int SimulatedHidSeam::ReadCalls() { return readCalls_.load(); }

uint32_t SimulatedHidSeam::Read(KMBHidHandle handle, uint8_t* buffer, uint32_t length)
{
    // Counted before the wait, so a read still blocked is included.
    readCalls_.fetch_add(1);
    auto* h = static_cast<Handle*>(handle);
    if (h == nullptr) {
        return 0;
    }
    // Cancel and Close wake the read, so it waits without looking again every few milliseconds.
    const int n = receiver_.Read(std::span<uint8_t>(buffer, length),
                                 [h] { return h->cancelled.load() || h->closed.load(); });
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

KMBHidWriteResult SimulatedHidSeam::Write(KMBHidHandle handle, const uint8_t* report, uint32_t length)
{
    // A null or closed handle returns this result untouched.
    KMBHidWriteResult result;
    auto* h = static_cast<Handle*>(handle);
    if (h == nullptr || h->closed.load()) {
        return result;
    }
    // A cancelled write counts as completed with no bytes set and never reaches the receiver. The
    // flag is not cleared again, so the handle stays cancelled.
    if (h->cancelled.load()) {
        result.status = KMBHidWriteStatus::Completed;
        return result;
    }
    int n = receiver_.Write(std::span<const uint8_t>(report, length));
    // A negative count is a refusal: only the error is set, and the status keeps its initial
    // value.
    if (n < 0) {
        result.lastError = kRefusedError;
        return result;
    }
    result.status = KMBHidWriteStatus::Completed;
    result.bytes = static_cast<uint32_t>(n);
    return result;
}

void SimulatedHidSeam::Cancel(KMBHidHandle handle)
{
    if (auto* h = static_cast<Handle*>(handle)) {
        // The flag must be set before the wake, or a reader could look, find nothing changed and
        // go back to waiting.
        h->cancelled.store(true);
        receiver_.WakeReaders();
    }
}

void SimulatedHidSeam::Close(KMBHidHandle handle)
{
    auto* h = static_cast<Handle*>(handle);
    // The exchange lets just one caller through, so a handle closed twice, even by two threads at
    // once, is counted once.
    if (h == nullptr || h->closed.exchange(true)) {
        return;
    }
    receiver_.WakeReaders();
    std::lock_guard lock(mutex_);
    ++closed_;
}
