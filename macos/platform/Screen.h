// The displays, as the window server lists them: screen 0 holds the menu bar, frames are in global
// coordinates with the origin at the bottom left of screen 0. Headless there is one 1920 x 1080
// screen until a test or the port sets others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "macos/platform/Geometry.h"

namespace mk {

class Screen {
public:
    explicit Screen(Rect frame) : frame_(frame), visibleFrame_(frame) {}
    Screen(Rect frame, Rect visibleFrame, double backingScaleFactor = 1.0)
        : frame_(frame), visibleFrame_(visibleFrame), backingScaleFactor_(backingScaleFactor)
    {
    }

    Rect frame() const { return frame_; }
    // The frame less the menu bar and the Dock.
    Rect visibleFrame() const { return visibleFrame_; }
    double backingScaleFactor() const { return backingScaleFactor_; }
    uint32_t displayId() const { return displayId_; }

    // A snapshot of the current list.
    static std::vector<Screen> screens();
    static size_t count();
    // The zero rectangle when there is no such screen.
    static Rect frameOf(size_t index);
    // Display ids are given in list order, from 1.
    static void setScreens(std::vector<Screen> screens);
    static void setFrames(const std::vector<Rect>& frames);

private:
    Rect frame_;
    Rect visibleFrame_;
    double backingScaleFactor_ = 1.0;
    uint32_t displayId_ = 0;
};

}  // namespace mk
