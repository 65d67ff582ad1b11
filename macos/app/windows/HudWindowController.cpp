/*
 * Shows a short message either as a badge in a screen corner or as a bubble in the middle. The
 * window is built on first access and takes in one back view that holds a picture and a label.
 * These views are made on demand and kept by the controller, so setMessage can lay them out before
 * or after the window exists. The position given at creation picks the layout.
 */
#include "macos/app/windows/HudWindowController.h"

#include <cmath>

#include "macos/app/services/DeviceManager.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/Color.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Font.h"
#include "macos/platform/GraphicsContext.h"
#include "macos/platform/Screen.h"

namespace {

constexpr double kBadgeFontSize = 36.0;
constexpr double kBubbleFontSize = 16.0;

}  // namespace

std::shared_ptr<HudWindowController> HudWindowController::initWithAlertViewPosition(uint64_t position)
{
    // Shared ownership is required: initSubViews takes a weak pointer to the controller, and
    // without a shared owner its setup step would return before adding the views.
    return std::make_shared<HudWindowController>(position);
}

mk::Rect HudWindowController::presenterScreenFrame()
{
    // The count is tested before the second screen is asked for. In the fallback only the first
    // screen's size is used, with the origin at zero.
    if (DeviceManager::sharedInstance().deviceType() == 1 && mk::Screen::count() >= 2) return mk::Screen::frameOf(1);
    return mk::Rect(mk::Point{}, mk::Screen::frameOf(0).size);
}

std::shared_ptr<BaseWindow> HudWindowController::window()
{
    if (!window_) initSubViews();
    return window_;
}

void HudWindowController::initSubViews()
{
    auto fresh = std::make_shared<BaseWindow>(mk::Rect(mk::Point{}, mk::Screen::frameOf(0).size),
                                              BaseWindow::kStyleNonactivatingPanel, 0, false);
    // The member keeps the window alive until a queued setup step runs, as that step holds only
    // weak pointers.
    window_ = fresh;
    std::weak_ptr<HudWindowController> weakSelf = weak_from_this();
    std::weak_ptr<BaseWindow> weakWindow = fresh;
    auto finish = [weakSelf, weakWindow] {
        auto self = weakSelf.lock();
        auto window = weakWindow.lock();
        if (!self || !window) return;
        window->contentView()->addSubview(self->backView());
        // Clicks pass through to whatever lies beneath the message.
        window->setIgnoresMouseEvents(true);
    };
    // On the main thread the window is complete on return; from another thread its views arrive
    // later.
    if (mk::DispatchQueue::isMainThread()) {
        finish();
    } else {
        mk::DispatchQueue::main().async(finish);
    }
}

std::shared_ptr<mk::View> HudWindowController::backView()
{
    if (!backView_) {
        backView_ = std::make_shared<mk::View>();
        backView_->setWantsLayer(true);
        // Added before the label so that the text lies over the picture.
        backView_->addSubview(backImageView());
        backView_->addSubview(contentLabel());
    }
    return backView_;
}

std::shared_ptr<mk::ImageView> HudWindowController::backImageView()
{
    if (!backImageView_) {
        backImageView_ = std::make_shared<mk::ImageView>(mk::Rect(0, 0, kBadgeWidth, kBadgeHeight));
        backImageView_->setImageScaling(mk::ImageView::kScaleAxesIndependently);
        const std::string path = mk::Bundle::main().pathForResource("hud_back_img", "png");
        if (!path.empty()) backImageView_->setImage(mk::Image::fromPNG(path));
    }
    return backImageView_;
}

std::shared_ptr<mk::TextField> HudWindowController::contentLabel()
{
    if (!contentLabel_) {
        contentLabel_ = std::make_shared<mk::TextField>();
        contentLabel_->setTextColor(mk::Color::white());
        contentLabel_->setFont(mk::Font::systemFont(kBadgeFontSize));
        contentLabel_->setAlignment(mk::TextAlignment::Center);
        contentLabel_->setEditable(false);
        contentLabel_->setBordered(false);
        contentLabel_->setDrawsBackground(false);
        contentLabel_->setBackgroundColor(mk::Color::clear());
    }
    return contentLabel_;
}

// Position 0 gives the bubble and any other value the badge. Both branches set the back view's
// colour, corner radius and frame, the picture's image and the label's frame and font, so neither
// depends on what an earlier message left behind.
void HudWindowController::setMessage(const std::string& text)
{
    const mk::Size screen = presenterScreenFrame().size;
    auto back = backView();
    auto picture = backImageView();
    auto label = contentLabel();
    if (alertPosition_ != 0) {
        back->layer()->setBackgroundColor(mk::Color::clear());
        back->layer()->setCornerRadius(0);
        back->setFrame(mk::Rect(screen.width - kBadgeWidth, screen.height - kBadgeHeight, kBadgeWidth, kBadgeHeight));
        picture->setFrame(mk::Rect(0, 0, kBadgeWidth, kBadgeHeight));
        const std::string path = mk::Bundle::main().pathForResource("hud_back_img", "png");
        picture->setImage(path.empty() ? mk::Image() : mk::Image::fromPNG(path));
        label->setFrame(mk::Rect(10, 46.5, 238, 43));
        label->setFont(mk::Font::systemFont(kBadgeFontSize));
    } else {
        const mk::TextMetrics m = mk::GraphicsContext::measureText(text, mk::Font::systemFont(kBubbleFontSize));
        // The width is rounded up so that a fraction is not cut off the text: 61.2 becomes 62, the
        // label 72 and the bubble 92.
        const double tw = std::ceil(m.width) + 10;
        const double th = std::ceil(m.lineHeight);
        const double bw = tw + 20;
        // Text that rounds up to 69 makes a bubble 99 wide and 60 high; at 70 it is 100 wide and
        // 129 high.
        const double bh = bw < 100 ? 60 : 129;
        back->layer()->setBackgroundColor(
            mk::Color::rgba(0.1450980392156863, 0.6, 0.9725490196078431, 1.0));
        back->layer()->setCornerRadius(10);
        back->setFrame(mk::Rect((screen.width - bw) / 2, (screen.height - bh) / 2, bw, bh));
        picture->setImage(mk::Image());
        // Centres the single line: a line height of 19 in a bubble 60 high starts at 20.5.
        label->setFrame(mk::Rect(10, (bh - th) / 2, tw, th));
        label->setFont(mk::Font::systemFont(kBubbleFontSize));
    }
    label->setStringValue(text);
}
