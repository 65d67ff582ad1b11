/*
 * Dims a view around a rounded hole, either by painting or by colouring its layer and laying an
 * enlarged picture in the hole. Most setters only store a value and raise needsDraw_ and
 * wholeRedraw_; drawStart then rebuilds the outline, applies it and asks for a redraw, so it has
 * to follow a round of changes. As a spotlight the redraw ends in crop, which fills everything but
 * circlePath_. As a magnifier the same outline becomes the mask of a content view holding a scroll
 * view and the picture. Both types share searchlightRect_, the hole in view coordinates.
 */
#include "macos/app/windows/HSearchlightView.h"

#include <algorithm>

#include "macos/platform/Bundle.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"

namespace {

// The hole's outline is antialiased: a redraw of the hole's box takes this much beyond it.
constexpr double kRedrawMargin = 2.0;

// A negative inset grows the box: a 300 x 300 hole at (100, 100) gives 304 x 304 at (98, 98).
mk::Rect HoleBox(const mk::Rect& r) { return r.insetBy(-kRedrawMargin, -kRedrawMargin); }

}  // namespace

HSearchlightView::HSearchlightView(mk::Rect frame) : MouseActionView(frame) { initialization(); }

void HSearchlightView::initialization()
{
    shouldCursorEnable_ = false;
    isCircleCenterShow_ = false;
    needsDraw_ = false;
    isFirstShow_ = false;
    needsDrawRect_ = false;
    cornerRadio_ = 150.0;
    fillColor_ = mk::Color::clear();
    maskColor_ = mk::Color::black().withAlpha(0.5);
    magnifyScale_ = 2.0;
    maxCornerRadio_ = 0.0;
    searchlightType_ = kTypeSpotlight;
    radian30_ = 0.5773502691896256;
    const mk::Rect f = frame();
    // A 300 x 300 hole in the middle: a 1000 x 800 frame puts its origin at (350, 250). With the
    // corner radius of 150 set above, it is a full round.
    searchlightRect_ = mk::Rect(f.width() / 2 - 150.0, f.height() / 2 - 150.0, 300.0, 300.0);
    lastPoint_ = mk::Point{};
    setWantsLayer(true);
    layer()->setBackgroundColor(mk::Color::clear());
    setClipsToBounds(true);
}

// A spotlight only notes the new hole here and shows it after drawStart. A magnifier moves its
// views at once.
void HSearchlightView::setSearchlightRect(mk::Rect r)
{
    mk::MainThreadChecker::check("HSearchlightView::setSearchlightRect");
    if (searchlightType_ == kTypeSpotlight) {
        if (!(r == searchlightRect_)) {
            searchlightRect_ = r;
            needsDraw_ = true;
        }
    } else {
        // The magnifier's outline and mask are in the hole's own coordinates, so a mere move
        // leaves them valid and only a new size rebuilds them.
        if (!(r.size == searchlightRect_.size)) {
            searchlightRect_ = r;
            needsDraw_ = true;
            refreshCirclePath();
            refreshMagnifyImageViewMask();
        } else if (!(r.origin == searchlightRect_.origin)) {
            searchlightRect_ = r;
        }
        // From here on the steps run even for an unchanged rectangle. drawStart relies on that: it
        // passes the current hole again to scroll for a new scale.
        backContentView()->setFrame(r);
        // The enlarged point under the hole's centre stays at the centre; where the scroll is held
        // at the picture's edges, the scroll view is shifted inside the hole by what was held back.
        const double s = magnifyScale_;
        const mk::Rect b = bounds();
        const double x = r.minX(), y = r.minY(), w = r.width(), h = r.height();
        // At scale 2 a 300 wide hole at x 100 has its centre at 250, which is 500 in the enlarged
        // picture. The scroll starts at 500 - 150 = 350, so 500 lands in the middle of the hole.
        const double sx = (x + w / 2) * s - w / 2;
        const double sy = (y + h / 2) * s - h / 2;
        // Held back at the near edge: with x at -100 the centre is 50, the scroll would be 100 -
        // 150 = -50, and the scroll view moves 50 to the right instead.
        const double ox = sx < 0 ? -sx : 0;
        const double oy = sy < 0 ? -sy : 0;
        // Held back at the far edge: in a 1000 wide view at scale 2, a hole at x 800 wants 1750 to
        // 2050 of 2000, so the scroll view moves 50 to the left. This takes the picture to be as
        // large as the view before scaling.
        const double ex = std::max(0.0, (w + sx) - b.width() * s);
        const double ey = std::max(0.0, (h + sy) - b.height() * s);
        magnifyScrollView()->setFrame(mk::Rect(ox - ex, oy - ey, w, h));
        magnifyScrollView()->scrollToPoint(mk::Point{sx, sy});
    }
    // Half the longer side, not the shorter: a 300 x 200 hole allows 150, and
    // circleBezierPathInRect then shortens the corners on the other axis.
    maxCornerRadio_ = std::max(static_cast<double>(static_cast<float>(r.width() / 2)),
                               static_cast<double>(static_cast<float>(r.height() / 2)));
    if (isCircleCenterShow_) {
        centerCircleView()->setFrame(mk::Rect(r.minX() + r.width() / 2 - kCenterMarkSize / 2,
                                              r.minY() + r.height() / 2 - kCenterMarkSize / 2,
                                              kCenterMarkSize, kCenterMarkSize));
    }
}

