// Log writer of the Windows control program: any thread formats a line into a pooled node on data
// queue 17; one thread writes the lines through CLog into the day's log file.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/KMBLogCommon.h"

enum KMBLogLevel {
    KMB_LOG_DEBUG = 0,
    KMB_LOG_INFO = 1,
    KMB_LOG_WARN = 2,
    KMB_LOG_ERROR = 3,
    KMB_LOG_FATAL = 4,
};

constexpr size_t kLogPathSize = 512;
constexpr unsigned kLogBatchWaitMs = 1000;
constexpr unsigned kLogPauseMs = 5;
constexpr int kDefaultLogLevel = 1;

// File slot and paths stay empty: the lines go through CLog.
struct KMBLogContext : KMBLogContextBase {
    KMBLogContext() : KMBLogContextBase(kLogPathSize) {}

    std::atomic<int> running{0};
};

// 0, or the formatting result when it produced no text. Does nothing before CreateLogContext and
// after FreeLogContext.
int WriteLog(int level, const char* format, ...) KMB_PRINTF_FORMAT(2, 3);

// For a line that must reach the file while no log thread runs (a start that cannot go on): formatted
// as WriteLog formats it and written straight through CLog, which must be open, whatever the level.
// 0, or the formatting result when it produced no text.
int WriteLogNow(int level, const char* format, ...) KMB_PRINTF_FORMAT(2, 3);

void ThreadWriteLogFunc(KMBLogContext* context);

// Context over data queue 17 with the log-running flag set.
KMBLogContext* CreateLogContext();
// 0, or -1 when no thread could be started.
int StartLogThread(KMBLogContext* context);
// Stops the log thread (joining it) and frees the context. False when the thread did not end in
// time: the context is left to it, and the queue and the pool must not be freed either.
bool FreeLogContext(KMBLogContext* context);

// Echoes a formatted line to the debugger output (nothing where there is none).
void KMBDebugOutput(const char* text);

// Lines below this level go to the debugger output only (Log_Level, default 1).
void SetLogLevel(int level);
int GetLogLevel();
