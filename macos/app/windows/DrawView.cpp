/*
 * Turns a run of points into strokes, kept as shape layers in lines_ in paint order. In
 * single-colour mode one layer, shapeLayer_, grows with each point; in pieces mode the points
 * gather in tempPath_ and are cut into short layers of changing colour. Points are ignored until
 * setIsDrawing(true). Turning drawing off in pieces mode captures the window and swaps the layers
 * for that one picture. Drawing goes from the picture, through a cache of settled layers, to the
 * layers not yet cached.
 */
#include "macos/app/windows/DrawView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "macos/app/services/CaptureManager.h"
#include "macos/platform/GraphicsContext.h"
#include "macos/platform/Screen.h"
#include "macos/platform/Window.h"

namespace {

mk::Color Rgb(int r, int g, int b) { return mk::Color::rgba(r / 255.0, g / 255.0, b / 255.0, 1.0); }

// Six ramps in steps of 20 round the colour wheel.
std::vector<mk::Color> Palette()
{
    // Each ramp starts one step past the end of the one before, and the last colour (240, 20, 20)
    // is one step from the first, so a wrapping index shows no jump. The ramps hold 12, 9, 12, 11,
    // 9 and 11 colours, 64 in all.
    std::vector<mk::Color> colors;
    colors.reserve(DrawView::kPaletteSize);
    for (int g = 20; g <= 240; g += 20) colors.push_back(Rgb(240, g, 0));
    for (int r = 220; r >= 60; r -= 20) colors.push_back(Rgb(r, 240, 0));
    for (int b = 20; b <= 240; b += 20) colors.push_back(Rgb(60, 240, b));
    for (int g = 220; g >= 20; g -= 20) colors.push_back(Rgb(60, g, 240));
    for (int r = 80; r <= 240; r += 20) colors.push_back(Rgb(r, 20, 240));
    for (int b = 220; b >= 20; b -= 20) colors.push_back(Rgb(240, 20, b));
    return colors;
}

// What a stroke of the width covers around its path: round ends reach half the width out.
mk::Rect StrokeBounds(mk::Rect pathBounds, double width)
{
    // A width of 4 gives 4 points on each side: 2 for half the stroke and 2 to spare. The negative
    // inset grows the rectangle, so even a level line, whose bounds have no height, gets an area.
    const double out = width / 2 + 2;
    return pathBounds.insetBy(-out, -out);
}

mk::Rect LineBounds(mk::Point a, mk::Point b)
{
    return mk::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

}  // namespace

void DrawShapeLayer::drawBackground(mk::GraphicsContext& context) const
{
    // The round caps and joins are set on the shared context, so they are undone afterwards and do
    // not reach what is drawn next.
    context.saveGState();
    cairo_set_line_cap(context.cairo(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(context.cairo(), CAIRO_LINE_JOIN_ROUND);
    mk::ShapeLayer::drawBackground(context);
    context.restoreGState();
}

DrawView::DrawView(mk::Rect frame) : mk::ImageView(frame) { setUp(); }

// The window number and rectangle start at zero. They have to be set before drawing in pieces is
// turned off, because the capture is taken by them.
void DrawView::setUp()
{
    isDrawing_ = false;
    lineWidth_ = 4.0f;
    lineColor_ = mk::Color::black();
    colorType_ = kColorTypeSingle;
    lines_.clear();
    shapeLayer_.reset();
    tempPath_.reset();
    count_ = 0;
    groupNum_ = 5;
    lastLinePointCount_ = 0;
    lastPoint_ = mk::Point{};
    windowNum_ = 0;
    windowRect_ = mk::Rect();
    pieceColors_ = Palette();
    setWantsLayer(true);
    // The flattened picture is the window's own capture: same size, never letterboxed.
    setImageScaling(kScaleAxesIndependently);
}

void DrawView::viewWillMoveToWindow(mk::Window* newWindow)
{
    mk::ImageView::viewWillMoveToWindow(newWindow);
    addTrackingArea(mk::TrackingArea{mk::Rect(), kTrackingOptions});
    becomeFirstResponder();
    if (mk::Window* current = window()) current->invalidateCursorRectsForView(this);
}

void DrawView::setFrame(const mk::Rect& frame)
{
    // The cache holds pixels for the view's bounds, so a mere move keeps it valid.
    if (!(frame.size == this->frame().size)) dropCache();
    mk::ImageView::setFrame(frame);
}

void DrawView::setIsDrawing(bool drawing)
{
    const bool wasDrawing = isDrawing_;
    // The points after the last cut would be lost with the path: they become pieces first.
    if (!drawing && wasDrawing && colorType_ == kColorTypePieces && tempPath_) {
        // The base colour moves on one group, as it does at a regular cut, so the tail continues
        // the run of colours.
        lastLinePointCount_ += groupNum_;
        cutPieces();
    }
    isDrawing_ = drawing;
    if (!drawing) {
        tempPath_.reset();
        // The stroke is over: a later width change must not reach it.
        shapeLayer_.reset();
    }
    if (colorType_ == kColorTypePieces) {
        count_ = 0;
        lastLinePointCount_ = 0;
    }
    // Runs on the change from on to off alone; a repeated call with false takes no second capture.
    if (wasDrawing && !drawing && colorType_ == kColorTypePieces) optimizeForColorsLayer();
}

mk::Color DrawView::colorWithIndex(int64_t index) const
{
    if (pieceColors_.empty()) return mk::Color::white();
    const int64_t n = static_cast<int64_t>(pieceColors_.size());
    // The double remainder also brings negative indexes into range: with 64 colours, 64 gives 0
    // and -1 gives 63.
    return pieceColors_[static_cast<size_t>(((index % n) + n) % n)];
}

DrawBezierPath DrawView::bezierPathWithStartPoint(mk::Point point) const
{
    DrawBezierPath path;
    path.setLineWidth(lineWidth_);
    path.setPathColor(lineColor_);
    path.moveTo(point);
    return path;
}

std::shared_ptr<DrawShapeLayer> DrawView::shapeLayerWithBezierPath(const DrawBezierPath& path,
                                                                   double lineWidth) const
{
    auto layer = std::make_shared<DrawShapeLayer>();
    // The layer spans the whole view, so the points of the path need no shifting.
    layer->setFrame(bounds());
    // Converted without closing, or an open stroke would get a line from its end back to its
    // start.
    if (auto converted = BezierPathSmoothing::quartzPathIsClosePath(path, false)) layer->setPath(*converted);
    layer->setBackgroundColor(mk::Color::clear());
    layer->setFillColor(mk::Color::clear());
    layer->setStrokeColor(path.pathColor());
    layer->setLineWidth(lineWidth);
    return layer;
}

void DrawView::addLayer(const std::shared_ptr<DrawShapeLayer>& layer)
{
    lines_.push_back(layer);
    setNeedsDisplayInRect(StrokeBounds(layer->path().controlPointBounds(), layer->lineWidth()));
}

void DrawView::markLine(mk::Point from, mk::Point to, double width)
{
    setNeedsDisplayInRect(StrokeBounds(LineBounds(from, to), width));
}

void DrawView::startStroke(mk::Point point)
{
    tempPath_ = bezierPathWithStartPoint(point);
    // In pieces mode nothing is shown yet; layers appear at the first cut.
    if (colorType_ == kColorTypePieces) return;
    // shapeLayer_ and the entry in lines_ are the same object, so extending one changes what is
    // drawn.
    shapeLayer_ = shapeLayerWithBezierPath(*tempPath_, lineWidth_);
    addLayer(shapeLayer_);
}

void DrawView::extendStroke(mk::Point point)
{
    const auto& elements = tempPath_->elements();
    // Taken before the new point is added, so that just the newest segment is marked for redraw.
    // Callers make sure that tempPath_ exists.
    const mk::Point from = elements.empty() ? point : elements.back().points[0];
    tempPath_->lineTo(point);
    if (colorType_ == kColorTypePieces || !shapeLayer_) return;
    // Only moves and lines: the layer takes the stroke as it is, without a converted copy per point.
    shapeLayer_->setPath(*tempPath_);
    markLine(from, point, shapeLayer_->lineWidth());
}

void DrawView::cutPieces()
{
    // Callers raise lastLinePointCount_ first and afterwards replace or drop tempPath_; left in
    // place, the same pieces would be added again at the next cut. A path of one point yields no
    // pieces.
    const int64_t base = lastLinePointCount_;
    const auto pieces = BezierPathSmoothing::bezierPathPiecesWithColor(
        *tempPath_, [this, base](int64_t i) { return colorWithIndex(base + i); });
    // The layer takes the view's line width, which overrides the 2 points set on each piece.
    for (const DrawBezierPath& piece : pieces) addLayer(shapeLayerWithBezierPath(piece, lineWidth_));
}

void DrawView::postilStartAtPoint(mk::Point point)
{
    if (!isDrawing_ || point == lastPoint_) return;
    // Replaces any path under way, so the new stroke is not joined to the previous one.
    startStroke(point);
}

void DrawView::postilWithPoint(mk::Point point)
{
    if (!isDrawing_ || point == lastPoint_) return;
    if (colorType_ == kColorTypePieces) {
        if (!tempPath_) {
            startStroke(point);
        } else {
            tempPath_->lineTo(point);
            // For a stroke begun here, points 1 to 5 bring count_ to 5 and the sixth cuts: five
            // pieces in colours 5 to 9. count_ then passes 5 and returns to 0, so the next cut
            // falls on point 12, with base 10.
            if (count_ == groupNum_) {
                lastLinePointCount_ += groupNum_;
                cutPieces();
                // The new path starts at the point just cut, so the next piece joins the last
                // without a gap.
                tempPath_ = bezierPathWithStartPoint(point);
            }
        }
        ++count_;
        if (count_ > groupNum_) count_ = 0;
        lastPoint_ = point;
        return;
    }
    if (!tempPath_) {
        startStroke(point);
    } else {
        extendStroke(point);
    }
    lastPoint_ = point;
}

void DrawView::postilEndAtPoint(mk::Point point)
{
    // With no stroke begun since drawing was turned on there is nothing to extend.
    if (!isDrawing_ || point == lastPoint_ || !tempPath_) return;
    if (colorType_ == kColorTypePieces) {
        tempPath_->lineTo(point);
        // The remaining points are cut here even when the group is not full.
        lastLinePointCount_ += groupNum_;
        cutPieces();
        // The path goes on from the end point: without postilStartAtPoint(), the next point would
        // be joined to this stroke. Holding one point, it adds nothing if drawing is turned off
        // now.
        tempPath_ = bezierPathWithStartPoint(point);
        count_ = 0;
        lastLinePointCount_ = 0;
        return;
    }
    extendStroke(point);
}

void DrawView::postilLineWidth(float width, bool isRealTime)
{
    lineWidth_ = width;
    if (!isRealTime || !shapeLayer_) return;
    // The wider of the two widths is repainted: going from 10 to 4 must also erase the old edges.
    // In pieces mode there is no growing layer, so a new width applies from the next cut.
    const double widest = std::max<double>(width, shapeLayer_->lineWidth());
    shapeLayer_->setLineWidth(width);
    setNeedsDisplayInRect(StrokeBounds(shapeLayer_->path().controlPointBounds(), widest));
}

void DrawView::clear()
{
    // Raised before the early return, so a capture still on its way is dropped even when there are
    // no layers. A picture already set stays until removeFlattenedPicture().
    ++flattenGeneration_;
    if (lines_.empty()) return;
    lines_.clear();
    shapeLayer_.reset();
    dropCache();
    setNeedsDisplay(true);
}

void DrawView::removeFlattenedPicture()
{
    ++flattenGeneration_;
    if (!image().isEmpty()) setImage(mk::Image());
}

void DrawView::removeLayers(const std::vector<std::shared_ptr<DrawShapeLayer>>& gone)
{
    // Layers are matched by identity, so strokes added after the list was taken are kept.
    auto isGone = [&gone](const std::shared_ptr<DrawShapeLayer>& layer) {
        return std::find(gone.begin(), gone.end(), layer) != gone.end();
    };
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(), isGone), lines_.end());
    if (shapeLayer_ && isGone(shapeLayer_)) shapeLayer_.reset();
    // cachedCount_ counts layers from the front of lines_, which no longer holds once some are
    // erased.
    dropCache();
    setNeedsDisplay(true);
}

mk::DispatchQueue DrawView::captureQueue()
{
    if (!captureQueue_) captureQueue_ = mk::DispatchQueue::serial("capture_screen");
    return *captureQueue_;
}

void DrawView::optimizeForColorsLayer()
{
    // Each flattening outdates the ones before it, so a late result cannot replace a newer one.
    const uint64_t generation = ++flattenGeneration_;
    const mk::Rect s0 = mk::Screen::frameOf(0);
    // Turns a rectangle measured from the bottom into one measured from the top of the first
    // screen. On a screen 1080 high, a window from y 100 to 300 starts at 1080 - 300 = 780.
    const mk::Rect rect(windowRect_.minX(), s0.maxY() - windowRect_.maxY(), windowRect_.width(),
                        windowRect_.height());
    // This kit's window pictures are read on the main thread, so the capture is taken here, with
    // exactly the layers it will replace.
    std::optional<mk::Image> captured = CaptureManager::captureScreenWithScreenRect(rect, windowNum_);
    const std::vector<std::shared_ptr<DrawShapeLayer>> held = lines_;
    const mk::Size size = windowRect_.size;
    // The view may be gone by the time the queue is done; a weak reference does not keep it alive
    // for that.
    std::weak_ptr<mk::View> weak = weak_from_this();
    captureQueue().async([weak, captured, held, size, generation]() mutable {
        std::optional<mk::Image> picture;
        if (captured && !captured->isEmpty()) {
            // A picture of the screen's size in points, with pixels of its own.
            mk::Image own = captured->copy();
            // A capture of another size is given up, which leaves the strokes as layers.
            if (own.size() == size) picture = std::move(own);
        }
        captured.reset();
        mk::DispatchQueue::main().async([weak, picture, held, generation] {
            auto self = std::static_pointer_cast<DrawView>(weak.lock());
            // No picture: the layers stay rather than the strokes vanish.
            if (!self || !picture || generation != self->flattenGeneration_) return;
            self->setImage(*picture);
            self->removeLayers(held);
        });
    });
}

void DrawView::dropCache()
{
    cache_ = mk::Image();
    // No real scale is zero, so the next updateCache() takes the new scale and builds afresh.
    cacheScale_ = 0.0;
    cachedCount_ = 0;
}

void DrawView::updateCache(double scale)
{
    const mk::Size size = bounds().size;
    if (cacheScale_ != scale) {
        dropCache();
        cacheScale_ = scale;
    }
    // The cache stops short of the stroke still growing, since its pixels would go stale with the
    // next point. With five layers and the last one growing, four are cached.
    size_t end = cachedCount_;
    while (end < lines_.size() && lines_[end] != shapeLayer_) ++end;
    if (end == cachedCount_) return;
    if (cache_.isEmpty()) {
        // The small subtraction absorbs rounding: 100 points at scale 1.1 come to slightly over
        // 110 and would otherwise round up to 111 pixels.
        cache_ = mk::Image(static_cast<int>(std::ceil(size.width * scale - 1e-9)),
                           static_cast<int>(std::ceil(size.height * scale - 1e-9)), scale);
        // cachedCount_ is still 0 here, so drawRect() paints each layer directly instead.
        if (cache_.isEmpty()) return;
    }
    mk::GraphicsContext context(cache_);
    // New layers are painted over what the cache already holds; earlier ones are not drawn again.
    for (size_t i = cachedCount_; i < end; ++i) {
        const auto& layer = lines_[i];
        context.saveGState();
        context.translate(layer->frame().minX(), layer->frame().minY());
        layer->drawBackground(context);
        context.restoreGState();
    }
    cachedCount_ = end;
}

void DrawView::drawRect(mk::GraphicsContext& context, mk::Rect dirtyRect)
{
    // The base class goes first, so the flattened picture lies beneath the strokes.
    mk::ImageView::drawRect(context, dirtyRect);
    double sx = 1.0;
    double sy = 0.0;
    cairo_user_to_device_distance(context.cairo(), &sx, &sy);
    // The length of a one-point step in device pixels, such as 2 on a double-density screen.
    // Taking the length keeps it right under flipping or rotation.
    const double scale = std::hypot(sx, sy);
    updateCache(scale);
    if (cachedCount_ > 0 && !cache_.isEmpty()) context.drawImage(cache_, bounds());
    for (size_t i = cachedCount_; i < lines_.size(); ++i) {
        const auto& layer = lines_[i];
        const mk::Rect reach = StrokeBounds(layer->path().controlPointBounds(), layer->lineWidth())
                                   .offsetBy(layer->frame().minX(), layer->frame().minY());
        // While a stroke grows, just its newest segment is marked, so layers away from it are
        // skipped.
        if (reach.intersection(dirtyRect).isEmpty()) continue;
        context.saveGState();
        context.translate(layer->frame().minX(), layer->frame().minY());
        layer->drawBackground(context);
        context.restoreGState();
    }
}
