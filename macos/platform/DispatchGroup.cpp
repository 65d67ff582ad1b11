/*
 * Keeps a count of blocks in flight and releases everyone interested when it falls to zero. The
 * leave that reaches zero wakes the parked waiters under the state's mutex and then queues the
 * notify blocks. Copies share one State, so a queued block can keep the group alive.
 */
#include "macos/platform/DispatchGroup.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/KMBClock.h"
#include "macos/platform/DispatchEngine.h"
#include "macos/platform/DispatchWaiter.h"

namespace mk {

using detail::DispatchEngine;

using detail::DispatchWaiter;
using Waiter = DispatchWaiter;

struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable cv;
    long count = 0;
    std::vector<Waiter*> waiters;
    std::vector<std::pair<DispatchQueue, std::function<void()>>> notifications;
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::enter() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->count;
}

void DispatchGroup::leave() const
{
    State& s = *state_;
    std::vector<std::pair<DispatchQueue, std::function<void()>>> due;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.count == 0) return;
        if (--s.count > 0) return;
        for (Waiter* w : s.waiters) w->wake();
        s.waiters.clear();
        // Taken out of the state, so a later round of enter and leave does not queue them again.
        due.swap(s.notifications);
        s.cv.notify_all();
    }
    for (auto& [queue, block] : due) queue.async(std::move(block));
}

void DispatchGroup::async(const DispatchQueue& queue, std::function<void()> block) const
{
    // Entered before queuing, so a wait right after this call already sees the block.
    enter();
    queue.async([group = *this, block = std::move(block)] {
        block();
        group.leave();
    });
}

void DispatchGroup::notify(const DispatchQueue& queue, std::function<void()> block) const
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Tested and appended under one lock, so the leave that reaches zero cannot slip between
        // and miss the block.
        if (state_->count > 0) {
            state_->notifications.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

void DispatchGroup::wait() const { waitUntil(std::nullopt); }

bool DispatchGroup::waitFor(uint64_t timeoutMs) const { return waitUntil(KMBNowMs() + timeoutMs); }

bool DispatchGroup::waitUntil(std::optional<uint64_t> deadline) const
{
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    // An empty group answers true even past the deadline, so a timeout of 0 polls.
    if (s.count == 0) return true;
    if (deadline && KMBNowMs() >= *deadline) return false;
    Waiter self;
    self.deadline = deadline;
    return detail::ParkWaiter(lock, s.cv, s.waiters, self);
}

}  // namespace mk
