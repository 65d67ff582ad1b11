#include "macos/platform/Layer.h"

#include <algorithm>

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/View.h"

namespace mk {

void Layer::setMask(std::shared_ptr<Layer> mask)
{
    if (mask_ && mask_->host_ == this) mask_->host_ = nullptr;
    mask_ = std::move(mask);
    if (mask_) mask_->host_ = this;
    changed();
}

void Layer::changed()
{
    if (owner_) {
        owner_->setNeedsDisplay(true);
    } else if (host_) {
        host_->changed();
    }
}

BezierPath Layer::boundsPath() const
{
    const Rect b = bounds();
    const double r = std::min({cornerRadius_, b.width() / 2, b.height() / 2});
    // Circular corners, as a layer rounds them.
    return BezierPath::withRoundedRect(b, r, r);
}

void Layer::drawBackground(GraphicsContext& context) const
{
    if (backgroundColor_.alpha > 0) {
        context.saveGState();
        context.setFillColor(backgroundColor_);
        context.addPath(boundsPath());
        context.fillPath(WindingRule::NonZero);
        context.restoreGState();
    }
    if (!contents_.isEmpty()) {
        Rect target = bounds();
        if (contentsGravity_ == kGravityCenter) {
            const Size s{contents_.pixelWidth() / contentsScale_, contents_.pixelHeight() / contentsScale_};
            target = Rect(bounds().midX() - s.width / 2, bounds().midY() - s.height / 2, s.width, s.height);
        }
        context.drawImage(contents_, target);
    }
    if (borderWidth_ > 0 && borderColor_.alpha > 0) {
        const Rect b = bounds();
        const double half = borderWidth_ / 2;
        const double r = std::max(0.0, std::min({cornerRadius_, b.width() / 2, b.height() / 2}) - half);
        context.saveGState();
        context.setStrokeColor(borderColor_);
        context.setLineWidth(borderWidth_);
        context.addPath(BezierPath::withRoundedRect(b.insetBy(half, half), r, r));
        context.strokePath();
        context.restoreGState();
    }
}

void ShapeLayer::drawBackground(GraphicsContext& context) const
{
    Layer::drawBackground(context);
    if (path_.isEmpty()) return;
    context.saveGState();
    if (fillColor_.alpha > 0) {
        context.setFillColor(fillColor_);
        context.addPath(path_);
        context.fillPath(fillRule_);
    }
    if (strokeColor_.alpha > 0 && lineWidth_ > 0) {
        context.setStrokeColor(strokeColor_);
        context.setLineWidth(lineWidth_);
        context.addPath(path_);
        context.strokePath();
    }
    context.restoreGState();
}

}  // namespace mk
