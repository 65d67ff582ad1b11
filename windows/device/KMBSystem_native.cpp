// The native tree's stand-ins for what the link takes from Windows: no receiver is ever present, one
// monitor, no debugger output; log files are kept with the standard library.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/KMBClock.h"
#include "windows/device/CLog.h"
#include "windows/device/KMBDisplayLayout.h"
#include "windows/device/KMBHidSeam.h"
#include "windows/device/KMBLog.h"

namespace {

// Every call answers at once with an empty or failed result: no collections, invalid handles, zero
// bytes. Code above the seam therefore runs its no-receiver path without special cases.
class NoHidSeam final : public KMBHidSeam {
public:
    std::vector<KMBHidCollection> Enumerate() override { return {}; }
    KMBHidHandle OpenForRead(const std::wstring&) override { return KMB_INVALID_HID_HANDLE; }
    KMBHidHandle OpenForWrite(const std::wstring&) override { return KMB_INVALID_HID_HANDLE; }
    uint32_t Read(KMBHidHandle, uint8_t*, uint32_t) override { return 0; }
    KMBHidWriteResult Write(KMBHidHandle, const uint8_t*, uint32_t) override { return {}; }
    void Cancel(KMBHidHandle) override {}
    void Close(KMBHidHandle) override {}
};

// Counts days from 1 January 1970, so subtracting two results gives calendar days across month
// ends: 1 March 2023 minus 28 February 2023 is 1.
int64_t DayNumber(int year, int month, int day)
{
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / static_cast<unsigned>(month) / static_cast<unsigned>(day))
        .time_since_epoch()
        .count();
}

}  // namespace

KMBHidSeam* KMBSystemHidSeam()
{
    static NoHidSeam seam;
    return &seam;
}

KMBDisplayLayout KMBSystemDisplayLayout() { return KMBDisplayLayout{1, 1920, 1080}; }

void KMBDebugOutput(const char*) {}

void CLog::CreateFolderChain(const std::string& path)
{
    // Whatever follows the last separator is taken as the file name: "logs/day/a.log" creates
    // "logs/day". A separator at position 0 leaves only the root, which needs no creating.
    size_t end = path.find_last_of("\\/");
    if (end == std::string::npos || end == 0) {
        return;
    }
    std::error_code ignored;
    // The error code overload keeps a failure from throwing; it is then ignored, and the caller is
    // not told.
    std::filesystem::create_directories(path.substr(0, end), ignored);
}

void CLog::DeleteOldLogs(const char* folder, int days)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(folder != nullptr ? folder : "", error);
    if (error) {
        return;
    }
    KMBLocalTime now = KMBLocalNow();
    const int64_t today = DayNumber(now.year, now.month, now.day);
    for (const fs::directory_entry& entry : it) {
        // The comparison is case-sensitive, so a file ending in ".LOG" is kept.
        if (entry.is_directory(error) || entry.path().extension() != ".log") {
            continue;
        }
        const auto written = fs::last_write_time(entry.path(), error);
        if (error) {
            continue;
        }
        // The file clock may count from a different epoch, so the time is moved to the system
        // clock before its milliseconds are used.
        const auto wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::file_clock::to_sys(written).time_since_epoch())
                                .count();
        KMBLocalTime local = KMBToLocal(wallMs);
        // Compares calendar days, not hours. With days at 7, a file last written on the 1st goes
        // on the 8th, whatever the time of day.
        if (today - DayNumber(local.year, local.month, local.day) >= days) {
            fs::remove(entry.path(), error);
        }
    }
}
