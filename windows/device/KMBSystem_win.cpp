// What the link takes from Windows besides HID: monitors, the debugger output, log file upkeep.
#include <windows.h>

#include <chrono>
#include <string>

#include "core/KMBClock.h"
#include "windows/device/CLog.h"
#include "windows/device/KMBDisplayLayout.h"
#include "windows/device/KMBLog.h"

namespace {

// Turns a date into a running day count, so file ages can be subtracted without regard to month or
// year ends.
int64_t DayNumber(int year, int month, int day)
{
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / static_cast<unsigned>(month) / static_cast<unsigned>(day))
        .time_since_epoch()
        .count();
}

}  // namespace

KMBDisplayLayout KMBSystemDisplayLayout()
{
    // The size is the bounding rectangle of all monitors, not the primary one: two 1920-wide
    // screens side by side give 3840.
    return KMBDisplayLayout{GetSystemMetrics(SM_CMONITORS), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void KMBDebugOutput(const char* text) { OutputDebugStringA(text); }

void CLog::CreateFolderChain(const std::string& path)
{
    size_t end = path.find_last_of("\\/");
    if (end == std::string::npos) {
        return;
    }
    // CreateDirectoryA makes one level at a time, so parents come first. "C:\logs\day\a.log" skips
    // "C:", then creates "C:\logs" and "C:\logs\day".
    for (size_t i = 1; i <= end; ++i) {
        if (path[i] == '\\' || path[i] == '/') {
            std::string level = path.substr(0, i);
            if (level.back() == ':') {
                continue;
            }
            // The result is ignored because the call also fails for a level that already exists,
            // and the walk must go on.
            CreateDirectoryA(level.c_str(), nullptr);
        }
    }
}

void CLog::DeleteOldLogs(const char* folder, int days)
{
    std::string dir = folder != nullptr ? folder : "";
    if (dir.empty() || dir.back() != '\\') {
        dir += '\\';
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "*.log").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    KMBLocalTime now = KMBLocalNow();
    const int64_t today = DayNumber(now.year, now.month, now.day);
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            continue;
        }
        FILETIME local;
        SYSTEMTIME written;
        // File times are in UTC, while today is a local date. Without the conversion, a file
        // written near midnight could be off by a day.
        if (!FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) ||
            !FileTimeToSystemTime(&local, &written)) {
            continue;
        }
        if (today - DayNumber(written.wYear, written.wMonth, written.wDay) >= days) {
            // The search returns bare file names, so the folder, with its closing backslash, has
            // to be put in front.
            DeleteFileA((dir + found.cFileName).c_str());
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}
