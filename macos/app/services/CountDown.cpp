/*
 * Runs at most one repeating timer per object on the global queue and passes the caller's block to
 * the main queue. The timer sits behind a mutex in a shared State, which the counting tick reaches
 * through a weak pointer, so a late tick after destruction finds nothing to cancel. The two starts
 * that take dates or timestamps reduce them to whole seconds and continue in
 * countDownWithTimeInterval.
 */
#include "macos/app/services/CountDown.h"

#include <mutex>
#include <optional>

#include "macos/platform/DispatchQueue.h"
#include "macos/platform/DispatchTimer.h"
#include "macos/platform/SystemLog.h"

// Shared with the tick handler, which may outlive the object by one tick.
struct CountDown::State {
    std::mutex mutex;
    // Empty means not counting; read and changed only with the mutex held.
    std::optional<mk::DispatchTimer> timer;
};

namespace {

mk::DispatchTimer MakeSecondTimer(std::function<void()> tick)
{
    mk::DispatchTimer timer(mk::DispatchQueue::global());
    timer.setTimer(0, 1000);
    timer.setEventHandler(std::move(tick));
    return timer;
}

}  // namespace

CountDown::CountDown() : state_(std::make_shared<State>())
{
    dateFormatter_.setDateFormat("YYYY-MM-dd HH:mm:ss");
}

CountDown::~CountDown()
{
    destoryTimer();
    mk::SystemLog::log("%s dealloc", "CountDown");
}

std::string CountDown::getNowyyyymmdd() const
{
    mk::DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd");
    return formatter.stringFromDate(mk::Date::now());
}

bool CountDown::isCounting() const
{
    std::lock_guard lock(state_->mutex);
    return state_->timer.has_value();
}

// The integer division comes before the conversion, so 1999 ms gives 1 second, not 1.999.
mk::Date CountDown::dateWithLongLong(int64_t ms) { return mk::Date(static_cast<double>(ms / 1000)); }

void CountDown::countDownWithStratDate(const mk::Date& start, const mk::Date& finish, Block block)
{
    // Checked here because countDownWithTimeInterval would replace the running count-down instead
    // of leaving it alone.
    if (isCounting()) return;
    countDownWithTimeInterval(static_cast<int32_t>(finish.timeIntervalSinceDate(start)), std::move(block));
}

void CountDown::countDownWithStratTimeStamp(int64_t startMs, int64_t finishMs, Block block)
{
    if (isCounting()) return;
    countDownWithTimeInterval(
        static_cast<int32_t>(dateWithLongLong(finishMs).timeIntervalSinceDate(dateWithLongLong(startMs))),
        std::move(block));
}

void CountDown::countDownWithTimeInterval(int64_t seconds, Block block)
{
    const int32_t total = static_cast<int32_t>(seconds);
    if (total == 0) return;
    // Held by pointer so that copies of the handler share one count, and so that the non-mutable
    // lambda can lower it.
    auto count = std::make_shared<int32_t>(total);
    std::weak_ptr<State> weak = state_;
    mk::DispatchTimer timer = MakeSecondTimer([count, weak, block] {
        // A total of 2 reports 2, then 1, then zeros, and stops. A negative total, from a finish
        // before the start, reports zeros on its first tick.
        if (*count < 1) {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                if (state->timer) state->timer->cancel();
                state->timer.reset();
            }
            mk::DispatchQueue::main().async([block] { block(0, 0, 0, 0); });
            return;
        }
        // Copied before the decrement, since the main queue may run the block after the count has
        // changed. 90061 seconds become 1 day, 1 hour, 1 minute and 1 second.
        const int64_t c = *count;
        mk::DispatchQueue::main().async(
            [block, c] { block(c / 86400, (c % 86400) / 3600, (c % 3600) / 60, c % 60); });
        --*count;
    });
    std::lock_guard lock(state_->mutex);
    // A replaced count-down would otherwise tick on unseen.
    if (state_->timer) state_->timer->cancel();
    state_->timer = timer;
    timer.resume();
}

void CountDown::countDownWithPER_SECBlock(std::function<void()> block)
{
    std::lock_guard lock(state_->mutex);
    // Test and start share one lock, so two callers cannot both start a timer. This one has no end
    // of its own: it ticks until it is destroyed or replaced.
    if (state_->timer) return;
    state_->timer = MakeSecondTimer([block] { mk::DispatchQueue::main().async(block); });
    state_->timer->resume();
}

void CountDown::destoryTimer()
{
    std::lock_guard lock(state_->mutex);
    if (state_->timer) state_->timer->cancel();
    state_->timer.reset();
}
