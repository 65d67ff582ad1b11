#include "macos/platform/Event.h"

#include <algorithm>
#include <vector>

#include "macos/platform/MainThreadChecker.h"

namespace mk {

namespace {

struct Entry {
    int64_t id;
    uint64_t mask;
    Event::Monitor handler;
};

std::vector<Entry>& Monitors()
{
    static auto* list = new std::vector<Entry>();
    return *list;
}

int64_t g_nextId = 1;

}  // namespace

int64_t Event::addLocalMonitor(uint64_t mask, Monitor handler)
{
    MainThreadChecker::check("NSEvent::addLocalMonitorForEventsMatchingMask");
    const int64_t id = g_nextId++;
    Monitors().push_back(Entry{id, mask, std::move(handler)});
    return id;
}

void Event::removeMonitor(int64_t id)
{
    MainThreadChecker::check("NSEvent::removeMonitor");
    auto& list = Monitors();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; }),
               list.end());
}

std::optional<Event> Event::runLocalMonitors(const Event& event)
{
    std::optional<Event> current = event;
    // A copy: a handler may add or remove monitors.
    const auto list = Monitors();
    for (const Entry& e : list) {
        if ((e.mask & maskFor(current->type)) == 0 || !e.handler) continue;
        current = e.handler(*current);
        if (!current) return std::nullopt;
    }
    return current;
}

}  // namespace mk
