/*
 * Keeps one overlay window and one spot view, joined only while the laser is active. A show goes
 * through initLaserViewAtPoint, which may replace the window, and then functionActive(true), which
 * puts the spot into the current window; refreshLaserPoint moves it from there. The mutex guards
 * only the window pointer, the rest is left to the main thread.
 */
#include "macos/app/windows/LaserWindowController.h"

#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Screen.h"

std::shared_ptr<LaserWindowController> LaserWindowController::initWithFunctionSetService(
    std::shared_ptr<FunctionSetService> service)
{
    return std::make_shared<LaserWindowController>(std::move(service));
}

LaserWindowController::LaserWindowController(std::shared_ptr<FunctionSetService> service)
    : functionSetService_(std::move(service))
{
}

std::shared_ptr<BaseWindow> LaserWindowController::window()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (window_) return window_;
    }
    // The lock is released by now because initSubViews takes the same non-recursive mutex; holding
    // it here would deadlock.
    initSubViews();
    std::lock_guard<std::mutex> lock(mutex_);
    return window_;
}

void LaserWindowController::initSubViews()
{
    const mk::Size size = FrameOfScreen(currentScreenIndex()).size;
    auto fresh = std::make_shared<BaseWindow>(mk::Rect(mk::Point{}, size), BaseWindow::kStyleNonactivatingPanel,
                                              0, false);
    std::shared_ptr<BaseWindow> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = window_;
        window_ = fresh;
    }
    std::weak_ptr<BaseWindow> weakWindow = fresh;
    // The old window is held strongly so that it lives until the main thread has taken it off
    // screen; the new one is held weakly, so a queued step does not keep it alive.
    auto finish = [weakWindow, old] {
        // A replaced window must not stay on screen with a spot nobody moves.
        if (old && old->isVisible()) old->orderOut();
        if (auto window = weakWindow.lock()) window->setIgnoresMouseEvents(true);
    };
    if (mk::DispatchQueue::isMainThread()) {
        finish();
    } else {
        mk::DispatchQueue::main().async(finish);
    }
}

std::shared_ptr<LaserView> LaserWindowController::laserView()
{
    if (!laserView_) laserView_ = LaserView::make();
    return laserView_;
}

void LaserWindowController::initLaserViewAtPoint(mk::Point point)
{
    if (!(window()->frame().size == FrameOfScreen(currentScreenIndex()).size)) initSubViews();
    auto view = laserView();
    // The setting is a diameter: 30 gives radius 15. The radius call also lays the ring out again
    // by itself, since setCursorPoint moves nothing for an unchanged point.
    view->setLaserCornerRadio(functionSetService_->laserSize() * 0.5);
    view->setCursorPoint(point);
    refreshLaserColor();
}

void LaserWindowController::refreshLaserPoint(mk::Point point) { laserView()->setCursorPoint(point); }

mk::Color LaserWindowController::colorWithColorType(uint64_t colorType)
{
    if (colorType == 0) return mk::Color::redColor();
    if (colorType == 1) return mk::Color::greenColor();
    return mk::Color::blueColor();
}

void LaserWindowController::refreshLaserColor()
{
    ++laserColorRefreshes_;
    laserView()->setLaserColor(colorWithColorType(functionSetService_->l_colorType()));
}

void LaserWindowController::functionActive(bool active)
{
    auto w = window();
    auto view = laserView();
    if (active) {
        if (w->contentView() != view) w->setContentView(view);
        view->setFrame(mk::Rect(mk::Point{}, w->frame().size));
        return;
    }
    if (w->contentView() == view) w->setContentView(nullptr);
}

bool LaserWindowController::isActive()
{
    // Asking builds the window and the spot when they do not exist yet.
    return window()->contentView() == laserView();
}
