// The window server's list of on-screen windows (CGWindowListCopyWindowInfo), front to back: each
// window's owner name and bounds in top-left-origin global coordinates. Headless the list holds what
// a test or the port puts in. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "macos/platform/Geometry.h"

namespace mk {

struct WindowInfo {
    // "kCGWindowOwnerName".
    std::string ownerName;
    // "kCGWindowBounds".
    Rect bounds;
    // "kCGWindowName": "" for another program's window while screen recording is not granted.
    std::string name;
    // "kCGWindowOwnerPID"; 0 counts as another program.
    int32_t ownerPid = 0;
};

class Window;

class WindowList {
public:
    // This program's windows (every mk::Window registers itself while it lives), front to back
    // across levels: the higher level first, then the most recently ordered front. Visible ones only
    // unless all is set. Main thread.
    static std::vector<Window*> programWindows(bool all = false);
    // Our window with that number; null when none.
    static Window* windowWithNumber(int64_t number);
    static void registerWindow(Window* window);
    static void unregisterWindow(Window* window);

    // A snapshot, frontmost first.
    static std::vector<WindowInfo> onScreenWindows();
    static void setOnScreenWindows(std::vector<WindowInfo> windows);
};

}  // namespace mk
