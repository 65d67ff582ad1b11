// Dispatch queues: the main queue (run by the main thread: MainLoop), the global concurrent queue, and
// labelled serial or concurrent queues. A DispatchQueue is a cheap handle; copies name the same queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mk {

namespace detail {
struct QueueCore;
}

class DispatchQueue {
public:
    using Block = std::function<void()>;

    static DispatchQueue main();
    // The default-priority global queue.
    static DispatchQueue global();
    // Blocks run one at a time, in order.
    static DispatchQueue serial(const std::string& label);
    // Blocks run side by side on the worker pool.
    static DispatchQueue concurrent(const std::string& label);
    // The label of the queue running the caller; "" on a plain thread.
    static std::string currentLabel();
    static bool isMainThread();

    void async(Block block) const;
    // Runs the block on the queue and returns when it has run. Onto the queue that is running the
    // caller (the main queue from the main thread) it would never return; that aborts.
    void sync(Block block) const;
    // After delayMs on the kit's clock.
    void asyncAfter(uint64_t delayMs, Block block) const;

    const std::string& label() const;
    bool isMain() const;
    bool operator==(const DispatchQueue& other) const { return core_ == other.core_; }

private:
    friend class DispatchTimer;
    explicit DispatchQueue(std::shared_ptr<detail::QueueCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::QueueCore> core_;
};

}  // namespace mk
