#include "macos/platform/DispatchSemaphore.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/KMBClock.h"
#include "macos/platform/DispatchEngine.h"

namespace mk {

using detail::DispatchEngine;

namespace {

struct Waiter {
    bool counted;
    std::optional<uint64_t> deadline;
    bool woken = false;
};

}  // namespace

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
    w->woken = true;
    // Counted as running again before it wakes, so "run until idle" never sees a gap.
    if (w->counted) DispatchEngine::instance().markUnblocked(w->deadline);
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
    if (deadline && KMBNowMs() >= *deadline) return false;
    Waiter self{DispatchEngine::currentThreadCounted(), deadline};
    s.waiters.push_back(&self);
    if (self.counted) DispatchEngine::instance().markBlocked(deadline);
    for (;;) {
        if (self.woken) return true;
        if (!deadline) {
            s.cv.wait(lock);
            continue;
        }
        const uint64_t now = KMBNowMs();
        if (now >= *deadline) {
            s.waiters.erase(std::find(s.waiters.begin(), s.waiters.end(), &self));
            if (self.counted) DispatchEngine::instance().markUnblocked(deadline);
            return false;
        }
        // Short slices: the clock may be a hand-driven one that moves without telling us.
        s.cv.wait_for(lock, std::chrono::milliseconds(std::min<uint64_t>(*deadline - now, 5)));
    }
}

long DispatchSemaphore::value() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->value;
}

}  // namespace mk