// The limit is 0 until setSearchlightRect has run once, so a radius set before that is held at 0.
// The held value is what gets compared: asking for 500 when the limit and the current radius are
// both 150 changes nothing.
void HSearchlightView::setCornerRadio(double radius)
{
    const double held = std::min(radius, maxCornerRadio_);
    if (held == cornerRadio_) return;
    cornerRadio_ = held;
    needsDraw_ = true;
    wholeRedraw_ = true;
}

void HSearchlightView::setFillColor(const mk::Color& color)
{
    mk::MainThreadChecker::check("HSearchlightView::setFillColor");
    if (color == fillColor_) return;
    fillColor_ = color;
    layer()->setBackgroundColor(color);
}

void HSearchlightView::setMaskColor(const mk::Color& color)
{
    if (color == maskColor_) return;
    maskColor_ = color;
    // The new colour reaches the screen with the next drawStart, and the whole view must be
    // redrawn because the dimming changes everywhere outside the hole.
    needsDraw_ = true;
    wholeRedraw_ = true;
}

bool HSearchlightView::hasSubview(const mk::View* view) const
{
    return std::any_of(subviews().begin(), subviews().end(),
                       [view](const auto& v) { return v.get() == view; });
}

void HSearchlightView::setIsCircleCenterShow(bool show)
{
    mk::MainThreadChecker::check("HSearchlightView::setIsCircleCenterShow");
    isCircleCenterShow_ = show;
    auto mark = centerCircleView();
    if (show) {
        if (!mark->superview()) {
            // setSearchlightType makes the matching call with the two views and the flag swapped,
            // so the stacking order of mark and picture is the same whichever is added first.
            if (backContentView_ && hasSubview(backContentView_.get())) {
                addSubviewPositioned(mark, true, backContentView_.get());
            } else {
                addSubview(mark);
            }
        }
        const mk::Rect r = searchlightRect_;
        mark->setFrame(mk::Rect(r.minX() + r.width() / 2 - kCenterMarkSize / 2,
                                r.minY() + r.height() / 2 - kCenterMarkSize / 2, kCenterMarkSize,
                                kCenterMarkSize));
    } else if (hasSubview(mark.get())) {
        mark->removeFromSuperview();
    }
}

void HSearchlightView::setMagnifyScale(double scale)
{
    if (scale != magnifyScale_) {
        magnifyScale_ = scale;
        needsDraw_ = true;
        wholeRedraw_ = true;
    }
    // The type is settled outside the change test above. A new view already has scale 2.0 but is a
    // spotlight, so setMagnifyScale(2.0) still has to switch it.
    if (scale == 1.0) {
        setSearchlightType(kTypeSpotlight);
    } else {
        setSearchlightType(kTypeMagnifier);
        if (!scropImage_.isEmpty()) {
            const mk::Size p = scropImage_.size();
            // The frame's size is what enlarges the picture: 1000 x 800 at scale 3 becomes 3000 x
            // 2400. The scroll position follows in drawStart.
            magnifyImageView()->setFrame(mk::Rect(0, 0, p.width * scale, p.height * scale));
        }
    }
}

