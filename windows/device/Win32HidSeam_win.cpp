/*
 * Lists HID interfaces through SetupAPI and moves reports with overlapped transfers that another
 * thread can cut short. Opening a path yields a Win32HidIo, whose address serves as the handle;
 * Read and Write reset its overlapped record, start the transfer and let Finish wait for
 * completion or cancellation. Cancel sets an event that is not reset, so a cancelled handle stays
 * unusable until it is closed. Close deletes the record, so it must come after the last Read,
 * Write or Cancel on that handle.
 */
#include "windows/device/Win32HidSeam.h"

// clang-format off
// The SetupAPI and HID headers need the Windows types first.
#include <windows.h>
#include <setupapi.h>
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include <memory>

namespace {

// One opened path: its overlapped record and the event that cuts a wait short. Each handle is
// used by one thread (the reader or the writer), so the record is never shared.
struct Win32HidIo {
    // CreateFileW signals failure with INVALID_HANDLE_VALUE but CreateEventW with null, hence the
    // different starting values.
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE ioEvent = nullptr;
    HANDLE cancelEvent = nullptr;
    OVERLAPPED overlapped{};
};

Win32HidIo* OpenIo(const std::wstring& path, DWORD access)
{
    // Sharing both ways lets the read handle and the write handle of one path be open together.
    HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    auto* io = new Win32HidIo;
    io->file = file;
    // Both events are manual-reset. This one is cleared before each transfer; the cancel event
    // keeps its signal, so a cancel that arrives between two transfers is not lost.
    io->ioEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    io->cancelEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (io->ioEvent == nullptr || io->cancelEvent == nullptr) {
        if (io->ioEvent != nullptr) CloseHandle(io->ioEvent);
        if (io->cancelEvent != nullptr) CloseHandle(io->cancelEvent);
        CloseHandle(file);
        delete io;
        return nullptr;
    }
    return io;
}

// A zero time-out makes this a poll that does not block.
bool Cancelled(Win32HidIo* io) { return WaitForSingleObject(io->cancelEvent, 0) == WAIT_OBJECT_0; }

// Waits for the started operation; a cancel aborts it and waits until the system lets go of the
// buffer. False when the operation was cancelled or failed.
bool Finish(Win32HidIo* io, DWORD* bytes, DWORD* lastError)
{
    // When both events are set, the wait reports the lower index, so a transfer that has finished
    // wins over a cancel arriving at the same moment.
    HANDLE waits[2] = {io->overlapped.hEvent, io->cancelEvent};
    DWORD which = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (which != WAIT_OBJECT_0) {
        CancelIoEx(io->file, &io->overlapped);
        DWORD ignored = 0;
        // The final TRUE makes this block until the abort has gone through. Until then the system
        // may still write to the overlapped record and to the caller's buffer.
        GetOverlappedResult(io->file, &io->overlapped, &ignored, TRUE);
        *bytes = 0;
        *lastError = ERROR_OPERATION_ABORTED;
        return false;
    }
    // No waiting is needed here, because the event has already signalled completion.
    if (!GetOverlappedResult(io->file, &io->overlapped, bytes, FALSE)) {
        *lastError = GetLastError();
        *bytes = 0;
        return false;
    }
    *lastError = GetLastError();
    return true;
}

void ResetOverlapped(Win32HidIo* io)
{
    ResetEvent(io->ioEvent);
    // Clears the status of the previous transfer; the event handle is wiped with it and has to be
    // put back.
    io->overlapped = OVERLAPPED{};
    io->overlapped.hEvent = io->ioEvent;
}

bool ReadCollection(const wchar_t* path, KMBHidCollection* out)
{
    // Asking for no access rights is enough to query attributes, and it also works for keyboards
    // and mice, which Windows holds open for itself.
    HANDLE file =
        CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = false;
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof(attributes);
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    // The second call allocates the preparsed data, so it is freed only inside this block, whether
    // or not the capabilities could be read.
    if (HidD_GetAttributes(file, &attributes) && HidD_GetPreparsedData(file, &preparsed)) {
        HIDP_CAPS caps{};
        if (HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS) {
            out->path = path;
            out->vendorId = attributes.VendorID;
            out->productId = attributes.ProductID;
            out->usagePage = caps.UsagePage;
            out->usage = caps.Usage;
            out->inputReportLength = caps.InputReportByteLength;
            out->outputReportLength = caps.OutputReportByteLength;
            ok = true;
        }
        HidD_FreePreparsedData(preparsed);
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

std::vector<KMBHidCollection> Win32HidSeam::Enumerate()
{
    std::vector<KMBHidCollection> found;
    // Collects the paths seen in this pass and replaces the cache at the end, which drops the
    // entries of unplugged devices.
    std::map<std::wstring, KMBHidCollection> present;
    // Held for the whole pass, so concurrent callers take turns and the cache cannot change
    // between lookup and replacement.
    std::lock_guard<KMBMutex> guard(m_knownLock);
    GUID hidGuid;
    HidD_GetHidGuid(&hidGuid);
    HDEVINFO set = SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    // Returns an empty list but leaves the cache as it was, so a passing failure does not force
    // every interface to be read again.
    if (set == INVALID_HANDLE_VALUE) {
        return found;
    }
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA interfaceData{};
        interfaceData.cbSize = sizeof(interfaceData);
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, index, &interfaceData)) {
            break;
        }
        DWORD required = 0;
        // Called without a buffer just to learn the size. This call is expected to fail, so its
        // result is not tested.
        SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, nullptr, 0, &required, nullptr);
        if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
            continue;
        }
        std::unique_ptr<uint8_t[]> storage(new uint8_t[required]());
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.get());
        // Must be the size of the fixed structure, not of the allocated buffer, or the call below
        // is refused.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, required, nullptr, nullptr)) {
            continue;
        }
        const std::wstring path = detail->DevicePath;
        auto known = m_known.find(path);
        if (known != m_known.end()) {
            found.push_back(known->second);
            present.emplace(path, known->second);
            continue;
        }
        KMBHidCollection collection;
        // Counts attempts, so an interface that could not be read is included. Such a path is not
        // cached and is tried again on the next pass.
        m_collectionReads.fetch_add(1);
        if (ReadCollection(detail->DevicePath, &collection)) {
            present.emplace(path, collection);
            found.push_back(std::move(collection));
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    // A path that went away is read again when it comes back.
    m_known = std::move(present);
    return found;
}

