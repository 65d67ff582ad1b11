#include "core/KMBMemPool.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "core/KMBSync.h"

#include "core/KMBMemPoolTesting.h"
#include "core/KMBRingQueue.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

constexpr int32_t kFreeQueueTag = 20000;

struct MemClassDef {
    size_t size;
    int maxNodes;
};

constexpr MemClassDef kClassDefs[kMemClassCount] = {
    {128, 8192},    {256, 4096},    {512, 4096},    {640, 1024},     {1024, 8192},    {4096, 8192},
    {8192, 1024},   {16384, 1024},  {32768, 1024},  {65536, 1024},   {131072, 1024},  {262144, 1024},
    {393216, 1024}, {524288, 1024}, {917504, 1024}, {2097152, 1024}, {5242880, 1024}, {10485760, 1024},
    {20971520, 16}, {31457280, 16}, {52428800, 16},
};
static_assert(kClassDefs[kMemClassCount - 1].size == kMemMaxRequest);

// The free queue has its own lock, which is all the reuse path takes; the class lock only guards the
// creation count, so that creating and counting a node is one step.
struct MemClass {
    KMBMutex lock;
    int created = 0;
    int maxNodes = 0;
    RingQ* freeQueue = nullptr;
};

// Every node ever created, so shut-down can free nodes wherever they are.
struct AllocEntry {
    MemNode* node;
    AllocEntry* next;
};

MemClass g_classes[kMemClassCount];
KMBMutex g_listLock;
AllocEntry* g_listHead = nullptr;
AllocEntry* g_listTail = nullptr;
// Shared by all classes, each under its own lock, so the counter itself must be atomic.
std::atomic<int32_t> g_nextSeq{1};
std::atomic<MemPoolLogFn> g_errorLogger{nullptr};
std::atomic<int> g_failNext{0};

bool InjectedFailure(int failure)
{
    if (g_failNext.load(std::memory_order_relaxed) != failure) {
        return false;
    }
    int expected = failure;
    return g_failNext.compare_exchange_strong(expected, 0);
}

void DebuggerOutput(const char* text)
{
#ifdef _WIN32
    OutputDebugStringA(text);
#else
    static const bool enabled = std::getenv("KMB_DEBUG_OUTPUT") != nullptr;
    if (enabled) {
        std::fputs(text, stderr);
    }
#endif
}

bool AppendToAllocList(MemNode* node)
{
    AllocEntry* entry =
        InjectedFailure(MEM_LIST_FAILED) ? nullptr : new (std::nothrow) AllocEntry{node, nullptr};
    if (entry == nullptr) {
        return false;
    }
    std::lock_guard<KMBMutex> guard(g_listLock);
    g_listTail->next = entry;
    g_listTail = entry;
    return true;
}

// in_pool is set under the free queue's lock by the Mem_Free that puts the node there, and cleared by
// the Mem_Alloc that took it out. Atomic, because a second free of the same node may read it while the
// node is being handed out again.
inline std::atomic_ref<uint8_t> InPool(MemNode* node) { return std::atomic_ref<uint8_t>(node->in_pool); }

bool TakeFree(MemClass& cls, MemNode** out, size_t size)
{
    void* item = nullptr;
    uint32_t count = 0;
    if (DeRingQ(cls.freeQueue, &item, 1, &count) != 0 || count != 1) {
        return false;
    }
    MemNode* node = static_cast<MemNode*>(item);
    node->cursor = node->data;
    node->data_len = static_cast<int32_t>(size);
    // A reused stop node must not stop the next consumer that takes it.
    node->stop_tag = 0;
    InPool(node).store(0, std::memory_order_relaxed);
    *out = node;
    return true;
}

// The launcher's build keeps the class lock until the node is on the allocation list.
int AllocFromClass(MemNode** out, size_t size, int classIndex, bool appendUnderClassLock)
{
    MemClass& cls = g_classes[classIndex];
    if (TakeFree(cls, out, size)) {
        return MEM_OK;
    }
    std::unique_lock<KMBMutex> lock(cls.lock);
    // A node may have come back while this thread waited for the class lock.
    if (TakeFree(cls, out, size)) {
        return MEM_OK;
    }

    char line[160];
    std::snprintf(line, sizeof(line),
                  "Mem_Alloc Test mem_queue_count：%d init_count:%d nDataCount:%d nMemSizeIndex:%d \r\n",
                  cls.maxNodes, cls.created, 0, classIndex);
    DebuggerOutput(line);

    if (cls.created >= cls.maxNodes) {
        return MEM_EXHAUSTED;
    }
    MemNode* node = InjectedFailure(MEM_NO_NODE) ? nullptr : new (std::nothrow) MemNode;
    if (node == nullptr) {
        return MEM_NO_NODE;
    }
    const size_t bytes = kClassDefs[classIndex].size;
    auto* buffer = InjectedFailure(MEM_NO_BUFFER) ? nullptr : static_cast<uint8_t*>(std::malloc(bytes));
    if (buffer == nullptr) {
        delete node;
        return MEM_NO_BUFFER;
    }
    ++cls.created;
    if (!appendUnderClassLock) {
        lock.unlock();
    }

    node->class_index = classIndex;
    node->data = buffer;
    node->capacity = static_cast<int32_t>(bytes);
    node->cursor = buffer;
    node->data_len = 0;
    node->in_pool = 0;
    node->seq = 0;
    node->stop_tag = 0;
    std::memset(buffer, 0, bytes);

    if (!AppendToAllocList(node)) {
        // Shut-down could never free a node the list does not hold, so it must not exist at all.
        std::free(buffer);
        delete node;
        if (!lock.owns_lock()) {
            lock.lock();
        }
        --cls.created;
        return MEM_LIST_FAILED;
    }
    // Numbered only once it exists for good, so the numbers of live nodes have no gaps.
    node->seq = g_nextSeq.fetch_add(1);
    *out = node;
    return MEM_OK;
}

