// An input event (NSEvent) as the kit hands it to windows and views, and the application's local
// event monitors. Locations are in the window's content coordinates (bottom-left origin).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "macos/platform/Geometry.h"

namespace mk {

struct Event {
    enum Type {
        LeftMouseDown = 1,
        LeftMouseUp = 2,
        RightMouseDown = 3,
        RightMouseUp = 4,
        MouseMoved = 5,
        LeftMouseDragged = 6,
        MouseEntered = 8,
        MouseExited = 9,
        KeyDown = 10,
        KeyUp = 11,
        // A modifier key went down or up; keyCode names it, modifierFlags are those now held.
        FlagsChanged = 12,
        ScrollWheel = 22,
    };
    Type type = MouseMoved;
    Point locationInWindow;
    int64_t windowNumber = 0;
    uint16_t keyCode = 0;
    uint64_t modifierFlags = 0;
    int64_t clickCount = 1;
    double deltaX = 0.0;
    double deltaY = 0.0;
    // The text a key event types (UTF-8); empty for keys that type nothing.
    std::string characters{};

    static constexpr uint64_t maskFor(Type type) { return uint64_t{1} << type; }
    static constexpr uint64_t kAnyMask = ~uint64_t{0};

    // NSEvent addLocalMonitorForEventsMatchingMask: the handler sees each matching event the
    // application dispatches, in the order added, and returns it (possibly changed) or none to
    // swallow it. Answers an id for removeMonitor. Main thread only.
    using Monitor = std::function<std::optional<Event>(const Event&)>;
    static int64_t addLocalMonitor(uint64_t mask, Monitor handler);
    static void removeMonitor(int64_t id);
    // Runs the monitors; none when one swallowed the event.
    static std::optional<Event> runLocalMonitors(const Event& event);
};

}  // namespace mk
