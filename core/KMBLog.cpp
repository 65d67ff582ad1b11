#include "core/KMBLog.h"

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"

#ifdef KMB_LAUNCHER_LOG
#include <windows.h>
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

// The queue WriteLog puts on, and the callers currently inside WriteLog: a stopping writer waits
// for them so that no line is put on a queue that is about to go away.
std::atomic<RingQ*> g_logQueue{nullptr};
std::atomic<int> g_logUsers{0};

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
        case KMB_LOG_TRACE:
            return "[TRACE]";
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

void Echo(const char* line)
{
#ifdef KMB_LAUNCHER_LOG
    OutputDebugStringA(line);
#else
    std::fputs(line, stdout);
#endif
}

void PoolErrorLog(const char* text) { WriteLog(KMB_LOG_ERROR, "%s", text); }

FILE* OpenLogFile(const char* path)
{
    // Binary: the lines carry their own CR LF.
    return std::fopen(path, "ab+");
}

void RotateIfLarge(KMBLogContext* context)
{
    if (context->lineCount.load() < kLogRotateLines) {
        return;
    }
    if (context->file != nullptr && std::ftell(context->file) >= kLogRotateSize) {
        std::fclose(context->file);
        context->file = nullptr;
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
        if (node->stop_tag == 1) {
            // A recycled stop node must not stop whoever takes it next.
            node->stop_tag = 0;
            KMB_MEM_FREE(node);
            WriteLog(KMB_LOG_ERROR, "ThreadWriteLogFunc() pMemNode->stop_tag = 1!");
            break;
        }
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

bool WaitDone(KMBLogContext* context, std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(context->doneLock);
    return context->doneCv.wait_for(lock, bound, [context] { return context->done; });
}

}  // namespace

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
    int rc = KMB_MEM_ALLOC(&node, kLogNodeSize);
    if (rc != 0) {
        return rc;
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
    // Echo before the put: once queued, the node belongs to the log thread.
    Echo(out);
    EnRingQWait(use.queue, node);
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
    context->logPath = new char[kLogPathSize]();
    context->backPath = new char[kLogPathSize]();
#ifdef KMB_LAUNCHER_LOG
    char folder[kLogPathSize] = {};
    if (path != nullptr) {
        std::snprintf(folder, sizeof(folder), "%s", path);
    } else {
        GetModuleFileNameA(nullptr, folder, sizeof(folder));
    }
    char* cut = std::strrchr(folder, '\\');
    if (cut != nullptr) {
        cut[1] = '\0';
    } else {
        folder[0] = '\0';
    }
    std::snprintf(context->logPath, kLogPathSize, "%s%s", folder, kLogName);
    std::snprintf(context->backPath, kLogPathSize, "%s%s", folder, kBackName);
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
    context->file = OpenLogFile(context->logPath);
    RingQ* queue = GetDataQueue(kQueueLog);
    context->queue.store(queue);
#ifndef KMB_LAUNCHER_LOG
    context->running.store(1);
#endif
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

bool StopLogThread(KMBLogContext* context)
{
    if (context == nullptr) {
        return true;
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
#ifdef KMB_LAUNCHER_LOG
    context->queue.store(nullptr);
#else
    context->running.store(0);
#endif
    if (!context->thread.joinable()) {
        return true;
    }
    if (!WaitDone(context, std::chrono::milliseconds(100)) && queue != nullptr) {
        // The thread waits for lines without limit: wake it.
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
        return false;
    }
    context->thread.join();
    return true;
}

void FreeLogContext(KMBLogContext* context)
{
    if (context == nullptr || !StopLogThread(context)) {
        return;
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
