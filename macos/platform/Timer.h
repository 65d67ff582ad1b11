// A run-loop timer on the main thread: fires its block on the main queue after its interval, once or
// repeatedly, until invalidated. The run loop holds a scheduled timer, so it goes on firing when the
// caller drops its pointer; a one-shot invalidates itself after firing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "macos/platform/DispatchTimer.h"

namespace mk {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(uint64_t intervalMs, bool repeats, Block block);

    void invalidate();
    bool isValid() const { return valid_; }
    uint64_t intervalMs() const { return intervalMs_; }
    bool repeats() const { return repeats_; }

private:
    Timer(uint64_t intervalMs, bool repeats, Block block);
    void fired();

    const uint64_t intervalMs_;
    const bool repeats_;
    Block block_;
    bool valid_ = true;
    DispatchTimer source_;
};

}  // namespace mk
