#include "macos/platform/Window.h"

#include <atomic>

#include "macos/platform/Application.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Screen.h"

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
}

Window::~Window()
{
    if (contentView_) contentView_->window_ = nullptr;
}

void Window::setFrame(const Rect& frame)
{
    MainThreadChecker::check("Window::setFrame");
    frame_ = frame;
    if (contentView_) contentView_->setFrame(Rect(Point{}, frame.size));
}

void Window::center()
{
    MainThreadChecker::check("Window::center");
    const auto screens = Screen::screens();
    if (screens.empty()) return;
    const Rect area = screens.front().visibleFrame();
    setFrameOrigin(Point{area.midX() - frame_.width() * 0.5, area.midY() - frame_.height() * 0.5});
}

void Window::setLevel(int64_t level)
{
    MainThreadChecker::check("Window::setLevel");
    level_ = level;
}

void Window::setAlphaValue(double alpha)
{
    MainThreadChecker::check("Window::setAlphaValue");
    alpha_ = alpha;
}

void Window::setBackgroundColor(const Color& color)
{
    MainThreadChecker::check("Window::setBackgroundColor");
    backgroundColor_ = color;
}

void Window::setOpaque(bool opaque)
{
    MainThreadChecker::check("Window::setOpaque");
    opaque_ = opaque;
}

void Window::setHasShadow(bool shadow)
{
    MainThreadChecker::check("Window::setHasShadow");
    hasShadow_ = shadow;
}

void Window::setIgnoresMouseEvents(bool ignores)
{
    MainThreadChecker::check("Window::setIgnoresMouseEvents");
    ignoresMouseEvents_ = ignores;
}

void Window::setAcceptsMouseMovedEvents(bool accepts)
{
    MainThreadChecker::check("Window::setAcceptsMouseMovedEvents");
    acceptsMouseMoved_ = accepts;
}

void Window::setStyleMask(uint64_t mask)
{
    MainThreadChecker::check("Window::setStyleMask");
    styleMask_ = mask;
}

void Window::setCollectionBehavior(uint64_t behavior)
{
    MainThreadChecker::check("Window::setCollectionBehavior");
    collectionBehavior_ = behavior;
}

void Window::setTitle(const std::string& title)
{
    MainThreadChecker::check("Window::setTitle");
    title_ = title;
}

bool Window::canBecomeKeyWindow() const { return (styleMask_ & kStyleTitled) != 0; }

bool Window::canBecomeMainWindow() const { return (styleMask_ & kStyleTitled) != 0; }

void Window::setIsVisible(bool visible)
{
    MainThreadChecker::check("Window::setIsVisible");
    visible_ = visible;
    if (!visible) key_ = false;
}

void Window::orderFront()
{
    MainThreadChecker::check("Window::orderFront");
    // Bringing a window forward shows a hidden application again.
    Application::shared().unhide();
    visible_ = true;
    frontOrder_ = ++g_frontCounter;
}

void Window::makeKeyAndOrderFront()
{
    MainThreadChecker::check("Window::makeKeyAndOrderFront");
    orderFront();
    miniaturized_ = false;
    if (canBecomeKeyWindow()) key_ = true;
}

void Window::miniaturize()
{
    MainThreadChecker::check("Window::miniaturize");
    if (willMiniaturize_) willMiniaturize_(*this);
    miniaturized_ = true;
    visible_ = false;
    key_ = false;
}

void Window::deminiaturize()
{
    MainThreadChecker::check("Window::deminiaturize");
    miniaturized_ = false;
    orderFront();
}

void Window::performClose()
{
    MainThreadChecker::check("Window::performClose");
    if (shouldClose_ && !shouldClose_(*this)) return;
    close();
}

void Window::close()
{
    MainThreadChecker::check("Window::close");
    setIsVisible(false);
}

void Window::orderFrontRegardless() { orderFront(); }

void Window::setContentView(std::shared_ptr<View> view)
{
    MainThreadChecker::check("Window::setContentView");
    if (contentView_) contentView_->window_ = nullptr;
    contentView_ = std::move(view);
    if (contentView_) {
        contentView_->removeFromSuperview();
        contentView_->window_ = this;
    }
}

}  // namespace mk
