#include "macos/platform/DispatchTimer.h"

#include "core/KMBClock.h"
#include "macos/platform/DispatchEngine.h"

namespace mk {

using detail::DispatchEngine;

DispatchTimer::DispatchTimer(const DispatchQueue& queue) : core_(std::make_shared<detail::TimerCore>())
{
    core_->queue = queue.core_;
}

void DispatchTimer::setTimer(uint64_t startDelayMs, uint64_t intervalMs) const
{
    auto& engine = DispatchEngine::instance();
    const uint64_t now = KMBNowMs();
    {
        std::lock_guard<std::mutex> lock(engine.mutex());
        core_->deadline = now + startDelayMs;
        core_->interval = intervalMs;
        core_->scheduled = true;
        core_->spent = false;
    }
    engine.updateTimer(core_);
}

void DispatchTimer::setEventHandler(std::function<void()> handler) const
{
    auto& engine = DispatchEngine::instance();
    std::lock_guard<std::mutex> lock(engine.mutex());
    core_->handler = std::make_shared<std::function<void()>>(std::move(handler));
}

void DispatchTimer::resume() const
{
    auto& engine = DispatchEngine::instance();
    {
        std::lock_guard<std::mutex> lock(engine.mutex());
        core_->suspended = false;
    }
    engine.updateTimer(core_);
}

void DispatchTimer::suspend() const
{
    auto& engine = DispatchEngine::instance();
    {
        std::lock_guard<std::mutex> lock(engine.mutex());
        core_->suspended = true;
    }
    engine.updateTimer(core_);
}

void DispatchTimer::cancel() const
{
    auto& engine = DispatchEngine::instance();
    std::shared_ptr<std::function<void()>> released;
    {
        std::lock_guard<std::mutex> lock(engine.mutex());
        core_->cancelled = true;
        released = std::move(core_->handler);
    }
    engine.updateTimer(core_);
    // The handler's captures go here, outside the engine's lock.
    released.reset();
}

bool DispatchTimer::isSuspended() const
{
    std::lock_guard<std::mutex> lock(DispatchEngine::instance().mutex());
    return core_->suspended;
}

bool DispatchTimer::isCancelled() const
{
    std::lock_guard<std::mutex> lock(DispatchEngine::instance().mutex());
    return core_->cancelled;
}

}  // namespace mk
