// The pen-width sample shown while the annotation pen is resized: a 300-point line as thick as the
// pen, in the pen's colour or as the multicolour strip, lying on the middle of screen 0. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "macos/app/windows/BaseWindow.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/View.h"

class PostilLineWindowController {
public:
    static constexpr double kLineLength = 300.0;

    PostilLineWindowController() = default;

    // Made on first access, the size of screen 0 (0 x 0 without screens); it takes the mouse.
    std::shared_ptr<BaseWindow> window();
    void initSubViews();

    // Lays the sample out for a width and a pen colour type (0 red, 1 green, 2 blue, 3 multicolour;
    // another type keeps the last plain colour). Showing and hiding the window are the caller's.
    void showWithLineWidth(double lineWidth, uint64_t colorType);
    // The last width and type asked for.
    std::optional<std::pair<double, uint64_t>> shown() const { return shown_; }

    std::shared_ptr<mk::View> lineView();
    std::shared_ptr<mk::ImageView> lineImageView();

private:
    std::shared_ptr<BaseWindow> window_;
    std::shared_ptr<mk::View> lineView_;
    std::shared_ptr<mk::ImageView> lineImageView_;
    std::optional<std::pair<double, uint64_t>> shown_;
};