void HSearchlightView::searchlightMagnifyWithImage(const mk::Image& image)
{
    // Kept so that a later change of scale can size the picture view again from the unscaled
    // picture.
    scropImage_ = image;
    auto imageView = magnifyImageView();
    imageView->setImage(image);
    const mk::Size p = image.size();
    imageView->setFrame(mk::Rect(0, 0, p.width * magnifyScale_, p.height * magnifyScale_));
    magnifyScrollView()->reflectScrolledClipView();
}

void HSearchlightView::setSearchlightType(uint64_t type)
{
    if (type == searchlightType_) return;
    searchlightType_ = type;
    // The two types keep circlePath_ in different coordinates, so the outline must be rebuilt
    // before the next paint.
    needsDraw_ = true;
    wholeRedraw_ = true;
    if (type == kTypeMagnifier) {
        auto content = backContentView();
        if (!hasSubview(content.get())) {
            if (centerCircleView_ && hasSubview(centerCircleView_.get())) {
                addSubviewPositioned(content, false, centerCircleView_.get());
            } else {
                addSubview(content);
            }
        }
        layer()->setBackgroundColor(maskColor_);
    } else {
        // Only taken off the view; the member keeps the content and its picture for the next
        // switch to the magnifier.
        if (backContentView_ && hasSubview(backContentView_.get())) backContentView_->removeFromSuperview();
        layer()->setBackgroundColor(fillColor_);
    }
}

// The first-show flag moves the hole once even if following is off or the point is unchanged, then
// clears itself. A point of (400, 300) puts a 300 x 300 hole at (250, 150). lastPoint_ changes
// only when the hole is placed.
void HSearchlightView::searchlightPoint(mk::Point point)
{
    mk::MainThreadChecker::check("HSearchlightView::searchlightPoint");
    if ((shouldCursorEnable_ && !(point == lastPoint_)) || isFirstShow_) {
        const mk::Rect r = searchlightRect_;
        setSearchlightRect(
            mk::Rect(point.x - r.width() / 2, point.y - r.height() / 2, r.width(), r.height()));
        isFirstShow_ = false;
        lastPoint_ = point;
    }
}

// The outline comes first because the mask copies it. The hole is then set to its own value to
// renew the scroll for the current scale. A redraw is requested even with nothing pending, and
// needsDrawRect_ must be up before that request so that drawRect paints the dimming.
void HSearchlightView::drawStart()
{
    mk::MainThreadChecker::check("HSearchlightView::drawStart");
    if (needsDraw_) {
        refreshCirclePath();
        if (searchlightType_ == kTypeMagnifier) {
            layer()->setBackgroundColor(maskColor_);
            refreshMagnifyImageViewMask();
            setSearchlightRect(searchlightRect_);
        } else {
            layer()->setBackgroundColor(fillColor_);
        }
        needsDraw_ = false;
    }
    needsDrawRect_ = true;
    refreshUI();
}

mk::BezierPath HSearchlightView::circleBezierPathInRect(mk::Rect rect, double r) const
{
    const double x = rect.minX(), y = rect.minY(), w = rect.width(), h = rect.height();
    double ex = r, ey = r;
    // Only the shorter axis is cut, which makes the corners elliptical: a 300 x 200 rectangle with
    // radius 150 keeps 150 across and takes 100 down, giving an ellipse.
    if (r > std::min(w / 2, h / 2)) {
        if (w / 2 <= h / 2) {
            ex = w / 2;
        } else {
            ey = h / 2;
        }
    }
    const double k = radian30_;
    // Each control point lies k times the radius from its end of the curve, towards the corner.
    // With a radius of 150 it is about 63.4 from the corner and 86.6 from the curve's end.
    const double cx = (1 - k) * ex, cy = (1 - k) * ey;
    const double maxX = x + w, maxY = y + h;
    mk::BezierPath path;
    path.moveTo(mk::Point{x, y + ey});
    path.curveTo(mk::Point{x + ex, y}, mk::Point{x, y + cy}, mk::Point{x + cx, y});
    path.lineTo(mk::Point{maxX - ex, y});
    path.curveTo(mk::Point{maxX, y + ey}, mk::Point{maxX - cx, y}, mk::Point{maxX, y + cy});
    path.lineTo(mk::Point{maxX, maxY - ey});
    path.curveTo(mk::Point{maxX - ex, maxY}, mk::Point{maxX, maxY - cy}, mk::Point{maxX - cx, maxY});
    path.lineTo(mk::Point{x + ex, maxY});
    path.curveTo(mk::Point{x, maxY - ey}, mk::Point{x + cx, maxY}, mk::Point{x, maxY - cy});
    path.lineTo(mk::Point{x, y + ey});
    path.close();
    return path;
}

