// Rotating log writer of the macOS program and (built with KMB_LAUNCHER_LOG) of the launcher:
// callers queue formatted lines on data queue 17, one thread appends them to a single file and
// moves it to a backup name once it has grown to 5 MB.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/KMBLogCommon.h"

enum KMBLogLevel {
    KMB_LOG_TRACE = 1,
    KMB_LOG_DEBUG = 2,
    KMB_LOG_INFO = 3,
    KMB_LOG_WARN = 4,
    KMB_LOG_ERROR = 5,
    KMB_LOG_FATAL = 6,
};

#ifdef KMB_LAUNCHER_LOG
constexpr size_t kLogPathSize = 260;
#else
constexpr size_t kLogPathSize = 512;
#endif
constexpr int kLogRotateLines = 1024;
constexpr long kLogRotateSize = 5242880;

struct KMBLogContext : KMBLogContextBase {
    KMBLogContext() : KMBLogContextBase(kLogPathSize) {}

#ifndef KMB_LAUNCHER_LOG
    // The launcher's thread runs while the queue is set instead.
    std::atomic<int> running{0};
#endif
    // Lines written since the last size test.
    std::atomic<int> lineCount{0};
};

// 0 when the line was queued; otherwise the formatting result or the Mem_Alloc code. Before a
// context exists (or after it was freed) nothing is queued and 0 is returned.
int WriteLog(int level, const char* format, ...) KMB_PRINTF_FORMAT(2, 3);

void ThreadWriteLogFunc(KMBLogContext* context);

#ifdef KMB_LAUNCHER_LOG
// Paths beside the module: "ServerLog.log" and "ServerLogBack.log". Null takes the launcher's own
// folder in the form narrow file calls take (its short form where the code page cannot name it); a
// folder with neither form keeps no log file.
KMBLogContext* CreateLogContext(const char* modulePath = nullptr);
#else
// Paths in libraryFolder + "/Presenter": "Log.log" and "LogBack.log". Null takes $HOME/Library.
// Sets the log-running flag.
KMBLogContext* CreateLogContext(const char* libraryFolder = nullptr);
#endif

// Opens nothing; the file was opened by CreateLogContext. 0, or -1 when no thread could be started.
int StartLogThread(KMBLogContext* context);

// Lets the thread end after the batch it holds (waking it with a stop node when it waits) and
// joins it. New WriteLog calls queue nothing from here on. False when it did not end in time; a
// later call waits again.
bool StopLogThread(KMBLogContext* context);

// Stops the thread, closes the file and frees the paths and the context. False when the thread did
// not end in time: the context is left to it, and whatever it uses must not be freed either.
bool FreeLogContext(KMBLogContext* context);
