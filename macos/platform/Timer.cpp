#include "macos/platform/Timer.h"

namespace mk {

Timer::Timer(uint64_t intervalMs, bool repeats, Block block)
    : intervalMs_(intervalMs), repeats_(repeats), block_(std::move(block)), source_(DispatchQueue::main())
{
}

std::shared_ptr<Timer> Timer::scheduled(uint64_t intervalMs, bool repeats, Block block)
{
    std::shared_ptr<Timer> timer(new Timer(intervalMs, repeats, std::move(block)));
    // The handler keeps the timer alive, as the run loop does, until invalidate releases it.
    timer->source_.setEventHandler([self = timer] { self->fired(); });
    timer->source_.setTimer(intervalMs, repeats ? intervalMs : 0);
    timer->source_.resume();
    return timer;
}

void Timer::fired()
{
    if (!valid_) return;
    // Keeps this alive while the block runs, even if the block invalidates the timer.
    auto self = shared_from_this();
    if (block_) block_(*this);
    if (!repeats_) invalidate();
}

void Timer::invalidate()
{
    if (!valid_) return;
    valid_ = false;
    source_.cancel();
}

}  // namespace mk
