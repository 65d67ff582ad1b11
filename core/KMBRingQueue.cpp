/*
 * Passes pointers between threads, oldest first, through a fixed ring whose capacity is a power of
 * two. Puts store at tail through PutLocked and gets remove at head through TakeLocked, both under
 * queue->lock. Both also update state, because head == tail alone could mean either empty or full.
 * The waiting calls sleep on the notEmpty and notFull signals, which stay set until code here
 * clears them. EmptyRQ drains the ring and frees its nodes, while DestroyRingQ frees just the ring
 * itself, so any draining has to come first.
 */
#include "core/KMBRingQueue.h"

#include <new>

#include "core/KMBMemPool.h"

namespace {

void SetSignal(RingQSignal& signal)
{
    signal.set = true;
    signal.cv.notify_all();
}

void ClearSignal(RingQSignal& signal) { signal.set = false; }

// The mask stands in for a modulo because capacity is a power of two: with capacity 8, index 7
// steps to 8 & 7 = 0.
inline uint32_t Step(const RingQ* queue, uint32_t index) { return (index + 1) & (queue->capacity - 1); }

void PutLocked(RingQ* queue, void* item)
{
    queue->items[queue->tail] = item;
    queue->tail = Step(queue, queue->tail);
    // Indexes that meet after a put mean full: with capacity 4 and head 0, the fourth put wraps
    // tail from 3 to 0.
    queue->state = queue->tail == queue->head ? RINGQ_FULL : RINGQ_PARTIAL;
}

// Stops early when the ring runs dry, so out needs room for n pointers and the return value tells
// how many were filled.
uint32_t TakeLocked(RingQ* queue, void** out, uint32_t n)
{
    uint32_t taken = 0;
    while (taken < n && !IsRingQEmpty(queue)) {
        out[taken++] = queue->items[queue->head];
        queue->items[queue->head] = nullptr;
        queue->head = Step(queue, queue->head);
        queue->state = queue->head == queue->tail ? RINGQ_EMPTY : RINGQ_PARTIAL;
    }
    return taken;
}

// After a blocking or timed get: the consumer side's bookkeeping of both signals.
void AfterBatchGet(RingQ* queue)
{
    // Cleared only once the ring is drained: items left behind must still let other consumers
    // through, while a set signal over an empty ring would end their waits for nothing.
    if (IsRingQEmpty(queue)) {
        ClearSignal(queue->notEmpty);
    }
    SetSignal(queue->notFull);
}

}  // namespace

int CreateRingQ(uint32_t capacity, RingQ** queue, int32_t tag)
{
    // The index arithmetic masks with capacity - 1; anything but a power of two would write out of bounds.
    if (queue == nullptr || capacity == 0 || (capacity & (capacity - 1)) != 0) {
        return 1;
    }
    RingQ* created = new (std::nothrow) RingQ;
    if (created == nullptr) {
        return 1;
    }
    created->items = new (std::nothrow) void*[capacity]();
    if (created->items == nullptr) {
        delete created;
        return 1;
    }
    created->capacity = capacity;
    created->tag = tag;
    *queue = created;
    return 0;
}

void DestroyRingQ(RingQ* queue)
{
    if (queue == nullptr) {
        return;
    }
    {
        std::lock_guard<KMBMutex> guard(queue->lock);
        delete[] queue->items;
        queue->items = nullptr;
    }
    // The guard's block has closed by now, since the mutex must be unlocked before the memory
    // holding it is freed.
    delete queue;
}

uint32_t GetRingQCount(RingQ* queue)
{
    std::lock_guard<KMBMutex> guard(queue->lock);
    if (IsRingQEmpty(queue)) {
        return 0;
    }
    if (IsRingQFull(queue)) {
        return queue->capacity;
    }
    // The unsigned difference may wrap and the mask corrects it: capacity 8, head 6, tail 1 gives
    // -5 & 7 = 3, for slots 6, 7 and 0. A full ring would give 0 here, hence the test above.
    return (queue->tail - queue->head) & (queue->capacity - 1);
}

bool IsRingQEmpty(const RingQ* queue) { return queue->head == queue->tail && queue->state == RINGQ_EMPTY; }

bool IsRingQFull(const RingQ* queue) { return queue->head == queue->tail && queue->state == RINGQ_FULL; }

int EnRingQ(RingQ* queue, void* item)
{
    std::lock_guard<KMBMutex> guard(queue->lock);
    return EnRingQLocked(queue, item);
}

int EnRingQLocked(RingQ* queue, void* item)
{
    if (IsRingQFull(queue)) {
        return 1;
    }
    PutLocked(queue, item);
    return 0;
}

int DeRingQ(RingQ* queue, void** out, uint32_t n, uint32_t* count)
{
    std::lock_guard<KMBMutex> guard(queue->lock);
    if (IsRingQEmpty(queue)) {
        *count = 0;
        return 1;
    }
    *count = TakeLocked(queue, out, n);
    return 0;
}

int EnRingQWait(RingQ* queue, void* item)
{
    std::unique_lock<KMBMutex> lock(queue->lock);
    while (IsRingQFull(queue)) {
        // Every waiter re-tests the ring itself, so one set releases all producers a batch get made room for.
        queue->notFull.cv.wait(lock, [queue] { return queue->notFull.set || !IsRingQFull(queue); });
        // If another producer took the room first, the ring is full again and this thread must
        // sleep; a signal still set would make the loop spin.
        ClearSignal(queue->notFull);
    }
    PutLocked(queue, item);
    SetSignal(queue->notEmpty);
    return 0;
}

int DeRingQWait(RingQ* queue, void** out, uint32_t n, uint32_t* count)
{
    std::unique_lock<KMBMutex> lock(queue->lock);
    while (IsRingQEmpty(queue)) {
        queue->notEmpty.cv.wait(lock, [queue] { return queue->notEmpty.set || !IsRingQEmpty(queue); });
        if (IsRingQEmpty(queue)) {
            // Another consumer took it first; a stale set would make this loop spin.
            ClearSignal(queue->notEmpty);
        }
    }
    *count = TakeLocked(queue, out, n);
    AfterBatchGet(queue);
    return 0;
}

int DeRingQTimeout(RingQ* queue, void** out, uint32_t n, uint32_t* count, uint32_t ms)
{
    std::unique_lock<KMBMutex> lock(queue->lock);
    if (IsRingQEmpty(queue)) {
        auto ready = [queue] { return queue->notEmpty.set || !IsRingQEmpty(queue); };
        if (ms == 0) {
            queue->notEmpty.cv.wait(lock, ready);
        } else {
            // Running out of time is not reported as a failure: TakeLocked finds nothing, count
            // becomes 0 and the result is still 0, so callers must look at count.
            queue->notEmpty.cv.wait_for(lock, ms, ready);
        }
    }
    *count = TakeLocked(queue, out, n);
    AfterBatchGet(queue);
    return 0;
}

int EmptyRQ(RingQ* queue)
{
    void* item = nullptr;
    uint32_t count = 0;
    while (DeRingQ(queue, &item, 1, &count) == 0) {
        // The null has already left the ring at this point; items behind it stay queued.
        if (item == nullptr) {
            return -1;
        }
        KMB_MEM_FREE(static_cast<MemNode*>(item));
    }
    return 0;
}
