/*
 * Builds the overlay window of one screen and decides what it shows. A show first goes through
 * initSearchlightViewWithActionType, which checks the window's size and loads the hole view with
 * the settings of the spotlight or the magnifier; functionActive then puts either that view or a
 * plain dimmed one into the window. Both views are kept when the window is replaced. The mutex
 * covers the window pointer alone; the views are made on first use without a lock, so they belong
 * to the main thread.
 */
#include "macos/app/windows/SearchlightWindowController.h"

#include "macos/app/services/CaptureManager.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Screen.h"

std::shared_ptr<SearchlightWindowController> SearchlightWindowController::initWithFunctionSetService(
    std::shared_ptr<FunctionSetService> service)
{
    // The object must be owned by a shared_ptr: without one weak_from_this is empty, and
    // initSubViews would leave the window without its content view.
    return std::make_shared<SearchlightWindowController>(std::move(service));
}

SearchlightWindowController::SearchlightWindowController(std::shared_ptr<FunctionSetService> service)
    : functionSetService_(std::move(service))
{
}

std::shared_ptr<BaseWindow> SearchlightWindowController::window()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (window_) return window_;
    }
    // Called with the lock released, because initSubViews takes the same mutex, which is not
    // recursive.
    initSubViews();
    std::lock_guard<std::mutex> lock(mutex_);
    return window_;
}

bool SearchlightWindowController::isWindowLoaded() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return window_ != nullptr;
}

void SearchlightWindowController::initSubViews()
{
    const mk::Size size = FrameOfScreen(currentScreenIndex()).size;
    auto fresh = std::make_shared<BaseWindow>(mk::Rect(mk::Point{}, size),
                                              BaseWindow::kStyleNonactivatingPanel, 0, false);
    std::shared_ptr<BaseWindow> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = window_;
        window_ = fresh;
    }
    const bool onMain = mk::DispatchQueue::isMainThread();
    std::weak_ptr<SearchlightWindowController> weakSelf = weak_from_this();
    std::weak_ptr<BaseWindow> weakWindow = fresh;
    // The old window is held strongly so that it lives until the main thread has taken it off the
    // screen. The fresh one is held weakly: if it is itself replaced before a posted step runs,
    // there is nothing left to set up.
    auto finish = [weakSelf, weakWindow, old] {
        auto self = weakSelf.lock();
        auto window = weakWindow.lock();
        // A replaced overlay that stayed on screen would dim it for good.
        if (old && old->isVisible()) old->orderOut();
        if (!window) return;
        window->setIgnoresMouseEvents(true);
        if (self) window->setContentView(self->searchlightView());
    };
    if (onMain) {
        finish();
    } else {
        mk::DispatchQueue::main().async(finish);
    }
}

std::shared_ptr<HSearchlightView> SearchlightWindowController::searchlightView()
{
    if (!searchlightView_) searchlightView_ = std::make_shared<HSearchlightView>(mk::Rect());
    return searchlightView_;
}

std::shared_ptr<mk::View> SearchlightWindowController::backGroundView()
{
    if (!backGroundView_) {
        backGroundView_ = std::make_shared<mk::View>();
        // functionActive paints the dimming through the layer, so the view needs one from the
        // start.
        backGroundView_->setWantsLayer(true);
    }
    return backGroundView_;
}

