// A dispatch timer source: fires its handler on its queue after a start delay and then, when it has an
// interval, every interval, on the kit's clock. Made suspended; resume starts it. Fires that pile up
// while the handler waits its turn merge into one. A handle: copies name the same timer, and an armed
// timer keeps firing when every handle is gone, until cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "macos/platform/DispatchQueue.h"

namespace mk {

namespace detail {
struct TimerCore;
}

class DispatchTimer {
public:
    explicit DispatchTimer(const DispatchQueue& queue);

    // Starts the schedule afresh from now; interval 0 makes a one-shot.
    void setTimer(uint64_t startDelayMs, uint64_t intervalMs) const;
    void setEventHandler(std::function<void()> handler) const;
    // Resuming a running timer or suspending a suspended one changes nothing. A timer resumed after
    // its moment passed fires at once.
    void resume() const;
    void suspend() const;
    // No handler call starts after this; the handler is released.
    void cancel() const;
    bool isSuspended() const;
    bool isCancelled() const;

private:
    std::shared_ptr<detail::TimerCore> core_;
};

}  // namespace mk
