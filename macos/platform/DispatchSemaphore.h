// A counting semaphore. Waiters are served first come, first served; a timed wait measures its time on
// the kit's clock. A handle: copies name the same semaphore, so a block may hold it safely.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace mk {

class DispatchSemaphore {
public:
    explicit DispatchSemaphore(long value);

    // True when it woke a waiter.
    bool signal() const;
    void wait() const;
    // False when the time ran out first.
    bool waitFor(uint64_t timeoutMs) const;
    // Free slots now (0 while threads wait).
    long value() const;

private:
    struct State;
    bool waitUntil(std::optional<uint64_t> deadline) const;
    std::shared_ptr<State> state_;
};

}  // namespace mk
