#include "macos/platform/View.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Window.h"

namespace mk {

View::View(Rect frame) : frame_(frame) {}

View::~View()
{
    for (auto& child : subviews_) child->superview_.reset();
    if (layer_) layer_->owner_ = nullptr;
}

void View::setFrame(const Rect& frame)
{
    MainThreadChecker::check("View::setFrame");
    if (frame == frame_) {
        needsDisplay_ = true;
        return;
    }
    // The old and the new place both change on screen.
    auto parent = superview_.lock();
    if (parent && !hidden_) parent->markNeedsDisplay(frame_);
    frame_ = frame;
    if (layer_) layer_->frame_ = frame;
    if (parent && !hidden_) parent->markNeedsDisplay(frame_);
    if (!parent && window_) window_->setViewsNeedDisplay();
    needsDisplay_ = true;
    for (const auto& sub : subviews_) sub->followSuperview();
}

void View::followSuperview()
{
    auto parent = superview_.lock();
    if (!parent) return;
    if (pinnedToEdges_) setFrame(parent->bounds());
    if (pinnedToCenter_) {
        const Rect b = parent->bounds();
        setFrameOrigin(Point{b.midX() - frame_.width() / 2, b.midY() - frame_.height() / 2});
    }
}

void View::setPinnedToSuperviewEdges(bool pinned)
{
    pinnedToEdges_ = pinned;
    if (pinned) followSuperview();
}

void View::setPinnedToSuperviewCenter(bool pinned)
{
    pinnedToCenter_ = pinned;
    if (pinned) followSuperview();
}

void View::setHidden(bool hidden)
{
    MainThreadChecker::check("View::setHidden");
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    if (auto parent = superview_.lock()) parent->markNeedsDisplay(frame_);
}

void View::setAlphaValue(double alpha)
{
    MainThreadChecker::check("View::setAlphaValue");
    alpha_ = alpha;
    markNeedsDisplay(bounds());
}

void View::setNeedsDisplay(bool needs)
{
    MainThreadChecker::check("View::setNeedsDisplay");
    if (needs) {
        markNeedsDisplay(bounds());
    } else {
        needsDisplay_ = false;
    }
}

void View::setNeedsDisplayInRect(Rect rect)
{
    MainThreadChecker::check("View::setNeedsDisplayInRect");
    markNeedsDisplay(rect);
}

void View::markNeedsDisplay(Rect rect)
{
    needsDisplay_ = true;
    if (Window* w = window()) w->markDirty(convertRectToWindow(rect));
}

void View::setWantsLayer(bool wants)
{
    MainThreadChecker::check("View::setWantsLayer");
    if (!wants || layer_) return;
    layer_ = std::make_shared<Layer>();
    layer_->frame_ = frame_;
    layer_->owner_ = this;
}

bool View::isHiddenOrHasHiddenAncestor() const
{
    if (hidden_) return true;
    auto parent = superview_.lock();
    return parent && parent->isHiddenOrHasHiddenAncestor();
}

void View::addSubview(const std::shared_ptr<View>& view) { addSubviewPositioned(view, true, nullptr); }

void View::addSubviewPositioned(const std::shared_ptr<View>& view, bool above, const View* relativeTo)
{
    MainThreadChecker::check("View::addSubview");
    if (!view || view.get() == this) return;
    Window* target = window();
    if (Window* from = view->window(); from && from != target) from->resignFirstResponderInside(*view);
    if (view->window() != target) view->propagateWillMoveToWindow(target);
    if (auto old = view->superview_.lock()) {
        auto& list = old->subviews_;
        list.erase(std::remove(list.begin(), list.end(), view), list.end());
        old->markNeedsDisplay(view->frame_);
    }
    view->superview_ = weak_from_this();
    auto at = subviews_.end();
    if (relativeTo) {
        auto it = std::find_if(subviews_.begin(), subviews_.end(),
                               [relativeTo](const auto& v) { return v.get() == relativeTo; });
        if (it != subviews_.end()) at = above ? it + 1 : it;
    } else if (!above) {
        at = subviews_.begin();
    }
    subviews_.insert(at, view);
    view->followSuperview();
    markNeedsDisplay(view->frame_);
}

void View::removeFromSuperview()
{
    MainThreadChecker::check("View::removeFromSuperview");
    if (Window* from = window()) from->resignFirstResponderInside(*this);
    auto parent = superview_.lock();
    if (!parent) {
        superview_.reset();
        return;
    }
    if (window()) propagateWillMoveToWindow(nullptr);
    superview_.reset();
    auto& list = parent->subviews_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; }),
               list.end());
    parent->markNeedsDisplay(frame_);
}

Window* View::window() const
{
    const View* root = this;
    while (auto parent = root->superview_.lock()) root = parent.get();
    return root->window_;
}

std::shared_ptr<View> View::viewWithTag(int64_t tag)
{
    std::deque<std::shared_ptr<View>> level{shared_from_this()};
    while (!level.empty()) {
        std::shared_ptr<View> view = std::move(level.front());
        level.pop_front();
        if (view->tag_ == tag) return view;
        level.insert(level.end(), view->subviews_.begin(), view->subviews_.end());
    }
    return nullptr;
}

void View::viewWillMoveToWindow(Window*) {}

void View::propagateWillMoveToWindow(Window* newWindow)
{
    viewWillMoveToWindow(newWindow);
    for (auto& child : subviews_) child->propagateWillMoveToWindow(newWindow);
}

Rect View::convertRectToWindow(Rect rect) const
{
    Rect r = rect.offsetBy(frame_.minX(), frame_.minY());
    auto parent = superview_.lock();
    if (!parent) return r;
    const Point shift = parent->subviewOrigin();
    return parent->convertRectToWindow(r.offsetBy(shift.x, shift.y));
}

