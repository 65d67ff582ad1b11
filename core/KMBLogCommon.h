// What the two log writers share (the rotating one in core, the Windows one in the device library):
// the line layout, the thread and the context fields. Built into the pool libraries, so that each pool
// variant takes its own nodes.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <functional>

#include "core/KMBMemPool.h"
#include "core/KMBQueueGate.h"
#include "core/KMBRingQueue.h"
#include "core/KMBSync.h"
#include "core/KMBThread.h"

constexpr int kLogTextMax = 967;
constexpr size_t kLogNodeSize = 1024;
constexpr unsigned kLogBatch = 32;

#if defined(__GNUC__)
#define KMB_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define KMB_PRINTF_FORMAT(f, a)
#endif

// "[DEBUG]", "[INFO]", "[WARN]", "[ERROR]", "[FATAL]" for debugLevel and the four levels above it;
// "" for any other level.
const char* LogLevelTag(int level, int debugLevel);

// Formats tag + local time "YYYY-MM-DD hh:mm:ss.mmm: " + text (cut at kLogTextMax) + CR LF into a
// fresh kLogNodeSize node; data_len counts all but the terminating zero. 0 with *node set; otherwise
// *node stays null and the result is the formatting result (below 1) or the Mem_Alloc code (above 0).
int FormatLogNode(MemNode** node, const char* tag, const char* format, va_list args);
// The same line into line (kLogNodeSize bytes) with its zero: its length without the zero, or the
// formatting result (below 1).
int FormatLogLine(char* line, const char* tag, const char* format, va_list args);

// The log thread with a flag for its end, so that stopping can wait with a bound.
class KMBLogThread {
public:
    // 0, or -1 when it already runs or could not be started.
    int Start(std::function<void()> body);
    // Waits for the end; a thread still waiting for lines after a short while is woken with a stop node
    // on queue. False when it has not ended in time: it stays joinable, so a later Stop waits again.
    bool Stop(RingQ* queue);
    // Started and not yet stopped.
    bool joinable() const { return started_; }

private:
    KMBThread thread_;
    bool started_ = false;
};

// The fields both writers' contexts have; the Windows writer leaves the file and the paths empty.
struct KMBLogContextBase {
    explicit KMBLogContextBase(size_t pathSize);
    // Closes the file and frees the paths; only once the thread has ended.
    ~KMBLogContextBase();
    KMBLogContextBase(const KMBLogContextBase&) = delete;
    KMBLogContextBase& operator=(const KMBLogContextBase&) = delete;

    std::atomic<RingQ*> queue{nullptr};
    FILE* file = nullptr;
    char* logPath = nullptr;
    char* backPath = nullptr;
    KMBLogThread thread;
};
