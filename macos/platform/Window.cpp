#include "macos/platform/Window.h"

#include <atomic>
#include <cmath>

#include "macos/platform/Application.h"
#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Screen.h"
#include "macos/platform/WindowList.h"

namespace mk {

namespace {

std::atomic<int64_t> g_nextWindowNumber{1};
std::atomic<uint64_t> g_frontCounter{0};

}  // namespace

Window::Window(Rect contentRect, uint64_t styleMask)
    : frame_(contentRect), styleMask_(styleMask), windowNumber_(g_nextWindowNumber++)
{
    // Made here, not through setContentView: the Parts create some windows off the main thread.
    contentView_ = std::make_shared<View>(Rect(Point{}, contentRect.size));
    contentView_->window_ = this;
    WindowList::registerWindow(this);
}

Window::~Window()
{
    // The last reference to a window may only go on the main thread: the window server's side of a
    // window is torn down there.
    check("Window::dealloc");
    WindowList::unregisterWindow(this);
    // The view may have become another window's content since.
    if (contentView_ && contentView_->window_ == this) contentView_->window_ = nullptr;
}

void Window::check(const char* api) const
{
    if (!initializing_) MainThreadChecker::check(api);
}

void Window::setFrame(const Rect& frame)
{
    check("Window::setFrame");
    const bool resized = !(frame.size == frame_.size);
    frame_ = frame;
    if (contentView_ && resized) contentView_->setFrame(Rect(Point{}, frame.size));
    if (resized) setViewsNeedDisplay();
}

void Window::center()
{
    check("Window::center");
    const auto screens = Screen::screens();
    if (screens.empty()) return;
    const Rect area = screens.front().visibleFrame();
    setFrameOrigin(Point{area.midX() - frame_.width() * 0.5, area.midY() - frame_.height() * 0.5});
}

void Window::setLevel(int64_t level)
{
    check("Window::setLevel");
    level_ = level;
}

void Window::setAlphaValue(double alpha)
{
    check("Window::setAlphaValue");
    alpha_ = alpha;
}

void Window::setBackgroundColor(const Color& color)
{
    check("Window::setBackgroundColor");
    if (backgroundColor_ == color) return;
    backgroundColor_ = color;
    setViewsNeedDisplay();
}

void Window::setOpaque(bool opaque)
{
    check("Window::setOpaque");
    opaque_ = opaque;
}

void Window::setHasShadow(bool shadow)
{
    check("Window::setHasShadow");
    hasShadow_ = shadow;
}

void Window::setIgnoresMouseEvents(bool ignores)
{
    check("Window::setIgnoresMouseEvents");
    ignoresMouseEvents_ = ignores;
}

void Window::setAcceptsMouseMovedEvents(bool accepts)
{
    check("Window::setAcceptsMouseMovedEvents");
    acceptsMouseMoved_ = accepts;
}

void Window::setStyleMask(uint64_t mask)
{
    check("Window::setStyleMask");
    styleMask_ = mask;
}

void Window::setCollectionBehavior(uint64_t behavior)
{
    check("Window::setCollectionBehavior");
    collectionBehavior_ = behavior;
}

void Window::setTitle(const std::string& title)
{
    check("Window::setTitle");
    title_ = title;
}

bool Window::canBecomeKeyWindow() const { return (styleMask_ & kStyleTitled) != 0; }

bool Window::canBecomeMainWindow() const { return (styleMask_ & kStyleTitled) != 0; }

void Window::setIsVisible(bool visible)
{
    check("Window::setIsVisible");
    visible_ = visible;
    if (!visible) key_ = false;
}

void Window::orderFront()
{
    check("Window::orderFront");
    // Bringing a window forward shows a hidden application again.
    Application::shared().unhide();
    visible_ = true;
    frontOrder_ = ++g_frontCounter;
}

void Window::makeKeyAndOrderFront()
{
    check("Window::makeKeyAndOrderFront");
    orderFront();
    miniaturized_ = false;
    if (canBecomeKeyWindow()) key_ = true;
}

void Window::miniaturize()
{
    check("Window::miniaturize");
    if (willMiniaturize_) willMiniaturize_(*this);
    miniaturized_ = true;
    visible_ = false;
    key_ = false;
}

void Window::deminiaturize()
{
    check("Window::deminiaturize");
    miniaturized_ = false;
    orderFront();
}

void Window::performClose()
{
    check("Window::performClose");
    if (shouldClose_ && !shouldClose_(*this)) return;
    close();
}

void Window::close()
{
    check("Window::close");
    setIsVisible(false);
}

void Window::orderFrontRegardless() { orderFront(); }

void Window::setContentView(std::shared_ptr<View> view)
{
    check("Window::setContentView");
    if (view == contentView_) return;
    if (contentView_) {
        resignFirstResponderInside(*contentView_);
        if (contentView_->window_ == this) {
            contentView_->propagateWillMoveToWindow(nullptr);
            contentView_->window_ = nullptr;
        }
    }
    contentView_ = std::move(view);
    if (contentView_) {
        contentView_->removeFromSuperview();
        // As the system places a new content view: at the window's origin.
        if (!(contentView_->frame().origin == Point{})) contentView_->setFrameOrigin(Point{});
        contentView_->propagateWillMoveToWindow(this);
        contentView_->window_ = this;
    }
    setViewsNeedDisplay();
}

void Window::setMovableByWindowBackground(bool movable)
{
    check("Window::setMovableByWindowBackground");
    movableByBackground_ = movable;
}

void Window::setAnimationBehavior(int64_t behavior)
{
    check("Window::setAnimationBehavior");
    animationBehavior_ = behavior;
}

void Window::setAppearanceName(const std::string& name)
{
    check("Window::setAppearance");
    appearance_ = name;
}

void Window::invalidateShadow()
{
    check("Window::invalidateShadow");
    ++shadowInvalidations_;
}

void Window::toggleFullScreen()
{
    check("Window::toggleFullScreen");
    ++fullScreenToggles_;
}

void Window::setViewsNeedDisplay() { dirty_ = Rect(Point{}, frame_.size); }

void Window::markDirty(Rect rect)
{
    dirty_ = dirty_.unionWith(rect.intersection(Rect(Point{}, frame_.size)));
}

const Image& Window::display(double scale)
{
    check("Window::display");
    const int w = Image::pixelsFor(frame_.width(), scale);
    const int h = Image::pixelsFor(frame_.height(), scale);
    if (!everDisplayed_ || backing_.pixelWidth() != w || backing_.pixelHeight() != h ||
        backing_.scale() != scale) {
        backing_ = Image(w, h, scale);
        everDisplayed_ = true;
        setViewsNeedDisplay();
    }
    lastDisplayed_ = Rect();
    if (dirty_.isEmpty() || backing_.isEmpty()) {
        dirty_ = Rect();
        return backing_;
    }
    // Whole pixels, so that no edge of the redrawn area is blended twice.
    const double x0 = std::floor(dirty_.minX() * scale) / scale,
                 y0 = std::floor(dirty_.minY() * scale) / scale;
    const double x1 = std::ceil(dirty_.maxX() * scale) / scale, y1 = std::ceil(dirty_.maxY() * scale) / scale;
    const Rect area(x0, y0, x1 - x0, y1 - y0);
    dirty_ = Rect();
    GraphicsContext context(backing_);
    context.clipToRect(area);
    context.clearRect(area);
    context.setFillColor(backgroundColor_);
    context.fillRect(area);
    // The content view sits where its frame says: a moved one (a slide) uncovers the background.
    if (contentView_) contentView_->renderTree(context, area);
    lastDisplayed_ = area;
    return backing_;
}

bool Window::makeFirstResponder(View* view)
{
    check("Window::makeFirstResponder");
    std::shared_ptr<View> old = firstResponder_.lock();
    if (old.get() == view) return true;
    if (view && (!view->acceptsFirstResponder() || view->window() != this)) return false;
    if (old && !old->resignFirstResponder()) return false;
    firstResponder_.reset();
    if (!view) return true;
    if (!view->becomeFirstResponder()) return false;
    firstResponder_ = view->weak_from_this();
    return true;
}

void Window::resignFirstResponderInside(View& leaving)
{
    std::shared_ptr<View> responder = firstResponder_.lock();
    if (!responder) return;
    for (std::shared_ptr<View> v = responder; v; v = v->superview()) {
        if (v.get() != &leaving) continue;
        // Dropped before it is told: its end of editing may rebuild the views around it.
        firstResponder_.reset();
        responder->resignFirstResponder();
        return;
    }
}

void Window::invalidateCursorRectsForView(View*)
{
    check("Window::invalidateCursorRectsForView");
    ++cursorInvalidations_;
}

bool Window::sendEvent(const Event& incoming)
{
    check("Window::sendEvent");
    Event event = incoming;
    event.windowNumber = windowNumber_;
    auto passed = Event::runLocalMonitors(event);
    if (!passed) return false;
    event = *passed;
    if (event.type == Event::KeyDown || event.type == Event::KeyUp || event.type == Event::FlagsChanged) {
        std::shared_ptr<View> target = firstResponder_.lock();
        if (!target) target = contentView_;
        if (target) target->dispatchEvent(event);
        return true;
    }
    if (ignoresMouseEvents_ || !contentView_) return false;
    std::shared_ptr<View> hit = contentView_->hitTest(event.locationInWindow);
    if (event.type == Event::MouseMoved || event.type == Event::LeftMouseDragged) {
        // The nearest view with a tracking area under the pointer hears entered, exited and moves.
        std::shared_ptr<View> tracked = hit;
        while (tracked && tracked->trackingAreas().empty()) tracked = tracked->superview();
        auto old = hovered_.lock();
        if (old != tracked) {
            if (old) {
                Event exited = event;
                exited.type = Event::MouseExited;
                old->mouseExited(exited);
            }
            if (tracked) {
                Event entered = event;
                entered.type = Event::MouseEntered;
                tracked->mouseEntered(entered);
            }
            hovered_ = tracked;
        }
        if (event.type == Event::MouseMoved) {
            if (tracked) tracked->mouseMoved(event);
            return true;
        }
    }
    if (event.type == Event::LeftMouseDragged || event.type == Event::LeftMouseUp) {
        if (auto pressed = mouseDownView_.lock()) {
            if (event.type == Event::LeftMouseUp) mouseDownView_.reset();
            pressed->dispatchEvent(event);
            return true;
        }
    }
    if (!hit) return false;
    if (event.type == Event::LeftMouseDown) {
        mouseDownView_ = hit;
        if (hit->acceptsFirstResponder()) makeFirstResponder(hit.get());
    }
    hit->dispatchEvent(event);
    return true;
}

}  // namespace mk
