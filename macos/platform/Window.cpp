#include "macos/platform/Window.h"

#include <atomic>

#include "macos/platform/Screen.h"

namespace mk {

namespace {

std::atomic<int64_t> g_nextWindowNumber{1};
std::atomic<uint64_t> g_frontCounter{0};

}  // namespace

Window::Window(Rect contentRect, uint64_t styleMask)
    : frame_(contentRect), styleMask_(styleMask), windowNumber_(g_nextWindowNumber++)
{
    setContentView(std::make_shared<View>(Rect(Point{}, contentRect.size)));
}

Window::~Window()
{
    if (contentView_) contentView_->window_ = nullptr;
}

void Window::setFrame(const Rect& frame)
{
    frame_ = frame;
    if (contentView_) contentView_->setFrame(Rect(Point{}, frame.size));
}

void Window::center()
{
    const auto screens = Screen::screens();
    if (screens.empty()) return;
    const Rect area = screens.front().visibleFrame();
    setFrameOrigin(Point{area.midX() - frame_.width() * 0.5, area.midY() - frame_.height() * 0.5});
}

void Window::setIsVisible(bool visible)
{
    visible_ = visible;
    if (!visible) key_ = false;
}

void Window::orderFront()
{
    visible_ = true;
    frontOrder_ = ++g_frontCounter;
}

void Window::makeKeyAndOrderFront()
{
    orderFront();
    miniaturized_ = false;
    key_ = true;
}

void Window::miniaturize()
{
    miniaturized_ = true;
    visible_ = false;
    key_ = false;
}

void Window::deminiaturize()
{
    miniaturized_ = false;
    orderFront();
}

void Window::performClose()
{
    if (shouldClose_ && !shouldClose_(*this)) return;
    close();
}

void Window::close() { setIsVisible(false); }

void Window::setContentView(std::shared_ptr<View> view)
{
    if (contentView_) contentView_->window_ = nullptr;
    contentView_ = std::move(view);
    if (contentView_) {
        contentView_->removeFromSuperview();
        contentView_->window_ = this;
    }
}

}  // namespace mk