void DestroyClasses(int count)
{
    for (int i = count - 1; i >= 0; --i) {
        DestroyRingQ(g_classes[i].freeQueue);
        g_classes[i].freeQueue = nullptr;
        g_classes[i].created = 0;
        g_classes[i].maxNodes = 0;
    }
}

}  // namespace

int InitMemPool()
{
    for (int i = 0; i < kMemClassCount; ++i) {
        RingQ* queue = nullptr;
        int rc = CreateRingQ(static_cast<uint32_t>(kClassDefs[i].maxNodes), &queue, kFreeQueueTag);
        if (rc != 0) {
            DestroyClasses(i);
            return rc;
        }
        g_classes[i].freeQueue = queue;
        g_classes[i].created = 0;
        g_classes[i].maxNodes = kClassDefs[i].maxNodes;
    }
    AllocEntry* head = new (std::nothrow) AllocEntry{nullptr, nullptr};
    if (head == nullptr) {
        DestroyClasses(kMemClassCount);
        return 1;
    }
    {
        std::lock_guard<KMBMutex> guard(g_listLock);
        g_listHead = head;
        g_listTail = head;
    }
    g_nextSeq.store(1);
    return 0;
}

int ExitMemPool()
{
    AllocEntry* entry = nullptr;
    {
        std::lock_guard<KMBMutex> guard(g_listLock);
        entry = g_listHead;
        g_listHead = nullptr;
        g_listTail = nullptr;
    }
    if (entry == nullptr) {
        return 0;
    }
    while (entry != nullptr) {
        AllocEntry* next = entry->next;
        if (entry->node != nullptr) {
            std::free(entry->node->data);
            delete entry->node;
        }
        delete entry;
        entry = next;
    }
    DestroyClasses(kMemClassCount);
    return 0;
}

#ifdef KMB_LAUNCHER_POOL
int Mem_Alloc(MemNode** node, size_t size)
{
    int classIndex = MemClassForSize(size);
    if (classIndex < 0) {
        return MEM_TOO_LARGE;
    }
    return AllocFromClass(node, size, classIndex, true);
}
#else
int Mem_Alloc(MemNode** node, size_t size, const char* /*file*/, const char* /*func*/, int /*line*/)
{
    int classIndex = MemClassForSize(size);
    if (classIndex < 0) {
        return MEM_TOO_LARGE;
    }
    return AllocFromClass(node, size, classIndex, false);
}
#endif

int Mem_Free(MemNode* node, const char* /*file*/, const char* /*func*/, int /*line*/)
{
    RingQ* freeQueue = g_classes[node->class_index].freeQueue;
    int rc = 0;
    bool twice = false;
    {
        std::lock_guard<KMBMutex> guard(freeQueue->lock);
        if (InPool(node).load(std::memory_order_relaxed) != 0) {
            // Already back: queueing it twice would hand one buffer to two owners. The node is not
            // touched, as whoever takes it next may already be filling it.
            twice = true;
        } else {
            node->cursor = node->data;
            node->data_len = 0;
            rc = EnRingQLocked(freeQueue, node);
            if (rc == 0) {
                InPool(node).store(1, std::memory_order_relaxed);
            }
        }
    }
    // Outside every pool lock: the log writer takes its own node from the pool.
    MemPoolLogFn log = g_errorLogger.load();
    if (twice) {
        if (log != nullptr) {
            char text[96];
            std::snprintf(text, sizeof(text), "Mem_Free() node seq=%d is already in the pool, not freed again. \n",
                          node->seq);
            log(text);
        }
        return MEM_FREE_TWICE;
    }
    if (rc != 0 && log != nullptr) {
        char text[64];
        std::snprintf(text, sizeof(text), "Mem_Free() call EnRingQ(),rstcode=%d . \n", rc);
        log(text);
    }
    return rc;
}

int MemClassForSize(size_t size)
{
#ifdef KMB_LAUNCHER_POOL
    // The launcher serves everything above the 640-byte class from the 1024-byte class.
    if (size > kClassDefs[3].size) {
        return size <= kClassDefs[4].size ? 4 : -1;
    }
#endif
    if (size > kMemMaxRequest) {
        return -1;
    }
    for (int i = 0; i < kMemClassCount; ++i) {
        if (size <= kClassDefs[i].size) {
            return i;
        }
    }
    return -1;
}

size_t MemClassSize(int classIndex)
{
    return classIndex >= 0 && classIndex < kMemClassCount ? kClassDefs[classIndex].size : 0;
}

int MemClassMaxNodes(int classIndex)
{
    return classIndex >= 0 && classIndex < kMemClassCount ? kClassDefs[classIndex].maxNodes : 0;
}

void SetMemPoolErrorLogger(MemPoolLogFn fn) { g_errorLogger.store(fn); }

void MemPoolFailNextCreation(int failure) { g_failNext.store(failure); }

int MemClassCreatedCount(int classIndex)
{
    if (classIndex < 0 || classIndex >= kMemClassCount) {
        return -1;
    }
    MemClass& cls = g_classes[classIndex];
    std::lock_guard<KMBMutex> guard(cls.lock);
    return cls.freeQueue != nullptr ? cls.created : -1;
}
