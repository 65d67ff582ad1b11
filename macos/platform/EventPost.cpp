#include "macos/platform/EventPost.h"

#include <deque>
#include <mutex>

#include "core/KMBSingleton.h"
#include "macos/platform/Screen.h"

namespace mk {

namespace {

constexpr size_t kKeptEvents = 10000;

struct EventState {
    std::mutex mutex;
    std::deque<PostedEvent> events;
    std::optional<Point> cursor;
    int cursorHides = 0;
    Cursor::Kind cursorKind = Cursor::Kind::Arrow;
};

EventState& State() { return KMBSingleton<EventState>::Shared(); }

Point DefaultCursor()
{
    const Rect f = Screen::frameOf(0);
    return Point{f.midX(), f.midY()};
}

void Post(const PostedEvent& event)
{
    EventState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.events.push_back(event);
    if (s.events.size() > kKeptEvents) s.events.pop_front();
}

}  // namespace

void EventPost::postKeyboard(uint16_t keyCode, bool keyDown, std::optional<uint64_t> flags)
{
    PostedEvent e;
    e.type = keyDown ? EventType::KeyDown : EventType::KeyUp;
    e.keyCode = keyCode;
    e.flags = flags;
    e.keyDown = keyDown;
    Post(e);
}

void EventPost::postMouse(EventType type, uint32_t button, Point location)
{
    PostedEvent e;
    e.type = type;
    e.button = button;
    e.location = location;
    // Event coordinates grow downwards from the top of screen 0; the cursor's grow upwards.
    const double height = Screen::frameOf(0).height();
    Cursor::setLocation(Point{location.x, height - location.y});
    Post(e);
}

void EventPost::postScroll(ScrollUnit unit, uint32_t wheelCount, int32_t wheel1, int32_t wheel2)
{
    PostedEvent e;
    e.type = EventType::ScrollWheel;
    e.unit = unit;
    e.wheelCount = wheelCount;
    e.wheel1 = wheel1;
    e.wheel2 = wheelCount >= 2 ? wheel2 : 0;
    Post(e);
}

void EventPost::postMediaKey(uint16_t key, bool keyDown)
{
    PostedEvent e;
    e.type = EventType::SystemDefined;
    e.keyCode = key;
    e.keyDown = keyDown;
    Post(e);
}

std::vector<PostedEvent> EventPost::posted()
{
    EventState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::vector<PostedEvent>(s.events.begin(), s.events.end());
}

size_t EventPost::postedCount()
{
    EventState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.events.size();
}

void EventPost::clearPosted()
{
    EventState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.events.clear();
}

Point Cursor::location()
{
    EventState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.cursor) return *s.cursor;
    }
    return DefaultCursor();
}

void Cursor::setLocation(Point location)
{
    EventState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cursor = location;
}

void Cursor::hide()
{
    EventState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.cursorHides;
}

void Cursor::unhide()
{
    EventState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.cursorHides > 0) --s.cursorHides;
}

bool Cursor::isHidden()
{
    EventState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.cursorHides > 0;
}

void Cursor::set(Kind kind)
{
    EventState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cursorKind = kind;
}

Cursor::Kind Cursor::current()
{
    EventState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.cursorKind;
}

}  // namespace mk
