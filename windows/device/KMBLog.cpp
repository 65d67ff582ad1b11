/*
 * Formats log calls into pooled nodes, queues them behind a gate, and has one thread write them
 * out in batches. CreateLogContext opens the gate and FreeLogContext closes it; a WriteLog call
 * outside that span returns 0 and leaves no trace. A failed node release is reported straight
 * through CLog, so that report needs neither a node nor the queue.
 */
#include "windows/device/KMBLog.h"

#include <cstdarg>
#include <cstring>

#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "windows/device/CLog.h"

namespace {

KMBQueueGate g_logGate;
std::atomic<int> g_logLevel{kDefaultLogLevel};

void WriteStraight(const char* text) { CLog::GetInstance()->Write(text, std::strlen(text)); }

// The text goes in as an argument, not as the format, so a percent sign inside it is printed and
// not interpreted.
void PoolErrorLog(const char* text) { WriteLog(KMB_LOG_ERROR, "%s", text); }

}  // namespace

void SetLogLevel(int level) { g_logLevel.store(level); }

int GetLogLevel() { return g_logLevel.load(); }

int WriteLog(int level, const char* format, ...)
{
    // Lives until the function returns, so both the formatting and the enqueue happen inside the
    // gate.
    KMBQueueGate::Use use(g_logGate);
    if (use.queue() == nullptr) {
        return 0;
    }
    MemNode* node = nullptr;
    va_list args;
    va_start(args, format);
    int rc = FormatLogNode(&node, LogLevelTag(level, KMB_LOG_DEBUG), format, args);
    va_end(args);
    // A positive result without a node costs the caller a 100 ms pause; zero or a negative result
    // is handed back at once.
    if (node == nullptr) {
        if (rc > 0) {
            // No node: give the pool a moment and drop the line.
            KMBSleepMs(100);
            return 0;
        }
        return rc;
    }

    KMBDebugOutput(reinterpret_cast<const char*>(node->data));
    // Tested only after formatting, so a filtered line already owns a node that must be freed
    // here. At the default level 1, a debug line (0) ends here and an info line (1) is queued.
    if (level < g_logLevel.load()) {
        if (KMB_MEM_FREE(node) != 0) {
            WriteStraight("WriteLog() call Mem_Free() failed");
        }
        return 0;
    }
    EnRingQWait(use.queue(), node);
    return 0;
}

int WriteLogNow(int level, const char* format, ...)
{
    // A stack buffer keeps this path independent of the pool, the queue and the gate.
    char line[kLogNodeSize];
    va_list args;
    va_start(args, format);
    int length = FormatLogLine(line, LogLevelTag(level, KMB_LOG_DEBUG), format, args);
    va_end(args);
    if (length < 1) {
        return length;
    }
    KMBDebugOutput(line);
    CLog::GetInstance()->Write(line, static_cast<size_t>(length));
    return 0;
}

void ThreadWriteLogFunc(KMBLogContext* context)
{
    if (context == nullptr) {
        return;
    }
    CLog* log = CLog::GetInstance();
    // Shared by the running loop and the final drain; it frees each non-null node it is given.
    auto write = [log](void* const* items, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            MemNode* node = static_cast<MemNode*>(items[i]);
            if (node == nullptr) {
                WriteLog(KMB_LOG_ERROR, "ThreadWriteLogFunc() pMemNode = Null !");
                continue;
            }
            // Skips the stop node without ending the batch, so lines queued behind it are still
            // written. The running flag is what ends the loop.
            if (node->stop_tag == 1) {
                KMB_MEM_FREE(node);
                continue;
            }
            log->Write(node->data, static_cast<size_t>(node->data_len));
            if (KMB_MEM_FREE(node) != 0) {
                WriteStraight("ThreadWriteLogFunc() call Mem_Free() failed");
            }
        }
    };
    while (context->running.load() != 0) {
        RingQ* queue = context->queue.load();
        if (queue == nullptr) {
            break;
        }
        void* items[kLogBatch] = {};
        uint32_t count = 0;
        DeRingQTimeout(queue, items, kLogBatch, &count, kLogBatchWaitMs);
        write(items, count);
        KMBSleepMs(kLogPauseMs);
    }
    // The gate is closed before the stop: what is queued now is all there will be, and it is the end
    // of a shutdown's story.
    if (RingQ* queue = context->queue.load()) {
        for (;;) {
            void* items[kLogBatch] = {};
            uint32_t count = 0;
            if (DeRingQ(queue, items, kLogBatch, &count) != 0 || count == 0) {
                break;
            }
            write(items, count);
        }
    }
}

KMBLogContext* CreateLogContext()
{
    auto* context = new KMBLogContext;
    RingQ* queue = GetDataQueue(kQueueLog);
    context->queue.store(queue);
    context->running.store(1);
    SetMemPoolErrorLogger(&PoolErrorLog);
    // Opened last, when the context already holds its queue and the running flag is set.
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

bool FreeLogContext(KMBLogContext* context)
{
    if (context == nullptr) {
        return true;
    }
    RingQ* queue = context->queue.load();
    g_logGate.Close(queue);
    context->running.store(0);
    // The thread's lambda holds the raw context pointer, so the context may be deleted only once
    // the stop has succeeded.
    if (!context->thread.Stop(queue)) {
        return false;
    }
    delete context;
    return true;
}
