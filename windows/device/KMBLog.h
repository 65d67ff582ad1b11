// Log writer of the Windows control program: any thread formats a line into a pooled node on data
// queue 17; one thread writes the lines through CLog into the day's log file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <thread>

#include "core/KMBRingQueue.h"

enum KMBLogLevel {
    KMB_LOG_DEBUG = 0,
    KMB_LOG_INFO = 1,
    KMB_LOG_WARN = 2,
    KMB_LOG_ERROR = 3,
    KMB_LOG_FATAL = 4,
};

constexpr size_t kLogPathSize = 512;
constexpr int kLogTextMax = 967;
constexpr size_t kLogNodeSize = 1024;
constexpr unsigned kLogBatch = 32;
constexpr unsigned kLogBatchWaitMs = 1000;
constexpr unsigned kLogPauseMs = 5;
constexpr int kDefaultLogLevel = 1;

struct KMBLogContext {
    std::atomic<RingQ*> queue{nullptr};
    // File slot and paths stay empty: the lines go through CLog.
    FILE* file = nullptr;
    char* logPath = nullptr;
    char* backPath = nullptr;
    std::atomic<int> running{0};

    std::thread thread;
    std::mutex doneLock;
    std::condition_variable doneCv;
    bool done = false;
};

#if defined(__GNUC__)
#define KMB_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define KMB_PRINTF_FORMAT(f, a)
#endif

// 0, or the formatting result when it produced no text. Does nothing before CreateLogContext and
// after FreeLogContext.
int WriteLog(int level, const char* format, ...) KMB_PRINTF_FORMAT(2, 3);

void ThreadWriteLogFunc(KMBLogContext* context);

// Context over data queue 17 with the log-running flag set.
KMBLogContext* CreateLogContext();
// 0, or -1 when no thread could be started.
int StartLogThread(KMBLogContext* context);
// Stops the log thread (joining it) and frees the context.
void FreeLogContext(KMBLogContext* context);

// Lines below this level go to the debugger output only (Log_Level, default 1).
void SetLogLevel(int level);
int GetLogLevel();
