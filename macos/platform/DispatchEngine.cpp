/*
 * Routes blocks to the threads that run them and tells when no work is left. Pushes go through
 * pushLocked: main blocks land in mainItems_, concurrent ones become jobs, and a serial queue's
 * blocks wait in the queue itself behind a single drain job. Workers take the jobs, while runMain
 * or runUntilIdle runs the main blocks. Due timers push their handlers the same way. mutex_ guards
 * the engine's shared state and is released while a block runs, so a block may call back into the
 * engine.
 */
#include "macos/platform/DispatchEngine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/KMBClock.h"
#include "core/KMBSingleton.h"
#include "core/KMBThread.h"

namespace mk::detail {

namespace {

// GCD grows its pool when blocks block; a fixed small pool would deadlock a block that waits for
// another block (a semaphore signalled from a global queue).
constexpr int kMaxWorkers = 64;

// The thread that ran static initialisation is the process's main thread.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};

thread_local QueueCore* tl_currentQueue = nullptr;
// Set on a worker from just before its job runs until the job's captures are gone; the thread
// stands for one in runningUnblocked_ then, unless marked blocked.
thread_local bool tl_counted = false;

}  // namespace

DispatchEngine& DispatchEngine::instance() { return KMBSingleton<DispatchEngine>::Shared(); }

DispatchEngine::DispatchEngine()
    : main_(std::make_shared<QueueCore>("main-thread", QueueCore::Kind::Main)),
      global_(std::make_shared<QueueCore>("global-default", QueueCore::Kind::Concurrent))
{
}

QueueCore* DispatchEngine::currentQueue() { return tl_currentQueue; }
bool DispatchEngine::currentThreadCounted() { return tl_counted; }
bool DispatchEngine::isMainThread() const { return std::this_thread::get_id() == g_mainThread.load(); }
void DispatchEngine::bindMainThread() { g_mainThread.store(std::this_thread::get_id()); }

void DispatchEngine::async(const std::shared_ptr<QueueCore>& queue, Block block)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pushLocked(queue, std::move(block));
}

void DispatchEngine::pushLocked(const std::shared_ptr<QueueCore>& queue, Block block)
{
    if (queue->kind == QueueCore::Kind::Main) {
        mainItems_.push_back(std::move(block));
        mainCv_.notify_all();
        return;
    }
    if (queue->kind == QueueCore::Kind::Serial) {
        queue->items.push_back(std::move(block));
        // The worker already draining, or the queued drain job, will reach this block; a second
        // job would let two blocks of the queue run at once.
        if (queue->draining) return;
        queue->draining = true;
        jobs_.push_back(Job{queue, Block()});
    } else {
        jobs_.push_back(Job{queue, std::move(block)});
    }
    // Counts jobs against idle workers, since a notified worker stays in idleWorkers_ until it
    // wakes: with 1 idle and 2 jobs queued, 2 > 1 starts another. At 64 workers the job waits in
    // jobs_.
    if (static_cast<int>(jobs_.size()) > idleWorkers_ && workers_ < kMaxWorkers) {
        // The pool lives as long as the process: its threads are let go at once, never stopped.
        KMBThread worker;
        if (worker.Start("mk.dispatch.worker", [this](KMBThread&) { workerLoop(); })) {
            ++workers_;
            worker.LetRun();
        }
    }
    poolCv_.notify_one();
}

void DispatchEngine::workerLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        while (jobs_.empty()) {
            ++idleWorkers_;
            poolCv_.wait(lock);
            --idleWorkers_;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Queued and running both count as work, so the hand-over never shows idle.
        ++runningUnblocked_;
        lock.unlock();
        tl_counted = true;
        if (job.queue->kind == QueueCore::Kind::Serial) {
            drain(job.queue);
        } else {
            tl_currentQueue = job.queue.get();
            job.block();
            tl_currentQueue = nullptr;
        }
        // Frees the block's captures without the lock, as a destructor that queues a block would
        // take mutex_ again, and while the job still counts as work.
        job = Job{};
        tl_counted = false;
        lock.lock();
        --runningUnblocked_;
        mainCv_.notify_all();
    }
}

void DispatchEngine::drain(const std::shared_ptr<QueueCore>& queue)
{
    for (;;) {
        Block block;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Checked and cleared under one lock: a block pushed between the two steps would see
            // draining set, add no job and be stranded.
            if (queue->items.empty()) {
                queue->draining = false;
                return;
            }
            block = std::move(queue->items.front());
            queue->items.pop_front();
        }
        tl_currentQueue = queue.get();
        block();
        tl_currentQueue = nullptr;
    }
}

void DispatchEngine::markBlocked(std::optional<uint64_t> deadline)
{
    std::lock_guard<std::mutex> lock(mutex_);
    --runningUnblocked_;
    if (deadline) blockedDeadlines_.insert(*deadline);
    // The last running worker may just have parked, which can make the engine idle.
    mainCv_.notify_all();
}

void DispatchEngine::markUnblocked(std::optional<uint64_t> deadline)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++runningUnblocked_;
    if (deadline) {
        auto it = blockedDeadlines_.find(*deadline);
        // Erases by iterator to drop one entry: with two waits until 500, erasing by value would
        // forget both.
        if (it != blockedDeadlines_.end()) blockedDeadlines_.erase(it);
    }
}

// Needs mutex_ held. Timers and timed waits still in the future do not count: at now = 100 a timer
// due at 150 leaves the engine idle, one due at 100 does not.
bool DispatchEngine::idleLocked(uint64_t now) const
{
    if (!mainItems_.empty() || !jobs_.empty() || runningUnblocked_ > 0) return false;
    // A timed wait that has run out is about to wake.
    if (!blockedDeadlines_.empty() && *blockedDeadlines_.begin() <= now) return false;
    for (const auto& t : timers_) {
        if (t->deadline <= now) return false;
    }
    return true;
}

