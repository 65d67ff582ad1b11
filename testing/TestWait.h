// Real-time waiting on other threads and processes, where no clock seam or event tells the test.
#pragma once

#include <chrono>
#include <thread>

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
