// Synthetic input posted at the HID event tap (CGEventPost): keyboard events with or without a flag
// word, mouse events, scroll-wheel events and media keys. Headless, every posted event lands in a
// sink that tests read in order; a posted mouse event also moves the cursor, as the window server
// does. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "macos/platform/Geometry.h"

namespace mk {

// Core Graphics event type numbers.
enum class EventType : uint32_t {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    KeyDown = 10,
    KeyUp = 11,
    SystemDefined = 14,
    ScrollWheel = 22,
};

// Event flag masks.
inline constexpr uint64_t kEventFlagMaskNonCoalesced = 0x100;
inline constexpr uint64_t kEventFlagMaskShift = 0x20000;
inline constexpr uint64_t kEventFlagMaskControl = 0x40000;
inline constexpr uint64_t kEventFlagMaskAlternate = 0x80000;
inline constexpr uint64_t kEventFlagMaskCommand = 0x100000;

enum class ScrollUnit { Pixel = 0, Line = 1 };

struct PostedEvent {
    EventType type = EventType::KeyDown;
    // Keyboard and media keys.
    uint16_t keyCode = 0;
    // Keyboard: none when the poster left the source's flags alone.
    std::optional<uint64_t> flags;
    // Mouse: the button number and the point in top-left-origin global coordinates (y downwards
    // from the top of screen 0).
    uint32_t button = 0;
    Point location;
    // Scroll wheel: wheel 1 is vertical, wheel 2 horizontal.
    ScrollUnit unit = ScrollUnit::Pixel;
    uint32_t wheelCount = 0;
    int32_t wheel1 = 0;
    int32_t wheel2 = 0;
    // Media keys: down or up.
    bool keyDown = false;
};

class EventPost {
public:
    // A keyboard event from a private source; flags, when given, replace the event's flag word.
    static void postKeyboard(uint16_t keyCode, bool keyDown, std::optional<uint64_t> flags = std::nullopt);
    // Mouse moved, down, up or dragged at a top-left-origin point.
    static void postMouse(EventType type, uint32_t button, Point location);
    static void postScroll(ScrollUnit unit, uint32_t wheelCount, int32_t wheel1, int32_t wheel2 = 0);
    // A system-defined event carrying an auxiliary-control (media) key.
    static void postMediaKey(uint16_t key, bool keyDown);

    // --- The sink, for tests. Oldest first; at most the last 10000 events are kept. ---
    static std::vector<PostedEvent> posted();
    static size_t postedCount();
    static void clearPosted();
};

// The mouse cursor (NSEvent mouseLocation): bottom-left-origin global coordinates. Headless it starts
// at the centre of screen 0; posted mouse events move it, and tests move it as the user's own mouse
// would. It is not held inside the screens.
class Cursor {
public:
    static Point location();
    static void setLocation(Point location);
    // NSCursor hide/unhide: balanced, the cursor shows again after as many unhides as hides (an
    // unhide beyond that does nothing).
    static void hide();
    static void unhide();
    static bool isHidden();
    // NSCursor set: which picture the pointer shows.
    enum class Kind { Arrow, PointingHand, IBeam };
    static void set(Kind kind);
    static Kind current();
};

}  // namespace mk
