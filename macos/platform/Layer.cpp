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
    if (r <= 0) return BezierPath::withRect(b);
    // Circular corners, as a layer rounds them.
    constexpr double k = 0.5522847498;
    BezierPath path;
    path.moveTo(Point{b.minX() + r, b.minY()});
    path.lineTo(Point{b.maxX() - r, b.minY()});
    path.curveTo(Point{b.maxX(), b.minY() + r}, Point{b.maxX() - r + k * r, b.minY()},
                 Point{b.maxX(), b.minY() + r - k * r});
    path.lineTo(Point{b.maxX(), b.maxY() - r});
    path.curveTo(Point{b.maxX() - r, b.maxY()}, Point{b.maxX(), b.maxY() - r + k * r},
                 Point{b.maxX() - r + k * r, b.maxY()});
    path.lineTo(Point{b.minX() + r, b.maxY()});
    path.curveTo(Point{b.minX(), b.maxY() - r}, Point{b.minX() + r - k * r, b.maxY()},
                 Point{b.minX(), b.maxY() - r + k * r});
    path.lineTo(Point{b.minX(), b.minY() + r});
    path.curveTo(Point{b.minX() + r, b.minY()}, Point{b.minX(), b.minY() + r - k * r},
                 Point{b.minX() + r - k * r, b.minY()});
    path.close();
    return path;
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
