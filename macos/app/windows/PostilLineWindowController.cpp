/*
 * Builds one window on demand with a layer-backed line in it, and reshapes that line for each
 * request. Plain colours are the line's own layer background; the multicolour look is an image
 * view laid over it as a child. The views are created once and reused, so showWithLineWidth adds
 * or removes the strip according to what the last call left.
 */
#include "macos/app/windows/PostilLineWindowController.h"

#include <cmath>

#include "macos/platform/Bundle.h"
#include "macos/platform/Color.h"
#include "macos/platform/Screen.h"

std::shared_ptr<BaseWindow> PostilLineWindowController::window()
{
    if (!window_) initSubViews();
    return window_;
}

void PostilLineWindowController::initSubViews()
{
    window_ = std::make_shared<BaseWindow>(mk::Rect(mk::Point{}, mk::Screen::frameOf(0).size),
                                           BaseWindow::kStyleNonactivatingPanel, 0, false);
    window_->contentView()->addSubview(lineView());
}

std::shared_ptr<mk::View> PostilLineWindowController::lineView()
{
    if (!lineView_) {
        lineView_ = std::make_shared<mk::View>();
        lineView_->setWantsLayer(true);
    }
    return lineView_;
}

std::shared_ptr<mk::ImageView> PostilLineWindowController::lineImageView()
{
    if (!lineImageView_) {
        lineImageView_ = std::make_shared<mk::ImageView>();
        // The picture is stretched to the line's length and thickness, whatever its own
        // proportions.
        lineImageView_->setImageScaling(mk::ImageView::kScaleAxesIndependently);
        const std::string path = mk::Bundle::main().pathForResource("postil_colors", "png");
        if (!path.empty()) lineImageView_->setImage(mk::Image::fromPNG(path));
    }
    return lineImageView_;
}

void PostilLineWindowController::showWithLineWidth(double lineWidth, uint64_t colorType)
{
    shown_ = std::make_pair(lineWidth, colorType);
    // Called for its effect: it builds the window and puts the line in it.
    window();
    auto line = lineView();
    if (mk::Screen::count() > 0) {
        const mk::Size s = mk::Screen::frameOf(0).size;
        // On a 1365 x 900 screen x is 532.5 rounded down to 532 and y is 450, which keeps the
        // origin on whole points.
        line->setFrame(mk::Rect(std::floor((s.width - kLineLength) / 2), std::floor(s.height / 2), kLineLength,
                                lineWidth));
    } else {
        line->setFrame(mk::Rect(-kLineLength / 2, 0, kLineLength, lineWidth));
    }
    auto strip = lineImageView();
    const bool stripShown = strip->superview() == line;
    if (colorType == 3) {
        if (!stripShown) line->addSubview(strip);
        strip->setFrame(mk::Rect(0, 0, kLineLength, lineWidth));
        return;
    }
    // The strip has to go first, as it would cover the plain background.
    if (stripShown) strip->removeFromSuperview();
    if (colorType == 2) {
        line->layer()->setBackgroundColor(mk::Color::blueColor());
    } else if (colorType == 1) {
        line->layer()->setBackgroundColor(mk::Color::greenColor());
    } else if (colorType == 0) {
        line->layer()->setBackgroundColor(mk::Color::redColor());
    }
}
