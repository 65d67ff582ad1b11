// A data queue that callers on any thread put on, and the callers currently inside: closing waits for
// them, so that nothing is put on a queue (or taken from the pool) that is about to go away.
//
//   KMBQueueGate::Use use(gate);
//   if (use.queue() == nullptr) return -1;  // closed: refused
//   ... take a node, EnRingQWait(use.queue(), node) ...
#pragma once

#include <atomic>
#include <cstdint>

#include "core/KMBSync.h"

struct RingQ;

class KMBQueueGate {
public:
    class Use {
    public:
        explicit Use(KMBQueueGate& gate);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        // Null while the gate is closed.
        RingQ* queue() const { return queue_; }

    private:
        KMBQueueGate& gate_;
        RingQ* queue_;
    };

    // How long Close gives the callers inside.
    static constexpr uint32_t kUsersBoundMs = 2000;

    void Open(RingQ* queue);
    // Closes the gate if it is open on this queue and gives the callers inside a bounded time to finish
    // their put while the queue's consumer still drains. True once none is inside; a gate closed before
    // is waited for again, so a stop that gave up can try once more.
    bool Close(RingQ* queue);

private:
    std::atomic<RingQ*> queue_{nullptr};
    std::atomic<int> users_{0};
    // Set while closed: only then does the last caller out take the lock to wake Close.
    std::atomic<bool> closing_{false};
    KMBMutex lock_;
    KMBCondVar left_;
};
