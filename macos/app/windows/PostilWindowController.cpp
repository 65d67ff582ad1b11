/*
 * Runs the annotation overlay as four windows of equal frame and level: the frozen screen picture
 * at the back, then the main window, the drawing, and the pen picture on top. initPostilCompletion
 * prepares a session by fitting the windows to the screen, capturing it and applying the settings;
 * the point methods then feed strokes to the DrawView, and postilHiden drops the picture. Settings
 * and drawing-state changes go through onMain, so another thread may ask for them. The mutex
 * covers just the record of requests that the getters return, not the windows or views.
 */
#include "macos/app/windows/PostilWindowController.h"

#include "macos/app/services/CaptureManager.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Image.h"
#include "macos/platform/Screen.h"

namespace {

std::shared_ptr<BaseWindow> OverlayOfSize(mk::Size size)
{
    return std::make_shared<BaseWindow>(mk::Rect(mk::Point{}, size), BaseWindow::kStyleNonactivatingPanel, 0,
                                        false);
}

// A window's content view, made plain when it has none.
std::shared_ptr<mk::View> ContentOf(mk::Window& window)
{
    if (!window.contentView())
        window.setContentView(std::make_shared<mk::View>(mk::Rect(mk::Point{}, window.frame().size)));
    return window.contentView();
}

}  // namespace

// The child takes over frame and level here but is not shown; that waits for orderFront. children_
// and order_ are parallel, so both must grow together. A null child is ignored.
void PostilWindow::addChildWindow(std::shared_ptr<BaseWindow> child, Ordered ordered)
{
    if (!child) return;
    child->setFrame(frame());
    child->setLevel(level());
    children_.push_back(std::move(child));
    order_.push_back(ordered);
}

// Equal frames make a point in one window's coordinates land on the same spot in the others; the
// pen and the strokes rely on this, as they take the same points unconverted.
void PostilWindow::setFrame(const mk::Rect& frame)
{
    BaseWindow::setFrame(frame);
    for (const auto& child : children_) child->setFrame(frame);
}

void PostilWindow::setLevel(int64_t level)
{
    BaseWindow::setLevel(level);
    for (const auto& child : children_) child->setLevel(level);
}

void PostilWindow::setIsVisible(bool visible)
{
    if (visible) {
        orderFront();
        return;
    }
    BaseWindow::setIsVisible(false);
    for (const auto& child : children_) child->setIsVisible(false);
}

void PostilWindow::orderFront()
{
    // Front order within a level: the window below first, the ones above after, in the order added.
    for (size_t i = 0; i < children_.size(); ++i) {
        if (order_[i] == Ordered::Below) children_[i]->orderFront();
    }
    // With the picture below and the drawing and pen above, the calls go picture, main, drawing,
    // pen.
    BaseWindow::orderFront();
    for (size_t i = 0; i < children_.size(); ++i) {
        if (order_[i] == Ordered::Above) children_[i]->orderFront();
    }
}

std::shared_ptr<PostilWindowController> PostilWindowController::initWithFunctionSetService(
    std::shared_ptr<FunctionSetService> service)
{
    // Ownership by a shared_ptr is needed for onMain, whose posted work finds the object through
    // weak_from_this. The service must not be null: settings are read from it unchecked.
    return std::make_shared<PostilWindowController>(std::move(service));
}

PostilWindowController::PostilWindowController(std::shared_ptr<FunctionSetService> service)
    : functionSetService_(std::move(service))
{
}

// On the main thread the work is done when this returns; from elsewhere it is only queued, and
// dropped if the controller is gone by then. The work gets the controller as an argument, so it
// need not capture this.
void PostilWindowController::onMain(const std::function<void(PostilWindowController&)>& work)
{
    if (mk::DispatchQueue::isMainThread()) {
        work(*this);
        return;
    }
    std::weak_ptr<PostilWindowController> weak = weak_from_this();
    mk::DispatchQueue::main().async([weak, work] {
        if (auto self = weak.lock()) work(*self);
    });
}

std::shared_ptr<PostilWindow> PostilWindowController::window()
{
    if (!window_) initSubViews();
    return window_;
}

