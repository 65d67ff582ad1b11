// The kernel's process list (the process-table query with the process names): the processes a test
// makes up, and, once the program asks for them, the machine's own (over /proc here). A test sees only
// what it made up, never another test's or another copy's processes. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/KMBSingleton.h"

namespace mk {

struct ProcessRecord {
    int32_t pid = 0;
    std::string name;
};

class ProcessTable {
public:
    static ProcessTable& shared();

    // Every process, ascending by pid; none when the list cannot be read.
    std::optional<std::vector<ProcessRecord>> processes() const;
    // The kernel's short name of the process ("" when there is none).
    std::string nameOfProcess(int32_t pid) const;
    // The live processes whose executable is the same file as the one at the path.
    std::vector<int32_t> processesRunningExecutable(const std::string& executablePath) const;

    // The program's start turns this on; off (the start, and after reset) only made-up processes
    // are listed and named, and no process runs an executable.
    void setListsSystemProcesses(bool lists);

    // --- The model. Made-up processes get pids above any the kernel hands out. ---
    int32_t addProcess(const std::string& name);
    void removeProcess(int32_t pid);
    // While set, the list cannot be read.
    void setListFails(bool fails);
    void reset();

private:
    friend class KMBSingleton<ProcessTable>;
    ProcessTable() = default;

    mutable std::mutex mutex_;
    std::vector<ProcessRecord> madeUp_;
    int32_t nextPid_ = 1 << 22;
    bool listFails_ = false;
    bool listsSystem_ = false;
};

}  // namespace mk
