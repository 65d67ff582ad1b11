// The displays, as the window server lists them: screen 0 holds the menu bar, frames are in global
// coordinates with the origin at the bottom left of screen 0. Headless there is one 1920 x 1080
// screen until a test or the port sets others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "macos/platform/Geometry.h"
#include "macos/platform/Image.h"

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
    // Display ids are given in list order, from 1. A change of the list posts
    // kDidChangeScreenParametersNotification (on the calling thread).
    static void setScreens(std::vector<Screen> screens);
    static void setFrames(const std::vector<Rect>& frames);
    static constexpr const char* kDidChangeScreenParametersNotification =
        "NSApplicationDidChangeScreenParametersNotification";

    // --- Pixels (main thread) ---
    // The desktop picture of a screen, drawn stretched over it; without one a plain grey.
    static void setDesktopPicture(size_t index, const Image& picture);
    static void clearDesktopPictures();
    // What the screen shows: its desktop, then the visible windows on it from the lowest level and
    // the oldest ordering up, each at its alpha, at the screen's backing scale. Empty for no screen.
    static Image snapshot(size_t index);
    // Any rectangle of the global space (bottom-left origin), at a scale: the desktops of the screens
    // it crosses (transparent elsewhere) and the windows over them. With onlyWindow set, that window
    // alone over transparency, nothing else.
    static Image compose(Rect globalRect, double scale, int64_t onlyWindow = 0);

private:
    Rect frame_;
    Rect visibleFrame_;
    double backingScaleFactor_ = 1.0;
    uint32_t displayId_ = 0;
};

}  // namespace mk
