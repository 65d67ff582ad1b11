/*
 * Answers process queries from two sources: a list of made-up records and, when listsSystem_ is
 * set, the live entries of /proc. The mutex guards the records and switches, and is released
 * before /proc is read, so slow file access does not hold up other callers. Listing and naming
 * combine both sources, while the search by executable looks only at /proc.
 */
#include "macos/platform/ProcessTable.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "core/KMBSingleton.h"

namespace mk {

namespace {

// Accepts only a whole string of digits giving a positive pid, which sorts process directories in
// /proc from entries such as "self"; "0" is refused as well.
bool ParsePid(const char* text, int32_t& pid)
{
    if (!*text) return false;
    long value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        // Checked after each digit so that a long name cannot run the value up without bound:
        // "2147483648" is refused at its last digit.
        if (value > INT32_MAX) return false;
    }
    pid = static_cast<int32_t>(value);
    return pid > 0;
}

// Linux cuts comm to 15 characters, so a longer name comes back shortened. A process that has gone
// gives "".
std::string KernelName(int32_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!comm || !std::getline(comm, name)) return "";
    return name;
}

std::optional<std::vector<int32_t>> KernelPids()
{
    DIR* dir = opendir("/proc");
    if (!dir) return std::nullopt;
    std::vector<int32_t> pids;
    while (dirent* entry = readdir(dir)) {
        int32_t pid = 0;
        if (ParsePid(entry->d_name, pid)) pids.push_back(pid);
    }
    closedir(dir);
    // readdir promises no order, and processes() relies on ascending pids here.
    std::sort(pids.begin(), pids.end());
    return pids;
}

}  // namespace

ProcessTable& ProcessTable::shared() { return KMBSingleton<ProcessTable>::Shared(); }

std::optional<std::vector<ProcessRecord>> ProcessTable::processes() const
{
    std::vector<ProcessRecord> madeUp;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // This failure switch comes first, so it hides the made-up processes too.
        if (listFails_) return std::nullopt;
        madeUp = madeUp_;
        if (!listsSystem_) return madeUp;
    }
    std::optional<std::vector<int32_t>> pids = KernelPids();
    if (!pids) return std::nullopt;
    std::vector<ProcessRecord> records;
    for (int32_t pid : *pids) {
        // A process that ended between the listing and the read is left out, as the kernel would.
        std::string name = KernelName(pid);
        if (!name.empty()) records.push_back({pid, std::move(name)});
    }
    // Appending keeps the order by pid, since made-up pids start at 1 << 22 = 4194304, the upper
    // limit of Linux pids.
    records.insert(records.end(), madeUp.begin(), madeUp.end());
    return records;
}

std::string ProcessTable::nameOfProcess(int32_t pid) const
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Made-up records are searched first and need no system listing; listFails_ has no effect
        // on names.
        for (const ProcessRecord& record : madeUp_) {
            if (record.pid == pid) return record.name;
        }
        if (!listsSystem_) return "";
    }
    return pid > 0 ? KernelName(pid) : "";
}

std::vector<int32_t> ProcessTable::processesRunningExecutable(const std::string& executablePath) const
{
    std::vector<int32_t> found;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!listsSystem_) return found;
    }
    struct stat target = {};
    if (executablePath.empty() || stat(executablePath.c_str(), &target) != 0) return found;
    std::optional<std::vector<int32_t>> pids = KernelPids();
    if (!pids) return found;
    for (int32_t pid : *pids) {
        // Other users' processes cannot be looked into; they are no instance of ours anyway.
        struct stat exe = {};
        const std::string link = "/proc/" + std::to_string(pid) + "/exe";
        // Device and inode together identify a file, so a process started through a symbolic or
        // hard link to the target still matches, which comparing path text would miss.
        if (stat(link.c_str(), &exe) == 0 && exe.st_dev == target.st_dev && exe.st_ino == target.st_ino) {
            found.push_back(pid);
        }
    }
    return found;
}

int32_t ProcessTable::addProcess(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t pid = nextPid_++;
    madeUp_.push_back({pid, name});
    return pid;
}

void ProcessTable::removeProcess(int32_t pid)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(madeUp_, [pid](const ProcessRecord& record) { return record.pid == pid; });
}

void ProcessTable::setListFails(bool fails)
{
    std::lock_guard<std::mutex> lock(mutex_);
    listFails_ = fails;
}

void ProcessTable::setListsSystemProcesses(bool lists)
{
    std::lock_guard<std::mutex> lock(mutex_);
    listsSystem_ = lists;
}

void ProcessTable::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // nextPid_ is left as it is, so a pid handed out before the reset does not come back for a
    // different process.
    madeUp_.clear();
    listFails_ = false;
    listsSystem_ = false;
}

}  // namespace mk
