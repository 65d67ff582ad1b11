// A dispatch group: counts blocks in flight; wait blocks until none is, notify queues a block for then.
// A handle: copies name the same group.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "macos/platform/DispatchQueue.h"

namespace mk {

class DispatchGroup {
public:
    DispatchGroup();

    void enter() const;
    // A leave without an enter is ignored.
    void leave() const;
    // Runs the block on the queue as a member of the group.
    void async(const DispatchQueue& queue, std::function<void()> block) const;
    // Queues the block for when the group is empty (at once when it already is).
    void notify(const DispatchQueue& queue, std::function<void()> block) const;
    void wait() const;
    // False when the time on the kit's clock ran out first.
    bool waitFor(uint64_t timeoutMs) const;

private:
    struct State;
    bool waitUntil(std::optional<uint64_t> deadline) const;
    std::shared_ptr<State> state_;
};

}  // namespace mk
