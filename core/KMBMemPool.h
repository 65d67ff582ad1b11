// Pooled buffers in fixed size classes: the device link library never allocates per message.
#pragma once

#include <cstddef>
#include <cstdint>

struct MemNode {
    int32_t class_index;
    uint8_t* data;
    int32_t capacity;
    uint8_t* cursor;
    int32_t data_len;
    uint8_t in_pool;
    int32_t seq;
    int32_t stop_tag;
};

constexpr int kMemClassCount = 21;
constexpr size_t kMemMaxRequest = 52428800;

enum MemAllocResult {
    MEM_OK = 0,
    MEM_TOO_LARGE = 1,
    MEM_NO_NODE = 2,
    MEM_NO_BUFFER = 3,
    MEM_LIST_FAILED = 4,
    MEM_EXHAUSTED = 5,
};

int InitMemPool();
int ExitMemPool();

#ifdef KMB_LAUNCHER_POOL
// The launcher's build: size only, classes up to 1024 bytes.
int Mem_Alloc(MemNode** node, size_t size);
#define KMB_MEM_ALLOC(node, size) Mem_Alloc((node), (size))
#else
int Mem_Alloc(MemNode** node, size_t size, const char* file, const char* func, int line);
#define KMB_MEM_ALLOC(node, size) Mem_Alloc((node), (size), __FILE__, __func__, __LINE__)
#endif
// 0; 1 when the class's free queue is full; MEM_FREE_TWICE (refused, logged) for a node that is
// already back in the pool.
constexpr int MEM_FREE_TWICE = 2;
int Mem_Free(MemNode* node, const char* file, const char* func, int line);
#define KMB_MEM_FREE(node) Mem_Free((node), __FILE__, __func__, __LINE__)

// Class index a request lands in, or -1 when it is refused (exposed for tests and diagnostics).
int MemClassForSize(size_t size);
size_t MemClassSize(int classIndex);
int MemClassMaxNodes(int classIndex);

// The pool reports its own failures through whichever log writer the program links;
// each writer installs itself here. Level is the writer's ERROR level.
using MemPoolLogFn = void (*)(const char* text);
void SetMemPoolErrorLogger(MemPoolLogFn fn);