std::shared_ptr<BaseWindow> PostilWindowController::backImageWindow()
{
    // Called for its effect: the child windows exist only after initSubViews.
    window();
    return backImageWindow_;
}

std::shared_ptr<BaseWindow> PostilWindowController::drawWindow()
{
    window();
    return drawWindow_;
}

std::shared_ptr<BaseWindow> PostilWindowController::mouseWindow()
{
    window();
    return mouseWindow_;
}

std::shared_ptr<mk::ImageView> PostilWindowController::backImageView()
{
    if (!backImageView_) backImageView_ = std::make_shared<mk::ImageView>();
    return backImageView_;
}

std::shared_ptr<DrawView> PostilWindowController::drawView()
{
    if (!drawView_) drawView_ = std::make_shared<DrawView>();
    return drawView_;
}

std::shared_ptr<mk::ImageView> PostilWindowController::mouseImageView()
{
    if (!mouseImageView_) {
        mouseImageView_ = std::make_shared<mk::ImageView>(mk::Rect(0, 0, kPenSize, kPenSize));
        const std::string path = mk::Bundle::main().pathForResource("postil_pen", "png");
        if (!path.empty()) mouseImageView_->setImage(mk::Image::fromPNG(path));
        mouseImageView_->setImageScaling(mk::ImageView::kScaleProportionallyUpOrDown);
        mouseImageView_->setWantsLayer(true);
    }
    return mouseImageView_;
}

void PostilWindowController::initSubViews()
{
    const mk::Size size = FrameOfScreen(currentScreenIndex()).size;
    auto main = std::make_shared<PostilWindow>(mk::Rect(mk::Point{}, size),
                                               BaseWindow::kStyleNonactivatingPanel, 0, false);
    auto back = OverlayOfSize(size);
    auto draw = OverlayOfSize(size);
    auto mouse = OverlayOfSize(size);
    // window_ is set before resize() runs: resize calls window(), which would start initSubViews
    // again on a null pointer.
    std::shared_ptr<PostilWindow> old = std::exchange(window_, main);
    // Replaced windows that stayed up would cover the screen for good.
    if (old && old->isVisible()) old->orderOut();
    backImageWindow_ = back;
    drawWindow_ = draw;
    mouseWindow_ = mouse;
    main->addChildWindow(back, PostilWindow::Ordered::Below);
    main->addChildWindow(draw, PostilWindow::Ordered::Above);
    main->addChildWindow(mouse, PostilWindow::Ordered::Above);
    ContentOf(*main);
    ContentOf(*back)->addSubview(backImageView());
    ContentOf(*draw)->addSubview(drawView());
    ContentOf(*mouse)->addSubview(mouseImageView());
    resize();
}

void PostilWindowController::resize()
{
    const mk::Size size = window()->frame().size;
    drawView()->setFrame(mk::Rect(mk::Point{}, size));
    backImageView()->setFrame(mk::Rect(mk::Point{}, size));
}

void PostilWindowController::initPostilCompletion(const std::function<void()>& completion)
{
    const int64_t index = currentScreenIndex();
    const mk::Rect screen = FrameOfScreen(index);
    // Only the size is compared; a screen of equal size at another place reuses the windows.
    if (!(window()->frame().size == screen.size)) initSubViews();
    if (!completion) return;

    auto view = drawView();
    // Read after the possible rebuild above, since the drawing window may be a new one with
    // another number.
    view->setWindowNum(static_cast<int32_t>(drawWindow()->windowNumber()));
    view->setWindowRect(screen);
    view->clear();

    // Screen frames count y upwards from the bottom of screen 0, the capture rectangle downwards
    // from its top. With a 900-high screen 0, a 1080-high screen at y 0 has maxY 1080 and so
    // starts at -180.
    const mk::Rect s0 = FrameOfScreen(0);
    auto picture = CaptureManager::captureScreenWithScreenRect(
        mk::Rect(screen.minX(), s0.maxY() - screen.maxY(), screen.width(), screen.height()));
    // A failed capture, or one whose size is not exactly the screen's, leaves this empty; setting
    // it still replaces the picture of the previous session.
    mk::Image frozen;
    if (picture && picture->size() == screen.size) frozen = *picture;
    backImageView()->setImage(frozen);
    view->removeFlattenedPicture();

    applySettings();
    completion();
}

