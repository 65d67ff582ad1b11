// The pen-width preview shown while the annotation pen is resized. Does nothing until its window
// lands: it keeps a plain overlay window of screen 0's size for the central controller to place, show
// and hide, and remembers the last width and colour it was asked to show.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "macos/app/BaseWindow.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/Screen.h"

class PostilLineWindowController {
public:
    PostilLineWindowController() = default;

    std::shared_ptr<BaseWindow> window()
    {
        if (!window_) {
            window_ = std::make_shared<BaseWindow>(mk::Rect(mk::Point{}, mk::Screen::frameOf(0).size),
                                                   mk::Window::kStyleNonactivatingPanel, 0, false);
        }
        return window_;
    }

    // Does nothing until its window lands; the values are kept.
    void showWithLineWidth(double lineWidth, uint64_t colorType)
    {
        shown_ = std::make_pair(lineWidth, colorType);
    }
    std::optional<std::pair<double, uint64_t>> shown() const { return shown_; }

private:
    std::shared_ptr<BaseWindow> window_;
    std::optional<std::pair<double, uint64_t>> shown_;
};
