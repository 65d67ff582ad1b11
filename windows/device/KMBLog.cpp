#include "windows/device/KMBLog.h"

#include <chrono>
#include <cstdarg>
#include <cstring>

#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "windows/device/CLog.h"

#include <windows.h>


namespace {

// The queue WriteLog puts on, and the callers currently inside WriteLog: FreeLogContext waits for
// them so that no line is put on a queue that is about to go away.
std::atomic<RingQ*> g_logQueue{nullptr};
std::atomic<int> g_logUsers{0};
std::atomic<int> g_logLevel{kDefaultLogLevel};

struct QueueUse {
    RingQ* queue;
    QueueUse()
    {
        g_logUsers.fetch_add(1);
        queue = g_logQueue.load();
    }
    ~QueueUse() { g_logUsers.fetch_sub(1); }
    QueueUse(const QueueUse&) = delete;
    QueueUse& operator=(const QueueUse&) = delete;
};

const char* LevelTag(int level)
{
    switch (level) {
        case KMB_LOG_DEBUG:
            return "[DEBUG]";
        case KMB_LOG_INFO:
            return "[INFO]";
        case KMB_LOG_WARN:
            return "[WARN]";
        case KMB_LOG_ERROR:
            return "[ERROR]";
        case KMB_LOG_FATAL:
            return "[FATAL]";
        default:
            return "";
    }
}

void WriteStraight(const char* text) { CSingleton<CLog>::GetInstance()->Write(text, std::strlen(text)); }

void PoolErrorLog(const char* text) { WriteLog(KMB_LOG_ERROR, "%s", text); }

bool WaitDone(KMBLogContext* context, std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(context->doneLock);
    return context->doneCv.wait_for(lock, bound, [context] { return context->done; });
}

}  // namespace

void SetLogLevel(int level) { g_logLevel.store(level); }

int GetLogLevel() { return g_logLevel.load(); }

int WriteLog(int level, const char* format, ...)
{
    QueueUse use;
    if (use.queue == nullptr) {
        return 0;
    }
    KMBLocalTime now = KMBLocalNow();
    char head[64];
    int headLen =
        std::snprintf(head, sizeof(head), "%s%04d-%02d-%02d %02d:%02d:%02d.%03d: ", LevelTag(level), now.year,
                      now.month, now.day, now.hour, now.minute, now.second, now.millisecond);
    if (headLen < 0) {
        return headLen;
    }
    if (headLen >= static_cast<int>(sizeof(head))) {
        headLen = sizeof(head) - 1;
    }

    char text[kLogTextMax + 1];
    va_list args;
    va_start(args, format);
    int formatted = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (formatted < 1) {
        return formatted;
    }
    int textLen = formatted > kLogTextMax ? kLogTextMax : formatted;

    MemNode* node = nullptr;
    if (KMB_MEM_ALLOC(&node, kLogNodeSize) != 0) {
        KMBSleepMs(100);
        return 0;
    }
    char* out = reinterpret_cast<char*>(node->data);
    std::memcpy(out, head, static_cast<size_t>(headLen));
    std::memcpy(out + headLen, text, static_cast<size_t>(textLen));
    int len = headLen + textLen;
    out[len] = '\r';
    out[len + 1] = '\n';
    out[len + 2] = '\0';
    node->data_len = len + 2;
    node->stop_tag = 0;

    OutputDebugStringA(out);
    if (level < g_logLevel.load()) {
        if (KMB_MEM_FREE(node) != 0) {
            WriteStraight("WriteLog() call Mem_Free() failed");
        }
        return 0;
    }
    EnRingQWait(use.queue, node);
    return 0;
}

void ThreadWriteLogFunc(KMBLogContext* context)
{
    if (context == nullptr) {
        return;
    }
    CLog* log = CSingleton<CLog>::GetInstance();
    while (context->running.load() != 0) {
        RingQ* queue = context->queue.load();
        if (queue == nullptr) {
            break;
        }
        void* items[kLogBatch] = {};
        uint32_t count = 0;
        DeRingQTimeout(queue, items, kLogBatch, &count, kLogBatchWaitMs);
        for (uint32_t i = 0; i < count; ++i) {
            MemNode* node = static_cast<MemNode*>(items[i]);
            if (node == nullptr) {
                WriteLog(KMB_LOG_ERROR, "ThreadWriteLogFunc() pMemNode = Null !");
                continue;
            }
            if (node->stop_tag == 1) {
                // A recycled stop node must not stop whoever takes it next.
                node->stop_tag = 0;
                KMB_MEM_FREE(node);
                continue;
            }
            log->Write(node->data, static_cast<size_t>(node->data_len));
            if (KMB_MEM_FREE(node) != 0) {
                WriteStraight("ThreadWriteLogFunc() call Mem_Free() failed");
            }
        }
        KMBSleepMs(kLogPauseMs);
    }
}

KMBLogContext* CreateLogContext()
{
    auto* context = new KMBLogContext;
    context->logPath = new char[kLogPathSize]();
    context->backPath = new char[kLogPathSize]();
    RingQ* queue = GetDataQueue(kQueueLog);
    context->queue.store(queue);
    context->running.store(1);
    SetMemPoolErrorLogger(&PoolErrorLog);
    g_logQueue.store(queue);
    return context;
}

int StartLogThread(KMBLogContext* context)
{
    if (context == nullptr || context->thread.joinable()) {
        return -1;
    }
    try {
        context->thread = std::thread([context] {
            ThreadWriteLogFunc(context);
            std::lock_guard<std::mutex> lock(context->doneLock);
            context->done = true;
            context->doneCv.notify_all();
        });
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

void FreeLogContext(KMBLogContext* context)
{
    if (context == nullptr) {
        return;
    }
    RingQ* queue = context->queue.load();
    if (queue != nullptr && g_logQueue.load() == queue) {
        g_logQueue.store(nullptr);
        // Callers already inside WriteLog finish their put while the thread still drains.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (g_logUsers.load() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    context->running.store(0);
    if (context->thread.joinable()) {
        if (!WaitDone(context, std::chrono::milliseconds(100)) && queue != nullptr) {
            // Cut the thread's timed wait short.
            MemNode* stop = nullptr;
            if (KMB_MEM_ALLOC(&stop, 128) == 0) {
                stop->data_len = 0;
                stop->stop_tag = 1;
                EnRingQWait(queue, stop);
            }
        }
        if (!WaitDone(context, std::chrono::seconds(3))) {
            // Still busy: leave it the context rather than free memory under it.
            context->thread.detach();
            return;
        }
        context->thread.join();
    }
    context->queue.store(nullptr);
    if (context->file != nullptr) {
        std::fclose(context->file);
        context->file = nullptr;
    }
    delete[] context->logPath;
    delete[] context->backPath;
    delete context;
}