void PostilWindowController::refreshPostilView()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++postilViewRefreshes_;
    }
    applySettings();
}

// The settings are read when the lambda runs, so a queued call picks up the values of that moment.
void PostilWindowController::applySettings()
{
    auto apply = [](PostilWindowController& c) {
        auto view = c.drawView();
        const FunctionSetService& settings = *c.functionSetService_;
        view->setLineWidth(static_cast<float>(settings.p_lineWidth()));
        switch (settings.p_colorType()) {
            case 0:
                view->setLineColor(mk::Color::redColor());
                view->setColorType(DrawView::kColorTypeSingle);
                break;
            case 1:
                view->setLineColor(mk::Color::greenColor());
                view->setColorType(DrawView::kColorTypeSingle);
                break;
            case 2:
                view->setLineColor(mk::Color::blueColor());
                view->setColorType(DrawView::kColorTypeSingle);
                break;
            case 3:
                view->setLineColor(mk::Color::black());
                view->setColorType(DrawView::kColorTypePieces);
                break;
            // An unknown type keeps the previous colour and mode; the width has already been
            // applied.
            default:
                break;
        }
    };
    onMain(apply);
}

void PostilWindowController::postilStartAtPoint(mk::Point point, bool /*isMouseAction*/)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        startPoint_ = point;
    }
    drawView()->postilStartAtPoint(point);
}

void PostilWindowController::refreshPostilPoint(mk::Point point, bool isMouseAction)
{
    // The pen picture follows only points not flagged as mouse actions; the DrawView gets the
    // point either way.
    if (!isMouseAction) updatePenPosition(point);
    drawView()->postilWithPoint(point);
    std::lock_guard<std::mutex> lock(mutex_);
    drawPoint_ = point;
}

void PostilWindowController::postilEndAtPoint(mk::Point point, bool /*isMouseAction*/)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        endPoint_ = point;
    }
    drawView()->postilEndAtPoint(point);
}

void PostilWindowController::updatePenPosition(mk::Point point)
{
    mouseImageView()->setFrame(mk::Rect(point.x, point.y, kPenSize, kPenSize));
}

void PostilWindowController::postilStart(bool start)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        postilStarts_.push_back(start);
    }
    onMain([start](PostilWindowController& c) { c.drawView()->setIsDrawing(start); });
}

// clear() is not called here; it runs in the next initPostilCompletion that is given a completion.
void PostilWindowController::postilHiden()
{
    backImageView()->setImage(mk::Image());
    drawView()->removeFlattenedPicture();
}

void PostilWindowController::functionActive(bool active)
{
    auto pen = mouseImageView();
    if (active && pen->isHidden()) pen->setHidden(false);
    if (!active && !pen->isHidden()) pen->setHidden(true);
}

void PostilWindowController::refreshPostilLineWidthRealTime(bool realTime)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lineWidthRealTime_ = realTime;
    }
    // realTime is captured at the call, while the width is read when the work runs.
    onMain([realTime](PostilWindowController& c) {
        c.drawView()->postilLineWidth(static_cast<float>(c.functionSetService_->p_lineWidth()), realTime);
    });
}

mk::Point PostilWindowController::drawPoint() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return drawPoint_;
}

int PostilWindowController::postilViewRefreshes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return postilViewRefreshes_;
}

std::vector<bool> PostilWindowController::postilStarts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return postilStarts_;
}

// Empty until the first stroke starts; afterwards it keeps the latest start, even once that stroke
// has ended.
std::optional<mk::Point> PostilWindowController::startPoint() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return startPoint_;
}

std::optional<mk::Point> PostilWindowController::endPoint() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return endPoint_;
}

std::optional<bool> PostilWindowController::lineWidthRealTime() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lineWidthRealTime_;
}
