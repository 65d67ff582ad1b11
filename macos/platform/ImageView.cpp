#include "macos/platform/ImageView.h"

#include <algorithm>

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"

namespace mk {

void ImageView::setImage(const Image& image)
{
    MainThreadChecker::check("ImageView::setImage");
    image_ = image;
    markNeedsDisplay(bounds());
}

void ImageView::drawRect(GraphicsContext& context, Rect)
{
    if (image_.isEmpty()) return;
    const Rect b = bounds();
    const Size s = image_.size();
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
    context.drawImage(image_, target);
}

}  // namespace mk
