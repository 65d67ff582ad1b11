/*
 * Hands out a count of units, parking callers when none is left. A signal gives its unit straight
 * to the first waiter in the list and raises the value only when nobody waits, so a newcomer
 * cannot snatch it.
 */
#include "macos/platform/DispatchSemaphore.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/KMBClock.h"
#include "macos/platform/DispatchEngine.h"
#include "macos/platform/DispatchWaiter.h"

namespace mk {

using detail::DispatchEngine;

using detail::DispatchWaiter;
using Waiter = DispatchWaiter;

struct DispatchSemaphore::State {
    std::mutex mutex;
    std::condition_variable cv;
    long value;
    std::deque<Waiter*> waiters;
};

DispatchSemaphore::DispatchSemaphore(long value) : state_(std::make_shared<State>())
{
    state_->value = value;
}

bool DispatchSemaphore::signal() const
{
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.waiters.empty()) {
        ++s.value;
        return false;
    }
    Waiter* w = s.waiters.front();
    s.waiters.pop_front();
    w->wake();
    // All waiters share one condition variable, so notify_one could wake the wrong thread.
    s.cv.notify_all();
    return true;
}

void DispatchSemaphore::wait() const { waitUntil(std::nullopt); }

bool DispatchSemaphore::waitFor(uint64_t timeoutMs) const { return waitUntil(KMBNowMs() + timeoutMs); }

bool DispatchSemaphore::waitUntil(std::optional<uint64_t> deadline) const
{
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.value > 0 && s.waiters.empty()) {
        --s.value;
        return true;
    }
    // With a timeout of 0 the call takes a free unit or fails at once.
    if (deadline && KMBNowMs() >= *deadline) return false;
    Waiter self;
    self.deadline = deadline;
    return detail::ParkWaiter(lock, s.cv, s.waiters, self);
}

// Parked threads are not subtracted: two waits on value 1 leave 0, not -1.
long DispatchSemaphore::value() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->value;
}

}  // namespace mk
