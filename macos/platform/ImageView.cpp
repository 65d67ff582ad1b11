#include "macos/platform/ImageView.h"

#include <algorithm>

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Timer.h"

namespace mk {

ImageView::~ImageView() { stop(); }

void ImageView::setImage(const Image& image)
{
    MainThreadChecker::check("ImageView::setImage");
    stop();
    image_ = image;
    shown_ = image.frameCount() > 1 ? image.frameAt(0) : image;
    currentFrame_ = 0;
    playsDone_ = 0;
    schedule();
    markNeedsDisplay(bounds());
}

void ImageView::setAnimates(bool animates)
{
    MainThreadChecker::check("ImageView::setAnimates");
    if (animates == animates_) return;
    animates_ = animates;
    if (animates) {
        schedule();
    } else {
        stop();
    }
}

void ImageView::schedule()
{
    if (!animates_ || timer_ || image_.frameCount() < 2) return;
    const int loops = image_.loopCount();
    if (loops > 0 && playsDone_ >= loops) return;
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = Timer::scheduled(image_.frameDurationMs(currentFrame_), false, [weak](Timer&) {
        if (auto self = std::static_pointer_cast<ImageView>(weak.lock())) self->advance();
    });
}

void ImageView::stop()
{
    if (!timer_) return;
    timer_->invalidate();
    timer_.reset();
}

void ImageView::advance()
{
    timer_.reset();
    const int count = image_.frameCount();
    if (count < 2) return;
    if (currentFrame_ + 1 < count) {
        ++currentFrame_;
    } else {
        ++playsDone_;
        const int loops = image_.loopCount();
        // The last play ends on its last frame.
        if (loops > 0 && playsDone_ >= loops) return;
        currentFrame_ = 0;
    }
    shown_ = image_.frameAt(currentFrame_);
    markNeedsDisplay(bounds());
    schedule();
}

void ImageView::drawRect(GraphicsContext& context, Rect)
{
    if (shown_.isEmpty()) return;
    const Rect b = bounds();
    const Size s = shown_.size();
    Rect target = b;
    if (imageScaling_ != kScaleAxesIndependently) {
        double f = 1.0;
        if (imageScaling_ == kScaleProportionallyUpOrDown) {
            f = std::min(b.width() / s.width, b.height() / s.height);
        } else if (imageScaling_ == kScaleProportionallyDown) {
            f = std::min({1.0, b.width() / s.width, b.height() / s.height});
        }
        target = Rect(b.midX() - s.width * f / 2, b.midY() - s.height * f / 2, s.width * f, s.height * f);
    }
    context.drawImage(shown_, target);
}

}  // namespace mk
