/*
 * Formats log lines on the calling thread and writes them to a file on another. WriteLog passes
 * g_logGate, builds a pool node and queues it; ThreadWriteLogFunc takes nodes in batches, appends
 * and frees them, and rotates the file. CreateLogContext looks the log queue up once, so the data
 * queues must exist before it. StartLogThread then starts the writer, and FreeLogContext deletes
 * the context only after the thread has ended.
 */
#include "core/KMBLog.h"

#include <cstdarg>
#include <cstdlib>
#include <string>

#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"

#ifdef KMB_LAUNCHER_LOG
#include <windows.h>

#include "core/KMBAnsiPath.h"
#endif

namespace {

#ifdef KMB_LAUNCHER_LOG
const char kLogName[] = "ServerLog.log";
const char kBackName[] = "ServerLogBack.log";
#else
const char kPresenterFolder[] = "/Presenter";
const char kLogName[] = "/Log.log";
const char kBackName[] = "/LogBack.log";
#endif

// Gives WriteLog its queue; a null queue from it means that logging is off.
KMBQueueGate g_logGate;

// LogLevelTag is asked to count from DEBUG and would give TRACE an empty tag, so TRACE is handled
// here.
const char* LevelTag(int level)
{
    return level == KMB_LOG_TRACE ? "[TRACE]" : LogLevelTag(level, KMB_LOG_DEBUG);
}

void Echo(const char* line)
{
#ifdef KMB_LAUNCHER_LOG
    OutputDebugStringA(line);
#else
    std::fputs(line, stdout);
#endif
}

// The text goes in as an argument, so a percent sign in it is not read as a format.
void PoolErrorLog(const char* text) { WriteLog(KMB_LOG_ERROR, "%s", text); }

FILE* OpenLogFile(const char* path)
{
    // Binary: the lines carry their own CR LF.
    return std::fopen(path, "ab+");
}

// The size is tested only once 1024 lines have been written, which spares an ftell for each batch.
// The file can therefore grow somewhat past kLogRotateSize before it is moved.
void RotateIfLarge(KMBLogContext* context)
{
    if (context->lineCount.load() < kLogRotateLines) {
        return;
    }
    if (context->file != nullptr && std::ftell(context->file) >= kLogRotateSize) {
        std::fclose(context->file);
        context->file = nullptr;
        // Windows will not rename onto an existing file, so the old backup has to go first; the
        // log was closed above for the same rename.
        std::remove(context->backPath);
        std::rename(context->logPath, context->backPath);
        context->file = OpenLogFile(context->logPath);
    }
    context->lineCount.store(0);
}

void WriteBatch(KMBLogContext* context, RingQ* queue)
{
    void* items[kLogBatch] = {};
    uint32_t count = 0;
    DeRingQWait(queue, items, kLogBatch, &count);
    bool wrote = false;
    for (uint32_t i = 0; i < count; ++i) {
        MemNode* node = static_cast<MemNode*>(items[i]);
        if (node == nullptr) {
            WriteLog(KMB_LOG_ERROR, "ThreadWriteLogFunc() pMemNode = Null !");
            continue;
        }
        // A stop node ends only this batch. The thread itself ends when ThreadWriteLogFunc tests
        // its loop condition again.
        if (node->stop_tag == 1) {
            KMB_MEM_FREE(node);
            WriteLog(KMB_LOG_ERROR, "ThreadWriteLogFunc() pMemNode->stop_tag = 1!");
            break;
        }
        // Without a file the nodes are still taken and freed, so the queue does not fill up and
        // block the callers of WriteLog.
        if (context->file != nullptr) {
            std::fwrite(node->data, 1, static_cast<size_t>(node->data_len), context->file);
        }
        KMB_MEM_FREE(node);
        context->lineCount.fetch_add(1);
        wrote = true;
    }
    if (wrote && context->file != nullptr) {
        std::fflush(context->file);
    }
    RotateIfLarge(context);
}

}  // namespace

