/*
 * Counts callers using a queue, so closing can turn new ones away and wait for those inside.
 */
#include "core/KMBQueueGate.h"

#include <mutex>

KMBQueueGate::Use::Use(KMBQueueGate& gate) : gate_(gate)
{
    // Counted before the queue is read: Close then either sees this caller or has already made it
    // read null.
    gate_.users_.fetch_add(1);
    queue_ = gate_.queue_.load();
}

KMBQueueGate::Use::~Use()
{
    if (gate_.users_.fetch_sub(1) == 1 && gate_.closing_.load()) {
        // Taking the lock keeps the wake-up from falling between Close's check and its sleep.
        std::lock_guard<KMBMutex> guard(gate_.lock_);
        gate_.left_.notify_all();
    }
}

void KMBQueueGate::Open(RingQ* queue)
{
    closing_.store(false);
    queue_.store(queue);
}

bool KMBQueueGate::Close(RingQ* queue)
{
    if (queue == nullptr) return true;
    RingQ* open = queue;
    // Open on another queue: none of this queue's callers can be inside.
    if (!queue_.compare_exchange_strong(open, nullptr) && open != nullptr) return true;
    closing_.store(true);
    std::unique_lock<KMBMutex> lock(lock_);
    return left_.wait_for(lock, kUsersBoundMs, [this] { return users_.load() == 0; });
}