void HSearchlightView::refreshCirclePath()
{
    const mk::Rect r = searchlightRect_;
    // A spotlight's outline is in view coordinates because crop paints straight into the view. A
    // magnifier's starts at (0, 0) because it masks the content view, which itself sits at the
    // hole.
    circlePath_ = searchlightType_ == kTypeSpotlight
                      ? circleBezierPathInRect(r, cornerRadio_)
                      : circleBezierPathInRect(mk::Rect(0, 0, r.width(), r.height()), cornerRadio_);
    // A size change asks for a whole redraw. A flag already raised stays up until refreshUI has
    // used it.
    wholeRedraw_ = wholeRedraw_ || !(paintedRect_.size == r.size);
}

void HSearchlightView::refreshMagnifyImageViewMask()
{
    auto mask = maskLayer();
    mask->setFrame(mk::Rect(0, 0, searchlightRect_.width(), searchlightRect_.height()));
    mk::BezierPath closed = circlePath_;
    mask->setPath(closed);
    auto content = backContentView();
    if (content->layer()->mask() != mask) content->layer()->setMask(mask);
}

void HSearchlightView::refreshUI()
{
    mk::MainThreadChecker::check("HSearchlightView::refreshUI");
    // The whole view, except when a spotlight's hole only moved: then the old and the new hole are
    // all that change on screen.
    if (searchlightType_ == kTypeSpotlight && !wholeRedraw_ && paintedValid_) {
        // Moving a 300 x 300 hole from (100, 100) to (120, 100) redraws x 98 to 422 and y 98 to
        // 402. The old part gets its dimming back and the new part is cleared.
        setNeedsDisplayInRect(HoleBox(paintedRect_).unionWith(HoleBox(searchlightRect_)));
    } else {
        setNeedsDisplay(true);
    }
    paintedRect_ = searchlightRect_;
    paintedValid_ = true;
    wholeRedraw_ = false;
}

void HSearchlightView::setFrame(const mk::Rect& frame)
{
    // Compared before the base class call, after which frame() would already give the new size.
    if (!(frame.size == this->frame().size)) wholeRedraw_ = true;
    MouseActionView::setFrame(frame);
}

void HSearchlightView::drawRect(mk::GraphicsContext& context, mk::Rect dirtyRect)
{
    MouseActionView::drawRect(context, dirtyRect);
    // A magnifier has nothing to paint here, since its layer's background colour is the dimming.
    if (searchlightType_ != kTypeSpotlight) return;
    // The kit keeps no picture per layer: once the dimming has been painted, every later redraw of
    // an area paints it again, as the layer's kept contents would show it.
    if (needsDrawRect_ || dimmingPainted_) {
        needsDrawRect_ = false;
        dimmingPainted_ = true;
        crop(dirtyRect);
    }
}

