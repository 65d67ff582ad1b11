// Moving the shown function with the remote's motion, and sizing it with the wheel and the Do+Pre /
// Do+Next combinations.
#include "core/KMBClock.h"
#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/windows/LaserWindowController.h"
#include "macos/app/windows/PostilLineWindowController.h"
#include "macos/app/windows/PostilWindowController.h"
#include "macos/app/windows/SearchlightWindowController.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Screen.h"
#include "macos/platform/SystemLog.h"

namespace {

constexpr uint32_t kCombinationStepMs = 20;

mk::Point Minus(mk::Point p, mk::Point origin) { return mk::Point{p.x - origin.x, p.y - origin.y}; }

// The controller of the current screen, or null (logged) when the set does not reach that screen.
template <class Source>
typename Source::value_type ControllerOnScreen(const Source& source, int64_t index, const char* name)
{
    if (index < 0 || static_cast<size_t>(index) >= source.size()) {
        mk::SystemLog::log("data error: %s has no controller for screen index %lld (count %zu)", name,
                           static_cast<long long>(index), source.size());
        return nullptr;
    }
    return source[static_cast<size_t>(index)];
}

}  // namespace

void MainViewController::mouseMoveThread()
{
    mk::DispatchQueue::main().async(whileAlive([](MainViewController& c) {
        const MainService& state = *c.mainService_;
        const uint64_t type = state.currentActionType();
        if (c.tutorialRunning()) {
            c.actionViewPoint(state.functionCenter(), type);
            return;
        }
        if (type == 0 || !state.isActionWindowShow()) return;
        // With the annotation the computer's mouse may hold the pen.
        if (type == 4 && state.isPostilActionForMouse()) return;
        if (type <= 4) c.actionViewPoint(state.functionCenter(), type);
    }));
}

void MainViewController::actionViewPoint(mk::Point point, uint64_t funActionType)
{
    const int64_t index = mainService_->currentScreenIndex();
    switch (funActionType) {
        case 1: {
            auto controller = ControllerOnScreen(searchlightSource(), index, "searchlightSource");
            if (!controller) return;
            if (mk::Screen::count() < 2) {
                // One screen: the double-size window moves so that its middle is on the point.
                const mk::Size screen = FrameOfScreen(index).size;
                controller->window()->setFrame(mk::Rect(point.x - screen.width, point.y - screen.height,
                                                        2 * screen.width, 2 * screen.height));
            } else {
                // Several screens: the window stays, the hole moves.
                const mk::Rect frame = FrameOfScreen(controller->currentScreenIndex());
                const double w = functionSetService_->searchlightWidth();
                const double h = functionSetService_->searchlightHeight();
                auto view = controller->searchlightView();
                view->setSearchlightRect(
                    mk::Rect(point.x - frame.minX() - w / 2, point.y - frame.minY() - h / 2, w, h));
                view->drawStart();
            }
            break;
        }
        case 2: {
            auto controller = ControllerOnScreen(laserSource(), index, "laserSource");
            if (!controller) return;
            controller->refreshLaserPoint(Minus(point, controller->window()->frame().origin));
            break;
        }
        case 3: {
            auto controller = ControllerOnScreen(magnifySource(), index, "magnifySource");
            if (!controller) return;
            controller->searchlightView()->searchlightPoint(
                Minus(point, controller->window()->frame().origin));
            break;
        }
        case 4: {
            auto controller = ControllerOnScreen(postilSource(), index, "postilSource");
            if (!controller) return;
            postilAtPoint(controller, point, false);
            break;
        }
        default:
            break;
    }
}

void MainViewController::postilAtPoint(const std::shared_ptr<PostilWindowController>& controller,
                                       mk::Point point, bool isMouseAction)
{
    const mk::Point origin = controller->window()->frame().origin;
    auto previous = tempPostilController();
    if (previous && previous != controller) {
        // The pen crossed to another screen: the stroke ends on the old window and goes on from its
        // last point on the new one.
        const mk::Point oldOrigin = previous->window()->frame().origin;
        previous->postilEndAtPoint(Minus(point, oldOrigin), isMouseAction);
        const mk::Point last = previous->drawPoint();
        controller->postilStartAtPoint(
            mk::Point{last.x + oldOrigin.x - origin.x, last.y + oldOrigin.y - origin.y}, isMouseAction);
    }
    controller->refreshPostilPoint(Minus(point, origin), isMouseAction);
    setTempPostilController(controller);
}

