// Internal: the one engine behind the queues, timers, semaphores, groups and the main loop. A pool of
// worker threads runs the global, serial and concurrent queues; the main queue runs on the main
// thread; timers fire against the clock of the time seam (KMBNowMs).
//
// It also counts runnable work (queued jobs plus workers running a block that is not blocked in a
// semaphore, group or clock wait), so "run until idle" knows when nothing more can happen without
// the test.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/KMBSingleton.h"

namespace mk::detail {

using Block = std::function<void()>;

struct QueueCore {
    enum class Kind { Main, Concurrent, Serial };
    QueueCore(std::string l, Kind k) : label(std::move(l)), kind(k) {}
    const std::string label;
    const Kind kind;
    // Serial queues only: blocks waiting their turn, and whether a worker drains them.
    std::deque<Block> items;
    bool draining = false;
};

struct TimerCore {
    std::shared_ptr<QueueCore> queue;
    std::shared_ptr<Block> handler;
    uint64_t deadline = 0;
    uint64_t interval = 0;  // 0: one-shot
    bool scheduled = false;
    bool suspended = true;
    bool cancelled = false;
    bool spent = false;        // one-shot that fired
    bool firePending = false;  // a fire is queued and has not started
};

class DispatchEngine {
public:
    static DispatchEngine& instance();

    std::shared_ptr<QueueCore> mainQueue() const { return main_; }
    std::shared_ptr<QueueCore> globalQueue() const { return global_; }

    void async(const std::shared_ptr<QueueCore>& queue, Block block);
    static QueueCore* currentQueue();

    size_t runUntilIdle();
    void runMain();
    void stopMain();
    bool isMainThread() const;
    void bindMainThread();

    // Blocking waits of the kit call these so that a worker parked in them does not count as work.
    // A waker calls markUnblocked on the waiter's behalf before it wakes it.
    static bool currentThreadCounted();
    void markBlocked(std::optional<uint64_t> deadline);
    void markUnblocked(std::optional<uint64_t> deadline);

    // Timers.
    void updateTimer(const std::shared_ptr<TimerCore>& timer);
    void fireDueTimers();
    std::optional<uint64_t> nextTimerDeadline();
    void setManualClock(bool manual);

    std::mutex& mutex() { return mutex_; }

private:
    friend class KMBSingleton<DispatchEngine>;
    DispatchEngine();
    struct Job {
        std::shared_ptr<QueueCore> queue;
        Block block;  // empty for a serial queue's drain job
    };

    void pushLocked(const std::shared_ptr<QueueCore>& queue, Block block);
    void workerLoop();
    void drain(const std::shared_ptr<QueueCore>& queue);
    void timerLoop();
    bool idleLocked(uint64_t now) const;
    void fireDueTimersLocked(uint64_t now);

    std::mutex mutex_;
    std::condition_variable mainCv_;
    std::condition_variable poolCv_;
    std::condition_variable timerCv_;
    std::shared_ptr<QueueCore> main_;
    std::shared_ptr<QueueCore> global_;
    std::deque<Block> mainItems_;
    std::deque<Job> jobs_;
    int workers_ = 0;
    int idleWorkers_ = 0;
    int runningUnblocked_ = 0;
    std::multiset<uint64_t> blockedDeadlines_;
    std::vector<std::shared_ptr<TimerCore>> timers_;
    bool timerThreadStarted_ = false;
    bool manualClock_ = false;
    bool stopMain_ = false;
};

}  // namespace mk::detail