KMBHidHandle Win32HidSeam::OpenForRead(const std::wstring& path) { return OpenIo(path, GENERIC_READ); }

KMBHidHandle Win32HidSeam::OpenForWrite(const std::wstring& path) { return OpenIo(path, GENERIC_WRITE); }

uint32_t Win32HidSeam::Read(KMBHidHandle handle, uint8_t* buffer, uint32_t length)
{
    auto* io = static_cast<Win32HidIo*>(handle);
    if (io == nullptr || Cancelled(io)) {
        return 0;
    }
    ResetOverlapped(io);
    // A read that completes immediately also sets the event, so both outcomes can go through
    // Finish. Zero bytes is the answer for a null handle, a cancel and a failure alike.
    if (!ReadFile(io->file, buffer, length, nullptr, &io->overlapped) && GetLastError() != ERROR_IO_PENDING) {
        return 0;
    }
    DWORD bytes = 0;
    DWORD lastError = 0;
    return Finish(io, &bytes, &lastError) ? bytes : 0;
}

KMBHidWriteResult Win32HidSeam::Write(KMBHidHandle handle, const uint8_t* report, uint32_t length)
{
    KMBHidWriteResult result;
    auto* io = static_cast<Win32HidIo*>(handle);
    if (io == nullptr) {
        result.lastError = ERROR_INVALID_HANDLE;
        return result;
    }
    if (Cancelled(io)) {
        // Gives the same status and error as a write cancelled halfway, so the caller handles both
        // in one way.
        result.status = KMBHidWriteStatus::Completed;
        result.lastError = ERROR_OPERATION_ABORTED;
        return result;
    }
    ResetOverlapped(io);
    if (!WriteFile(io->file, report, length, nullptr, &io->overlapped)) {
        DWORD error = GetLastError();
        // Pending, or a failure that reports no error: the completion decides.
        if (error != ERROR_IO_PENDING && error != 0) {
            result.lastError = error;
            return result;
        }
    }
    result.status = KMBHidWriteStatus::Completed;
    DWORD bytes = 0;
    DWORD lastError = 0;
    // The return value is not needed: the byte count and the error code already tell a cancelled
    // or failed write from a finished one.
    Finish(io, &bytes, &lastError);
    result.bytes = bytes;
    result.lastError = lastError;
    return result;
}

void Win32HidSeam::Cancel(KMBHidHandle handle)
{
    auto* io = static_cast<Win32HidIo*>(handle);
    if (io != nullptr) {
        // Wakes a wait in progress, and otherwise makes the next Read or Write return before it
        // starts a transfer.
        SetEvent(io->cancelEvent);
    }
}

void Win32HidSeam::Close(KMBHidHandle handle)
{
    auto* io = static_cast<Win32HidIo*>(handle);
    if (io == nullptr) {
        return;
    }
    CloseHandle(io->file);
    CloseHandle(io->ioEvent);
    CloseHandle(io->cancelEvent);
    delete io;
}

KMBHidSeam* KMBSystemHidSeam()
{
    // One instance for the process, so its callers share the cache of interfaces already read.
    static Win32HidSeam seam;
    return &seam;
}