void SearchlightWindowController::initSearchlightViewWithActionType(uint64_t actionType, mk::Rect frame,
                                                                    mk::Point point,
                                                                    std::function<void()> completion)
{
    if (actionType != kActionSpotlight && actionType != kActionMagnifier) return;
    // A window of another size is replaced before anything is configured; on the main thread the
    // new one has its content view when initSubViews returns.
    if (!(window()->frame().size == frame.size)) initSubViews();
    setCurrentActionType(actionType);
    auto view = searchlightView();
    FunctionSetService& settings = *functionSetService_;
    const mk::Color clearGrey = mk::Color::rgba(0.82, 0.82, 0.82, 0.0);
    if (actionType == kActionSpotlight) {
        view->setMagnifyScale(1.0);
        view->setFrame(mk::Rect(0, 0, frame.width(), frame.height()));
        const double w = settings.searchlightWidth();
        const double h = settings.searchlightHeight();
        // With one screen of 1440 x 900 and a hole of 200 x 200 the origin is (1340, 800), so the
        // hole's centre is (1440, 900), the middle of a 2880 x 1800 window. With several, a screen
        // starting at x = 1440, y = 0 and a point (1540, 300) give the origin (0, 200).
        const mk::Rect s = FrameOfScreen(currentScreenIndex());
        // One screen: the window is twice the screen, centred on the function; several: the window
        // is the screen and the hole goes to the point.
        const mk::Point origin = mk::Screen::count() < 2
                                     ? mk::Point{s.width() - w / 2, s.height() - h / 2}
                                     : mk::Point{point.x - s.minX() - w / 2, point.y - s.minY() - h / 2};
        view->setSearchlightRect(mk::Rect(origin, mk::Size{w, h}));
        // The setting scales half the width: 1.0 at a width of 200 gives a radius of 100.
        view->setCornerRadio(settings.s_cornerRadioPercent() * settings.searchlightWidth() * 0.5);
        view->setFillColor(clearGrey);
        view->setMaskColor(mk::Color::black().withAlpha(settings.s_alpha()));
        view->setIsCircleCenterShow(settings.s_isCenterShow());
        view->setShouldCursorEnable(true);
        view->drawStart();
    } else {
        // The flag is raised before the capture and not lowered here, so a failed capture is not
        // repeated either. It must be cleared through setIsScreenShot before a show that needs a
        // new picture.
        if (!isScreenShot()) {
            setIsScreenShot(true);
            const mk::Rect s = FrameOfScreen(currentScreenIndex());
            // Screen 0 gives the height for the flip: if its top is at 900 and this screen's top
            // is at 800, the capture starts at y = 100.
            const mk::Rect s0 = FrameOfScreen(0);
            // The screen in top-left-origin display coordinates.
            auto picture = CaptureManager::captureScreenWithScreenRect(
                mk::Rect(s.minX(), s0.maxY() - s.maxY(), s.width(), s.height()));
            view->searchlightMagnifyWithImage(picture ? *picture : mk::Image());
        }
        view->setMagnifyScale(settings.m_scale());
        view->setFrame(mk::Rect(0, 0, frame.width(), frame.height()));
        view->setFillColor(clearGrey);
        view->setMaskColor(mk::Color::black().withAlpha(settings.m_alpha()));
        const double w = settings.magnifyWidth();
        const double h = settings.magnifyHeight();
        // The point is used as given, with no screen origin taken off: (500, 400) and a 200 x 200
        // hole give the origin (400, 300).
        view->setSearchlightRect(mk::Rect(point.x - w / 2, point.y - h / 2, w, h));
        view->setCornerRadio(settings.m_cornerRadioPercent() * settings.magnifyWidth() * 0.5);
        view->setIsCircleCenterShow(settings.m_isCenterShow());
        view->setShouldCursorEnable(true);
        view->drawStart();
        view->setIsFirstShow(true);
    }
    if (completion) completion();
}

void SearchlightWindowController::functionActive(bool active)
{
    auto w = window();
    const mk::Size size = w->frame().size;
    if (active) {
        auto view = searchlightView();
        view->setFrame(mk::Rect(mk::Point{}, size));
        if (w->contentView() != view) w->setContentView(view);
        return;
    }
    auto background = backGroundView();
    // Already dimmed: the colour and size from the moment of the switch stay.
    if (w->contentView() == background) return;
    // Any type but the spotlight, also the initial 0, takes the magnifier's alpha.
    const double alpha = currentActionType() == kActionSpotlight ? functionSetService_->s_alpha()
                                                                 : functionSetService_->m_alpha();
    background->layer()->setBackgroundColor(mk::Color::black().withAlpha(alpha));
    background->setFrame(mk::Rect(mk::Point{}, size));
    w->setContentView(background);
}

void SearchlightWindowController::circleCenterStatus(bool show)
{
    if (mk::DispatchQueue::isMainThread()) {
        searchlightView()->setIsCircleCenterShow(show);
        return;
    }
    std::weak_ptr<SearchlightWindowController> weak = weak_from_this();
    mk::DispatchQueue::main().async([weak, show] {
        if (auto self = weak.lock()) self->searchlightView()->setIsCircleCenterShow(show);
    });
}