void HSearchlightView::crop(mk::Rect dirtyRect)
{
    mk::GraphicsContext* context = mk::GraphicsContext::current();
    if (!context) return;
    const mk::Color mask = maskColor_;
    const mk::BezierPath hole = circlePath_;
    // The context is a bare pointer that belongs to the drawing under way. Waiting for the block
    // keeps its use inside this call; an asynchronous block could run after the drawing had ended.
    mk::DispatchQueue::global().sync([context, mask, hole, dirtyRect] {
        context->saveGState();
        context->setFillColor(mask);
        mk::BezierPath path = mk::BezierPath::withRect(dirtyRect);
        path.appendPath(hole);
        // Under the even-odd rule a point in the rectangle alone is inside once and gets filled,
        // while a point also in the hole is inside twice and is spared. This needs the rectangle
        // to contain the hole, as the areas asked for by refreshUI do.
        path.setWindingRule(mk::WindingRule::EvenOdd);
        context->addPath(path);
        context->clip(mk::WindingRule::EvenOdd);
        context->addPath(path);
        context->fillPath(mk::WindingRule::EvenOdd);
        context->restoreGState();
        context->setLineWidth(4.0);
    });
    // Weak, so the queued block neither keeps a closed view alive nor touches one that is gone.
    std::weak_ptr<mk::View> weak = weak_from_this();
    mk::DispatchQueue::main().async([weak] {
        if (auto self = weak.lock()) self->layer()->setContentsGravity(mk::Layer::kGravityCenter);
    });
}

// The first call builds the whole chain, as the scroll view in turn makes the picture view.
// Clipping to the bounds gives the hole's box, and the mask set later rounds it.
std::shared_ptr<mk::View> HSearchlightView::backContentView()
{
    if (!backContentView_) {
        backContentView_ = std::make_shared<mk::View>();
        backContentView_->setWantsLayer(true);
        backContentView_->layer()->setMasksToBounds(true);
        backContentView_->addSubview(magnifyScrollView());
    }
    return backContentView_;
}

std::shared_ptr<mk::ScrollView> HSearchlightView::magnifyScrollView()
{
    if (!magnifyScrollView_) {
        magnifyScrollView_ = std::make_shared<mk::ScrollView>();
        magnifyScrollView_->setWantsLayer(true);
        magnifyScrollView_->setScrollerStyle(mk::ScrollView::kScrollerStyleOverlay);
        magnifyScrollView_->setClipsToBounds(true);
        magnifyScrollView_->setDocumentView(magnifyImageView());
    }
    return magnifyScrollView_;
}

std::shared_ptr<mk::ImageView> HSearchlightView::magnifyImageView()
{
    if (!magnifyImageView_) {
        magnifyImageView_ = std::make_shared<mk::ImageView>(
            mk::Rect(0, 0, searchlightRect_.width(), searchlightRect_.height()));
        magnifyImageView_->setWantsLayer(true);
        // Stretches the picture to the exact frame, which the callers set to picture size times
        // scale; this is what magnifies it.
        magnifyImageView_->setImageScaling(mk::ImageView::kScaleAxesIndependently);
        magnifyImageView_->layer()->setMasksToBounds(true);
    }
    return magnifyImageView_;
}

std::shared_ptr<mk::ShapeLayer> HSearchlightView::maskLayer()
{
    if (!maskLayer_) {
        maskLayer_ = std::make_shared<mk::ShapeLayer>();
        // A layer mask works by opacity: the opaque fill lets the picture through and everything
        // outside the path is hidden. The white itself never shows.
        maskLayer_->setFillColor(mk::Color::white());
        maskLayer_->setStrokeColor(mk::Color::clear());
        maskLayer_->setContentsCenter(mk::Rect(0.5, 0.5, 0.1, 0.1));
        maskLayer_->setContentsScale(1.0);
    }
    return maskLayer_;
}

std::shared_ptr<mk::ImageView> HSearchlightView::centerCircleView()
{
    if (!centerCircleView_) {
        centerCircleView_ = std::make_shared<mk::ImageView>(mk::Rect(0, 0, kCenterMarkSize, kCenterMarkSize));
        centerCircleView_->setWantsLayer(true);
        centerCircleView_->layer()->setBackgroundColor(mk::Color::clear());
        centerCircleView_->layer()->setCornerRadius(kCenterMarkSize / 2);
        centerCircleView_->setImageScaling(mk::ImageView::kScaleAxesIndependently);
        const std::string path = mk::Bundle::main().pathForResource("laser_point", "png");
        // Without the resource the mark is still created and placed, but stays clear.
        if (!path.empty()) centerCircleView_->setImage(mk::Image::fromPNG(path));
    }
    return centerCircleView_;
}