Point View::convertPointFromWindow(Point point) const
{
    const Rect r = convertRectToWindow(Rect(0, 0, 0, 0));
    return Point{point.x - r.minX(), point.y - r.minY()};
}

std::shared_ptr<View> View::hitTest(Point p)
{
    if (hidden_ || !frame_.contains(p)) return nullptr;
    const Point shift = subviewOrigin();
    const Point local{p.x - frame_.minX() - shift.x, p.y - frame_.minY() - shift.y};
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    return shared_from_this();
}

void View::drawRect(GraphicsContext&, Rect) {}

void View::renderTree(GraphicsContext& context, Rect dirtyInSuperview)
{
    // A frame or alpha that is no number has no place on the screen.
    if (hidden_ || !(alpha_ > 0) || !std::isfinite(frame_.minX()) || !std::isfinite(frame_.minY()) ||
        !std::isfinite(frame_.width()) || !std::isfinite(frame_.height()))
        return;
    const bool clips = clipsToBounds_ || (layer_ && (layer_->masksToBounds() || layer_->mask()));
    if (clips && !frame_.intersects(dirtyInSuperview)) return;
    cairo_t* cr = context.cairo();
    context.saveGState();
    context.translate(frame_.minX(), frame_.minY());
    const Rect dirty = dirtyInSuperview.offsetBy(-frame_.minX(), -frame_.minY());
    double opacity = alpha_ * (layer_ ? layer_->opacity() : 1.0);
    if (!(opacity >= 0)) opacity = 1.0;
    const bool masked = layer_ && layer_->mask();
    const bool group = opacity < 1.0 || masked;
    if (group) cairo_push_group(cr);
    // A layer with rounded corners clips along them, as its background is drawn.
    if ((layer_ && layer_->masksToBounds()) || (clipsToBounds_ && layer_ && layer_->cornerRadius() > 0)) {
        context.addPath(layer_->boundsPath());
        context.clip(WindingRule::NonZero);
    } else if (clipsToBounds_) {
        context.clipToRect(bounds());
    }
    {
        // The view's own drawing on a context of its own: a failure there blanks this view alone.
        GraphicsContext own(context, GraphicsContext::Isolated{});
        if (layer_) layer_->drawBackground(own);
        ContextScope scope(own);
        drawRect(own, dirty.intersection(bounds()));
    }
    if (!subviews_.empty()) {
        const Point shift = subviewOrigin();
        context.saveGState();
        context.translate(shift.x, shift.y);
        const Rect childDirty = dirty.offsetBy(-shift.x, -shift.y);
        // A copy: drawing must not be upset by a view that changes the tree.
        const auto children = subviews_;
        for (const auto& child : children) child->renderTree(context, childDirty);
        context.restoreGState();
    }
    if (group) {
        cairo_pattern_t* content = cairo_pop_group(cr);
        if (masked) {
            const auto& mask = layer_->mask();
            cairo_push_group(cr);
            context.saveGState();
            context.translate(mask->frame().minX(), mask->frame().minY());
            mask->drawBackground(context);
            context.restoreGState();
            cairo_pattern_t* maskPattern = cairo_pop_group(cr);
            cairo_push_group(cr);
            cairo_set_source(cr, content);
            cairo_mask(cr, maskPattern);
            cairo_pattern_destroy(maskPattern);
            cairo_pattern_destroy(content);
            content = cairo_pop_group(cr);
        }
        cairo_set_source(cr, content);
        cairo_paint_with_alpha(cr, opacity);
        cairo_pattern_destroy(content);
    }
    context.restoreGState();
    needsDisplay_ = false;
}

void View::mouseDown(const Event& e)
{
    if (auto p = superview()) p->mouseDown(e);
}
void View::mouseUp(const Event& e)
{
    if (auto p = superview()) p->mouseUp(e);
}
void View::mouseDragged(const Event& e)
{
    if (auto p = superview()) p->mouseDragged(e);
}
void View::mouseMoved(const Event& e)
{
    if (auto p = superview()) p->mouseMoved(e);
}
void View::mouseEntered(const Event&) {}
void View::mouseExited(const Event&) {}
void View::rightMouseDown(const Event& e)
{
    if (auto p = superview()) p->rightMouseDown(e);
}
void View::rightMouseUp(const Event& e)
{
    if (auto p = superview()) p->rightMouseUp(e);
}
void View::scrollWheel(const Event& e)
{
    if (auto p = superview()) p->scrollWheel(e);
}
void View::keyDown(const Event& e)
{
    if (auto p = superview()) p->keyDown(e);
}
void View::keyUp(const Event& e)
{
    if (auto p = superview()) p->keyUp(e);
}
void View::flagsChanged(const Event& e)
{
    if (auto p = superview()) p->flagsChanged(e);
}

void View::dispatchEvent(const Event& e)
{
    switch (e.type) {
        case Event::LeftMouseDown:
            mouseDown(e);
            break;
        case Event::LeftMouseUp:
            mouseUp(e);
            break;
        case Event::RightMouseDown:
            rightMouseDown(e);
            break;
        case Event::RightMouseUp:
            rightMouseUp(e);
            break;
        case Event::MouseMoved:
            mouseMoved(e);
            break;
        case Event::LeftMouseDragged:
            mouseDragged(e);
            break;
        case Event::MouseEntered:
            mouseEntered(e);
            break;
        case Event::MouseExited:
            mouseExited(e);
            break;
        case Event::KeyDown:
            keyDown(e);
            break;
        case Event::KeyUp:
            keyUp(e);
            break;
        case Event::FlagsChanged:
            flagsChanged(e);
            break;
        case Event::ScrollWheel:
            scrollWheel(e);
            break;
    }
}

}  // namespace mk
