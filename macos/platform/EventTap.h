// A system-wide event tap (CGEventTap) and the HID event stream it sits on. Creating one asks the
// privacy model as the window server does (a listen-only tap needs input monitoring, an active tap
// accessibility trust). Once its run-loop source is added to the main run loop, the run loop keeps
// it; an enabled tap's callback sees every event of its mask on the main thread. Tests (or a
// front end) feed the stream with `post`, and play the system's time-out with `disableByTimeout`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "macos/platform/Geometry.h"

namespace mk {

// The CGEventType values the program uses.
enum TapEventType : uint32_t {
    kTapLeftMouseDown = 1,
    kTapLeftMouseUp = 2,
    kTapRightMouseDown = 3,
    kTapRightMouseUp = 4,
    kTapMouseMoved = 5,
    kTapLeftMouseDragged = 6,
    kTapRightMouseDragged = 7,
    kTapKeyDown = 10,
    kTapKeyUp = 11,
    kTapScrollWheel = 22,
    kTapDisabledByTimeout = 0xFFFFFFFEu,
    kTapDisabledByUserInput = 0xFFFFFFFFu,
};

struct TapEvent {
    uint32_t type = kTapMouseMoved;
    // Global display coordinates, origin at the top left of the main display.
    Point location;
    double deltaX = 0.0;
    double deltaY = 0.0;
    int64_t keyCode = 0;
    bool operator==(const TapEvent&) const = default;
};

constexpr uint64_t TapMaskBit(uint32_t type) { return type < 64 ? uint64_t{1} << type : 0; }

class EventTap : public std::enable_shared_from_this<EventTap> {
public:
    enum class Location { HID, Session, AnnotatedSession };
    enum class Placement { HeadInsert, TailAppend };
    enum class Options { Default, ListenOnly };
    // What an active tap returns goes on down the stream (none swallows the event); a listen-only
    // tap's answer is ignored.
    using Callback = std::function<std::optional<TapEvent>(EventTap& tap, uint32_t type, const TapEvent& event)>;

    // None when the system refuses the tap.
    static std::shared_ptr<EventTap> create(Location location, Placement placement, Options options,
                                            uint64_t mask, Callback callback);

    // CFMachPortCreateRunLoopSource + CFRunLoopAddSource on the main run loop, which keeps the tap.
    void addToMainRunLoop();
    // CGEventTapEnable.
    void enable(bool enabled);
    bool isEnabled() const;
    bool isListenOnly() const { return options_ == Options::ListenOnly; }
    uint64_t mask() const { return mask_; }

    // --- The system's side. ---
    // An event entering the HID stream: it passes the installed taps (head inserts first) and the
    // answer is what reaches the applications; none when a tap swallowed it.
    static std::optional<TapEvent> post(const TapEvent& event);
    // The window server disables a tap whose callback was too slow and tells its callback.
    void disableByTimeout();
    // Taps the main run loop holds.
    static int installedCount();
    // Drops every installed tap (tests).
    static void resetForTest();

    EventTap(Location location, Placement placement, Options options, uint64_t mask, Callback callback);

private:
    std::optional<TapEvent> deliver(const TapEvent& event);

    Location location_;
    Placement placement_;
    Options options_;
    uint64_t mask_;
    Callback callback_;
    bool enabled_ = false;
    bool installed_ = false;
};

}  // namespace mk
