#include "macos/platform/DispatchGroup.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/KMBClock.h"
#include "macos/platform/DispatchEngine.h"

namespace mk {

using detail::DispatchEngine;

namespace {

struct Waiter {
    bool counted;
    std::optional<uint64_t> deadline;
    bool woken = false;
};

}  // namespace

struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable cv;
    long count = 0;
    std::vector<Waiter*> waiters;
    std::vector<std::pair<DispatchQueue, std::function<void()>>> notifications;
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::enter() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->count;
}

void DispatchGroup::leave() const
{
    State& s = *state_;
    std::vector<std::pair<DispatchQueue, std::function<void()>>> due;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.count == 0) return;
        if (--s.count > 0) return;
        for (Waiter* w : s.waiters) {
            w->woken = true;
            if (w->counted) DispatchEngine::instance().markUnblocked(w->deadline);
        }
        s.waiters.clear();
        due.swap(s.notifications);
        s.cv.notify_all();
    }
    for (auto& [queue, block] : due) queue.async(std::move(block));
}

void DispatchGroup::async(const DispatchQueue& queue, std::function<void()> block) const
{
    enter();
    queue.async([group = *this, block = std::move(block)] {
        block();
        group.leave();
    });
}

void DispatchGroup::notify(const DispatchQueue& queue, std::function<void()> block) const
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->count > 0) {
            state_->notifications.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

void DispatchGroup::wait() const { waitUntil(std::nullopt); }

bool DispatchGroup::waitFor(uint64_t timeoutMs) const { return waitUntil(KMBNowMs() + timeoutMs); }

bool DispatchGroup::waitUntil(std::optional<uint64_t> deadline) const
{
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.count == 0) return true;
    if (deadline && KMBNowMs() >= *deadline) return false;
    Waiter self{DispatchEngine::currentThreadCounted(), deadline};
    s.waiters.push_back(&self);
    if (self.counted) DispatchEngine::instance().markBlocked(deadline);
    for (;;) {
        if (self.woken) return true;
        if (!deadline) {
            s.cv.wait(lock);
            continue;
        }
        const uint64_t now = KMBNowMs();
        if (now >= *deadline) {
            s.waiters.erase(std::find(s.waiters.begin(), s.waiters.end(), &self));
            if (self.counted) DispatchEngine::instance().markUnblocked(deadline);
            return false;
        }
        // Short slices: the clock may be a hand-driven one that moves without telling us.
        s.cv.wait_for(lock, std::chrono::milliseconds(std::min<uint64_t>(*deadline - now, 5)));
    }
}

}  // namespace mk
