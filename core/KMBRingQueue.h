// Bounded ring of node pointers shared by every thread of the device link library.
#pragma once

#include <cstdint>

#include "core/KMBSync.h"

enum RingQState : int32_t { RINGQ_EMPTY = 0, RINGQ_FULL = 1, RINGQ_PARTIAL = 2 };

// Manual-reset signal: stays set until cleared, like the events the queue was designed around.
struct RingQSignal {
    KMBCondVar cv;
    bool set = false;
};

struct RingQ {
    uint32_t head = 0;
    uint32_t tail = 0;
    int32_t state = RINGQ_EMPTY;
    uint32_t capacity = 0;
    KMBMutex lock;
    RingQSignal notEmpty;
    RingQSignal notFull;
    void** items = nullptr;
    int32_t tag = 0;
};

// Results: 0 success, 1 refused (full, empty or out of memory).
int CreateRingQ(uint32_t capacity, RingQ** queue, int32_t tag);
void DestroyRingQ(RingQ* queue);
uint32_t GetRingQCount(RingQ* queue);
bool IsRingQEmpty(const RingQ* queue);  // caller holds the lock
bool IsRingQFull(const RingQ* queue);   // caller holds the lock
int EnRingQ(RingQ* queue, void* item);
// EnRingQ for a caller that already holds queue->lock (the pool tests a node's state in the same step).
int EnRingQLocked(RingQ* queue, void* item);
int DeRingQ(RingQ* queue, void** out, uint32_t n, uint32_t* count);
int EnRingQWait(RingQ* queue, void* item);
int DeRingQWait(RingQ* queue, void** out, uint32_t n, uint32_t* count);
// ms == 0 waits without limit.
int DeRingQTimeout(RingQ* queue, void** out, uint32_t n, uint32_t* count, uint32_t ms);
// Returns every item to the memory pool; -1 on a null item.
int EmptyRQ(RingQ* queue);
