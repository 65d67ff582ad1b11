// A thread parked on a group or semaphore of the kit, until another thread wakes it or its
// deadline passes. Parked threads tell the engine, so "run until idle" does not wait for them.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "core/KMBClock.h"
#include "macos/platform/DispatchEngine.h"

namespace mk::detail {

struct DispatchWaiter {
    bool counted = DispatchEngine::currentThreadCounted();
    std::optional<uint64_t> deadline;
    bool woken = false;

    // Called with the primitive's lock held; counted as running again before it wakes, so
    // "run until idle" never sees a gap.
    void wake()
    {
        woken = true;
        if (counted) DispatchEngine::instance().markUnblocked(deadline);
    }
};

// Adds self to waiters and parks until woken (true) or the deadline (false, self removed).
template <class Waiters>
bool ParkWaiter(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Waiters& waiters,
                DispatchWaiter& self)
{
    waiters.push_back(&self);
    if (self.counted) DispatchEngine::instance().markBlocked(self.deadline);
    for (;;) {
        if (self.woken) return true;
        if (!self.deadline) {
            cv.wait(lock);
            continue;
        }
        const uint64_t now = KMBNowMs();
        if (now >= *self.deadline) {
            waiters.erase(std::find(waiters.begin(), waiters.end(), &self));
            if (self.counted) DispatchEngine::instance().markUnblocked(self.deadline);
            return false;
        }
        // Short slices: the clock may be a hand-driven one that moves without telling us.
        cv.wait_for(lock, std::chrono::milliseconds(std::min<uint64_t>(*self.deadline - now, 5)));
    }
}

}  // namespace mk::detail