// Returns the number of main-queue blocks it ran; blocks run by workers are not counted. Timers
// are fired on each pass, so a main-queue handler due now runs within the same call.
size_t DispatchEngine::runUntilIdle()
{
    size_t ran = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const uint64_t now = KMBNowMs();
        fireDueTimersLocked(now);
        if (!mainItems_.empty()) {
            Block block = std::move(mainItems_.front());
            mainItems_.pop_front();
            lock.unlock();
            // Saved because the caller may itself be inside a block, whose queue must be current
            // again afterwards.
            QueueCore* previous = tl_currentQueue;
            tl_currentQueue = main_.get();
            block();
            tl_currentQueue = previous;
            block = nullptr;
            ++ran;
            lock.lock();
            continue;
        }
        if (idleLocked(now)) return ran;
        // Woken by every finished job; the time-out catches timed waits that run out.
        mainCv_.wait_for(lock, std::chrono::milliseconds(5));
    }
}

// Fires no timers itself: their blocks arrive from the timer thread or a fireDueTimers call. A
// stop is noticed between blocks, and those still queued stay in mainItems_.
void DispatchEngine::runMain()
{
    std::unique_lock<std::mutex> lock(mutex_);
    stopMain_ = false;
    while (!stopMain_) {
        if (mainItems_.empty()) {
            mainCv_.wait(lock);
            continue;
        }
        Block block = std::move(mainItems_.front());
        mainItems_.pop_front();
        lock.unlock();
        tl_currentQueue = main_.get();
        block();
        tl_currentQueue = nullptr;
        block = nullptr;
        lock.lock();
    }
}

void DispatchEngine::stopMain()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stopMain_ = true;
    mainCv_.notify_all();
}

void DispatchEngine::updateTimer(const std::shared_ptr<TimerCore>& timer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const bool armed = timer->scheduled && !timer->suspended && !timer->cancelled && !timer->spent;
    auto it = std::find(timers_.begin(), timers_.end(), timer);
    if (armed && it == timers_.end()) timers_.push_back(timer);
    if (!armed && it != timers_.end()) timers_.erase(it);
    if (armed && !timerThreadStarted_) {
        KMBThread timers;
        if (timers.Start("mk.dispatch.timer", [this](KMBThread&) { timerLoop(); })) {
            timerThreadStarted_ = true;
            timers.LetRun();
        }
    }
    // The new deadline may be earlier than the one the timer thread sleeps towards.
    timerCv_.notify_all();
}

void DispatchEngine::fireDueTimers()
{
    const uint64_t now = KMBNowMs();
    std::lock_guard<std::mutex> lock(mutex_);
    fireDueTimersLocked(now);
}

void DispatchEngine::fireDueTimersLocked(uint64_t now)
{
    // A separate list, because spent one-shots are erased from timers_ while it is walked.
    std::vector<std::shared_ptr<TimerCore>> due;
    for (const auto& t : timers_) {
        if (t->deadline <= now) due.push_back(t);
    }
    // Earliest first, so timers due at different moments fire in time order.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a->deadline < b->deadline; });
    for (const auto& t : due) {
        // Fires that pile up while the handler waits its turn merge into one.
        if (!t->firePending) {
            t->firePending = true;
            // Holds the timer: a one-shot that nobody else keeps still runs its handler.
            pushLocked(t->queue, [this, timer = t] {
                std::shared_ptr<Block> handler;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Cleared before the handler runs, so a fire that comes due meanwhile is
                    // queued rather than merged.
                    timer->firePending = false;
                    if (timer->cancelled) return;
                    // The shared pointer keeps this handler alive through the call even if the
                    // timer is given another.
                    handler = timer->handler;
                }
                if (handler && *handler) (*handler)();
            });
        }
        if (t->interval > 0) {
            // Moves to the first step after now, skipping missed ones: deadline 100, interval 30,
            // now 175 gives missed = 2 and deadline 190, with one fire for 100, 130 and 160. The
            // subtraction cannot wrap, since due timers have deadline <= now.
            const uint64_t missed = (now - t->deadline) / t->interval;
            t->deadline += (missed + 1) * t->interval;
        } else {
            t->spent = true;
            timers_.erase(std::find(timers_.begin(), timers_.end(), t));
        }
    }
}

std::optional<uint64_t> DispatchEngine::nextTimerDeadline()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<uint64_t> next;
    for (const auto& t : timers_) {
        if (!next || t->deadline < *next) next = t->deadline;
    }
    return next;
}

void DispatchEngine::setManualClock(bool manual)
{
    std::lock_guard<std::mutex> lock(mutex_);
    manualClock_ = manual;
    timerCv_.notify_all();
}

void DispatchEngine::timerLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A manual clock moves only when the test advances it, and the test fires the timers then.
        if (manualClock_ || timers_.empty()) {
            timerCv_.wait(lock);
            continue;
        }
        uint64_t next = timers_.front()->deadline;
        for (const auto& t : timers_) next = std::min(next, t->deadline);
        const uint64_t now = KMBNowMs();
        if (next <= now) {
            fireDueTimersLocked(now);
            continue;
        }
        // Capped, so a clock source swapped under us is noticed.
        timerCv_.wait_for(lock, std::chrono::milliseconds(std::min<uint64_t>(next - now, 1000)));
    }
}

}  // namespace mk::detail
