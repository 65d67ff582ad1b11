#include "macos/platform/EventTap.h"

#include <mutex>
#include <vector>

#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Privacy.h"

namespace mk {

namespace {

std::mutex g_eventTapMutex;
std::vector<std::shared_ptr<EventTap>> g_installed;

std::vector<std::shared_ptr<EventTap>> Installed()
{
    std::lock_guard<std::mutex> lock(g_eventTapMutex);
    return g_installed;
}

}  // namespace

EventTap::EventTap(Location location, Placement placement, Options options, uint64_t mask, Callback callback)
    : location_(location), placement_(placement), options_(options), mask_(mask), callback_(std::move(callback))
{
}

std::shared_ptr<EventTap> EventTap::create(Location location, Placement placement, Options options,
                                           uint64_t mask, Callback callback)
{
    if (!Privacy::shared().canCreateEventTap(options == Options::ListenOnly)) return nullptr;
    // Created enabled, as the system does; it sees nothing until its source is on a run loop.
    auto tap = std::make_shared<EventTap>(location, placement, options, mask, std::move(callback));
    tap->enabled_ = true;
    return tap;
}

void EventTap::addToMainRunLoop()
{
    std::lock_guard<std::mutex> lock(g_eventTapMutex);
    if (installed_) return;
    installed_ = true;
    std::shared_ptr<EventTap> self = shared_from_this();
    if (placement_ == Placement::HeadInsert)
        g_installed.insert(g_installed.begin(), self);
    else
        g_installed.push_back(self);
}

void EventTap::enable(bool enabled)
{
    std::lock_guard<std::mutex> lock(g_eventTapMutex);
    enabled_ = enabled;
}

bool EventTap::isEnabled() const
{
    std::lock_guard<std::mutex> lock(g_eventTapMutex);
    return enabled_;
}

std::optional<TapEvent> EventTap::deliver(const TapEvent& event)
{
    if (!isEnabled() || !(mask_ & TapMaskBit(event.type)) || !callback_) return event;
    std::optional<TapEvent> answer = callback_(*this, event.type, event);
    if (isListenOnly()) return event;
    return answer;
}

std::optional<TapEvent> EventTap::post(const TapEvent& event)
{
    std::optional<TapEvent> result = event;
    auto run = [&] {
        for (const std::shared_ptr<EventTap>& tap : Installed()) {
            result = tap->deliver(*result);
            if (!result) return;
        }
    };
    // The taps' callbacks run on the main run loop.
    if (DispatchQueue::isMainThread())
        run();
    else
        DispatchQueue::main().sync(run);
    return result;
}

void EventTap::disableByTimeout()
{
    enable(false);
    auto tell = [this] {
        TapEvent notice;
        notice.type = kTapDisabledByTimeout;
        if (callback_) callback_(*this, notice.type, notice);
    };
    if (DispatchQueue::isMainThread())
        tell();
    else
        DispatchQueue::main().sync(tell);
}

int EventTap::installedCount()
{
    std::lock_guard<std::mutex> lock(g_eventTapMutex);
    return static_cast<int>(g_installed.size());
}

void EventTap::resetForTest()
{
    std::vector<std::shared_ptr<EventTap>> dropped;
    {
        std::lock_guard<std::mutex> lock(g_eventTapMutex);
        dropped.swap(g_installed);
    }
}

}  // namespace mk