int WriteLog(int level, const char* format, ...)
{
    // Lives until the function returns, so the gate use covers the put as well as the null test.
    KMBQueueGate::Use use(g_logGate);
    if (use.queue() == nullptr) {
        return 0;
    }
    MemNode* node = nullptr;
    va_list args;
    va_start(args, format);
    int rc = FormatLogNode(&node, LevelTag(level), format, args);
    va_end(args);
    // Covers a formatting result below 1 and a pool error alike. An empty text formats to 0
    // characters, so nothing is queued and 0 is returned.
    if (node == nullptr) {
        return rc;
    }
    // Echo before the put: once queued, the node belongs to the log thread.
    Echo(reinterpret_cast<const char*>(node->data));
    EnRingQWait(use.queue(), node);
    return 0;
}

void ThreadWriteLogFunc(KMBLogContext* context)
{
    if (context == nullptr) {
        return;
    }
#ifdef KMB_LAUNCHER_LOG
    while (RingQ* queue = context->queue.load()) {
        WriteBatch(context, queue);
    }
#else
    if (context->running.load() != 1) {
        return;
    }
    while (context->running.load() == 1) {
        RingQ* queue = context->queue.load();
        if (queue == nullptr) {
            break;
        }
        WriteBatch(context, queue);
    }
#endif
}

KMBLogContext* CreateLogContext(const char* path)
{
    auto* context = new KMBLogContext;
#ifdef KMB_LAUNCHER_LOG
    std::string folder;
    if (path != nullptr) {
        folder = path;
        // The backslash stays: "C:\app\x.dll" becomes "C:\app\". A path without one leaves an
        // empty folder, and the log name is then relative to the current folder.
        const size_t cut = folder.find_last_of('\\');
        folder.erase(cut == std::string::npos ? 0 : cut + 1);
    } else {
        // The ANSI module name of a folder the code page cannot hold has "?" in it and names nothing.
        folder = GetModuleDirAnsi();
        if (!folder.empty()) {
            folder += '\\';
        }
    }
    // A folder without a narrow form keeps no log, rather than one in whatever the current folder is.
    if (path != nullptr || !folder.empty()) {
        std::snprintf(context->logPath, kLogPathSize, "%s%s", folder.c_str(), kLogName);
        std::snprintf(context->backPath, kLogPathSize, "%s%s", folder.c_str(), kBackName);
    }
#else
    std::string library;
    if (path != nullptr) {
        library = path;
    } else {
        const char* home = std::getenv("HOME");
        library = std::string(home != nullptr ? home : "") + "/Library";
    }
    std::snprintf(context->logPath, kLogPathSize, "%s%s%s", library.c_str(), kPresenterFolder, kLogName);
    std::snprintf(context->backPath, kLogPathSize, "%s%s%s", library.c_str(), kPresenterFolder, kBackName);
#endif
    context->file = context->logPath[0] != '\0' ? OpenLogFile(context->logPath) : nullptr;
    RingQ* queue = GetDataQueue(kQueueLog);
    context->queue.store(queue);
#ifndef KMB_LAUNCHER_LOG
    context->running.store(1);
#endif
    SetMemPoolErrorLogger(&PoolErrorLog);
    // Lines can be queued from here on, even before StartLogThread; they wait in the queue for the
    // thread.
    g_logGate.Open(queue);
    return context;
}

int StartLogThread(KMBLogContext* context)
{
    if (context == nullptr) {
        return -1;
    }
    return context->thread.Start([context] { ThreadWriteLogFunc(context); });
}

bool StopLogThread(KMBLogContext* context)
{
    if (context == nullptr) {
        return true;
    }
    // Read before the launcher's branch clears it, because Stop needs the queue for its stop node.
    // A second call in the launcher finds null here and only waits.
    RingQ* queue = context->queue.load();
    // The order matters: close the gate to new lines, end the loop condition, then wake and join.
    // If the stop node came while the condition still held, the thread would use it up and go back
    // to waiting.
    g_logGate.Close(queue);
#ifdef KMB_LAUNCHER_LOG
    context->queue.store(nullptr);
#else
    context->running.store(0);
#endif
    return context->thread.Stop(queue);
}

bool FreeLogContext(KMBLogContext* context)
{
    if (!StopLogThread(context)) {
        return false;
    }
    delete context;
    return true;
}
