// Real-time waiting on other threads and processes, where no clock seam or event tells the test.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/KMBThread.h"

// Checks pred every poll until it holds (true) or timeout has passed (false).
template <class Pred>
bool WaitUntil(Pred&& pred, std::chrono::milliseconds timeout = std::chrono::seconds(10),
               std::chrono::milliseconds poll = std::chrono::milliseconds(1))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
    return true;
}

// Joins a thread the test started by the deadline (true), else lets it go (false) so that the test
// fails rather than hangs: what such a thread's body reaches must be its own (captured by value or
// shared ownership), never the test's frame. One deadline serves a group of threads.
inline bool JoinBy(KMBThread& thread, std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (thread.Join(static_cast<uint32_t>(std::max<int64_t>(left.count(), 0)))) return true;
    thread.Detach();
    return false;
}

inline bool JoinWithin(KMBThread& thread, std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    return JoinBy(thread, std::chrono::steady_clock::now() + bound);
}
