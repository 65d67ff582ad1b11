// The window of one HUD message over the presenter's screen: position 0 a blue text bubble in the
// middle, any other position the picture badge at the top-right corner. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "macos/app/windows/BaseWindow.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/TextField.h"
#include "macos/platform/View.h"

class HudWindowController : public std::enable_shared_from_this<HudWindowController> {
public:
    static constexpr double kBadgeWidth = 258.0;
    static constexpr double kBadgeHeight = 129.0;

    static std::shared_ptr<HudWindowController> initWithAlertViewPosition(uint64_t position);
    explicit HudWindowController(uint64_t position) : alertPosition_(position) {}

    // The screen a message goes to: the second one for a presenter (device kind 1) when there are
    // two or more, else (0, 0) and the size of the first (zero without screens).
    static mk::Rect presenterScreenFrame();

    uint64_t alertPosition() const { return alertPosition_; }
    // Made on first access: the size of screen 0, letting the mouse through.
    std::shared_ptr<BaseWindow> window();
    void initSubViews();
    // Lays the message out for the presenter's screen and shows its text.
    void setMessage(const std::string& text);

    std::shared_ptr<mk::View> backView();
    std::shared_ptr<mk::ImageView> backImageView();
    std::shared_ptr<mk::TextField> contentLabel();

private:
    uint64_t alertPosition_;
    std::shared_ptr<BaseWindow> window_;
    std::shared_ptr<mk::View> backView_;
    std::shared_ptr<mk::ImageView> backImageView_;
    std::shared_ptr<mk::TextField> contentLabel_;
};