void MainViewController::mouseScrollWheelDirection(uint64_t direction)
{
    if (mainService_->currentActionType() == 0 || tutorialRunning()) return;
    mk::DispatchQueue::main().async(whileAlive([direction](MainViewController& c) {
        MainService& state = *c.mainService_;
        const uint64_t type = state.currentActionType();
        if (c.mouseWheelScrollTimer_) c.mouseWheelScrollTimer_->invalidate();
        state.setIsMouseWheelScrolling(true);
        const auto stillMs = static_cast<uint64_t>(state.mouseWheelDuration() * 1000.0);
        std::weak_ptr<MainViewController*> weak = c.self_;
        c.mouseWheelScrollTimer_ = mk::Timer::scheduled(stillMs, false, [weak](mk::Timer&) {
            if (auto self = weak.lock()) (*self)->mouseWheelStoped();
        });
        if (type != 4) {
            // Shows the function when it is hidden.
            c.isFunctionWindowActive(false, true, false, false, type);
        } else {
            auto preview = c.postilLineWindowController();
            auto window = preview->window();
            if (!window->isVisible()) {
                const size_t n = mk::Screen::count();
                if (n >= 2 && DeviceManager::sharedInstance().deviceType() == 1) {
                    window->setFrame(mk::Screen::frameOf(1));
                } else {
                    const mk::Rect first = mk::Screen::frameOf(0);
                    window->setFrame(mk::Rect(0, 0, first.width(), first.height()));
                }
                window->toggleFullScreen();
                window->orderFront();
            }
            preview->showWithLineWidth(c.functionSetService_->p_lineWidth(),
                                       c.functionSetService_->p_colorType());
        }
        if (direction == 1 || direction == 2) {
            c.functionSetService_->mouseWheelScroolWithActionType(type, direction == 1);
        }
    }));
}

void MainViewController::mouseWheelStoped()
{
    MainService& state = *mainService_;
    state.setIsMouseWheelScrolling(false);
    std::shared_ptr<PostilLineWindowController> preview;
    {
        std::lock_guard<std::mutex> lock(windowsMutex_);
        preview = postilLineWindowController_;
    }
    if (preview && preview->window()->isVisible()) preview->window()->setIsVisible(false);
    const uint64_t type = state.currentActionType();
    // A mouse shows the function only while the wheel turns, unless its hold switch keeps it.
    if (type != 4 && state.isActionWindowShow() &&
        IsMouseKind(DeviceManager::sharedInstance().deviceType())) {
        isFunctionWindowActive(true, false, false, false, type);
    }
}

std::shared_ptr<mk::Timer> MainViewController::mouseWheelScrollTimer() const
{
    return mouseWheelScrollTimer_;
}

void MainViewController::combinationButtonContinuous(KMBThread& self)
{
    combinationButtonThreadSemaphore_.wait();
    while (doAndPreEventType_.load() == 1 || doAndNextEventType_.load() == 1) {
        if (doAndPreEventType_.load() == 1) mouseScrollWheelDirection(1);
        if (doAndNextEventType_.load() == 1) mouseScrollWheelDirection(2);
        if (self.WaitStopFor(kCombinationStepMs)) break;
    }
    combinationButtonThreadSemaphore_.signal();
}

void MainViewController::functionSizeChanged()
{
    const size_t n = mk::Screen::count();
    const mk::Point c = mainService_->functionCenter();
    switch (mainService_->currentActionType()) {
        case 1: {
            auto source = searchlightSource();
            if (n >= 2) {
                for (const auto& controller : source) {
                    controller->initSearchlightViewWithActionType(
                        1, FrameOfScreen(controller->currentScreenIndex()), c);
                }
            } else if (n == 1 && !source.empty()) {
                const mk::Size first = mk::Screen::frameOf(0).size;
                source[0]->initSearchlightViewWithActionType(
                    1, mk::Rect(0, 0, 2 * first.width, 2 * first.height), c);
            }
            break;
        }
        case 2:
            for (const auto& controller : laserSource()) {
                controller->initLaserViewAtPoint(Minus(c, controller->window()->frame().origin));
            }
            break;
        case 3:
            for (const auto& controller : magnifySource()) {
                controller->initSearchlightViewWithActionType(3,
                                                              FrameOfScreen(controller->currentScreenIndex()),
                                                              Minus(c, controller->window()->frame().origin));
            }
            break;
        case 4: {
            const bool realTime = !mainService_->isMouseWheelScrolling();
            for (const auto& controller : postilSource())
                controller->refreshPostilLineWidthRealTime(realTime);
            break;
        }
        default:
            break;
    }
}

void MainViewController::functionCircleStatusChanged()
{
    const bool spotlightMark = functionSetService_->s_isCenterShow();
    const bool magnifierMark = functionSetService_->m_isCenterShow();
    for (const auto& controller : searchlightSource()) controller->circleCenterStatus(spotlightMark);
    for (const auto& controller : magnifySource()) controller->circleCenterStatus(magnifierMark);
}
