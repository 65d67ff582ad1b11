/*
 * Turns queue handles into calls on the shared engine. A handle wraps a QueueCore, the main and
 * global ones being the engine's own; async passes blocks straight on, sync adds a semaphore and
 * asyncAfter a one-shot timer.
 */
#include "macos/platform/DispatchQueue.h"

#include <cstdlib>

#include "macos/platform/DispatchEngine.h"
#include "macos/platform/DispatchSemaphore.h"
#include "macos/platform/DispatchTimer.h"
#include "macos/platform/SystemLog.h"

namespace mk {

using detail::DispatchEngine;
using detail::QueueCore;

DispatchQueue DispatchQueue::main() { return DispatchQueue(DispatchEngine::instance().mainQueue()); }
DispatchQueue DispatchQueue::global() { return DispatchQueue(DispatchEngine::instance().globalQueue()); }

DispatchQueue DispatchQueue::serial(const std::string& label)
{
    // Each call makes a new queue, even for a label already in use.
    return DispatchQueue(std::make_shared<QueueCore>(label, QueueCore::Kind::Serial));
}

DispatchQueue DispatchQueue::concurrent(const std::string& label)
{
    return DispatchQueue(std::make_shared<QueueCore>(label, QueueCore::Kind::Concurrent));
}

std::string DispatchQueue::currentLabel()
{
    const QueueCore* q = DispatchEngine::currentQueue();
    return q ? q->label : std::string();
}

bool DispatchQueue::isMainThread() { return DispatchEngine::instance().isMainThread(); }

void DispatchQueue::async(Block block) const { DispatchEngine::instance().async(core_, std::move(block)); }

void DispatchQueue::sync(Block block) const
{
    // The main queue is judged by thread, as the main thread counts even outside a block. A
    // concurrent queue never matches, since its blocks need not take turns.
    const bool ownQueue =
        isMain() ? DispatchEngine::instance().isMainThread()
                 : (core_->kind == QueueCore::Kind::Serial && DispatchEngine::currentQueue() == core_.get());
    if (ownQueue) {
        SystemLog::log("dispatch sync onto the queue \"%s\" that runs the caller: deadlock",
                       core_->label.c_str());
        std::abort();
    }
    // The semaphore parks the caller the kit's way, so "run until idle" can run the block meanwhile.
    DispatchSemaphore done(0);
    // block may go by reference because sync stays until it has run; done is copied so that its
    // state outlives a signal still finishing when the wait returns.
    async([&block, done] {
        block();
        done.signal();
    });
    done.wait();
}

void DispatchQueue::asyncAfter(uint64_t delayMs, Block block) const
{
    // A one-shot timer that nobody else holds: the engine keeps it until it fires.
    DispatchTimer timer(*this);
    timer.setEventHandler(std::move(block));
    timer.setTimer(delayMs, 0);
    // Comes last, since a timer starts suspended: handler and delay are in place before it can
    // fire.
    timer.resume();
}

const std::string& DispatchQueue::label() const { return core_->label; }
bool DispatchQueue::isMain() const { return core_->kind == QueueCore::Kind::Main; }

}  // namespace mk
