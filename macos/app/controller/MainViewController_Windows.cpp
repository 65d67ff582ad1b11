// The function windows of every screen: building them per screen, and the one serialised road by
// which they are shown and hidden.
#include <algorithm>
#include <utility>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/windows/BaseWindow.h"
#include "macos/app/windows/EmptyWindowController.h"
#include "macos/app/windows/LaserWindowController.h"
#include "macos/app/windows/MyAlertView.h"
#include "macos/app/windows/PostilLineWindowController.h"
#include "macos/app/windows/PostilWindowController.h"
#include "macos/app/windows/SearchlightWindowController.h"
#include "macos/platform/Application.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Screen.h"
#include "macos/platform/SystemLog.h"

namespace {

constexpr uint64_t kStatusHideDecided = 0;
constexpr uint64_t kStatusHidden = 1;
constexpr uint64_t kStatusShowDecided = 2;
constexpr uint64_t kStatusShown = 3;
// The magnifier and the annotation photograph the screen: the dismissed HUD must be gone first.
constexpr uint64_t kPictureDelayMs = 100;

// A window given a new size at a show is a fresh window: each show raises it again. Nearly clear, so
// the window is there for the window server without hiding what lies below.
mk::Color NearlyClear() { return mk::Color::black().withAlpha(0.01); }

void RaiseNearlyClear(mk::Window& window)
{
    window.setLevel(BaseWindow::kTopLevel);
    window.setBackgroundColor(NearlyClear());
}

template <class Source>
void HideAll(const Source& source)
{
    for (const auto& controller : source) controller->window()->setIsVisible(false);
}

void HideMagnifiers(const MainViewController::SearchlightSource& source)
{
    for (const auto& controller : source) {
        controller->setIsScreenShot(false);
        controller->window()->setIsVisible(false);
    }
}

}  // namespace

std::function<void()> MainViewController::whileAlive(std::function<void(MainViewController&)> body)
{
    std::weak_ptr<MainViewController*> weak = self_;
    return [weak, body = std::move(body)] {
        if (auto self = weak.lock()) body(**self);
    };
}

// ---------------------------------------------------------------------------------------------------
// The sources

template <class Source>
Source MainViewController::sourceOf(Source& stored, void (MainViewController::*rebuild)())
{
    const size_t count = mk::Screen::count();
    {
        std::lock_guard<std::mutex> lock(windowsMutex_);
        if (stored.size() == count) return stored;
        if (!mk::DispatchQueue::isMainThread()) {
            mk::DispatchQueue::main().async(whileAlive([rebuild](MainViewController& c) { (c.*rebuild)(); }));
            return stored;
        }
    }
    (this->*rebuild)();
    std::lock_guard<std::mutex> lock(windowsMutex_);
    return stored;
}

MainViewController::SearchlightSource MainViewController::searchlightSource()
{
    return sourceOf(searchlightSource_, &MainViewController::rebuildSearchlightSource);
}

MainViewController::SearchlightSource MainViewController::magnifySource()
{
    return sourceOf(magnifySource_, &MainViewController::rebuildMagnifySource);
}

MainViewController::LaserSource MainViewController::laserSource()
{
    return sourceOf(laserSource_, &MainViewController::rebuildLaserSource);
}

MainViewController::PostilSource MainViewController::postilSource()
{
    return sourceOf(postilSource_, &MainViewController::rebuildPostilSource);
}

MainViewController::EmptySource MainViewController::emptySource()
{
    return sourceOf(emptySource_, &MainViewController::rebuildEmptySource);
}

template <class Source, class Retire, class Make>
void MainViewController::rebuildSource(Source& stored, Retire retire, Make make)
{
    const size_t count = mk::Screen::count();
    Source old;
    {
        std::lock_guard<std::mutex> lock(windowsMutex_);
        // A rebuild posted from another thread may find the work done already.
        if (stored.size() == count) return;
        old = stored;
    }
    retire(old);
    Source built;
    for (size_t i = 0; i < count; ++i) built.push_back(make(i));
    std::lock_guard<std::mutex> lock(windowsMutex_);
    stored = std::move(built);
}

void MainViewController::rebuildSearchlightSource()
{
    rebuildSource(
        searchlightSource_,
        [this](const SearchlightSource& old) {
            if (old.empty()) return;
            mk::SystemLog::log("------- 清空数据源");
            actionWindowShow(false, 1, nullptr);
        },
        [this](size_t i) {
            auto controller = SearchlightWindowController::initWithFunctionSetService(functionSetService_);
            controller->setCurrentScreenIndex(static_cast<int64_t>(i));
            RaiseNearlyClear(*controller->window());
            return controller;
        });
}

void MainViewController::rebuildMagnifySource()
{
    rebuildSource(
        magnifySource_,
        [this](const SearchlightSource& old) {
            if (old.empty()) return;
            mk::SystemLog::log("------- 清空数据源");
            actionWindowShow(false, 3, nullptr);
        },
        [this](size_t i) {
            auto controller = SearchlightWindowController::initWithFunctionSetService(functionSetService_);
            controller->setWindowRect(mk::Screen::frameOf(i));
            controller->setCurrentScreenIndex(static_cast<int64_t>(i));
            RaiseNearlyClear(*controller->window());
            return controller;
        });
}

void MainViewController::rebuildLaserSource()
{
    rebuildSource(
        laserSource_,
        [this](const LaserSource& old) {
            if (!old.empty()) actionWindowShow(false, 2, nullptr);
        },
        [this](size_t i) {
            auto controller = LaserWindowController::initWithFunctionSetService(functionSetService_);
            controller->setCurrentScreenIndex(static_cast<int64_t>(i));
            controller->setWindowRect(mk::Screen::frameOf(i));
            auto window = controller->window();
            window->setLevel(BaseWindow::kTopLevel);
            // Fully clear until shown.
            window->setBackgroundColor(mk::Color::black().withAlpha(0.0));
            return controller;
        });
}

void MainViewController::rebuildPostilSource()
{
    rebuildSource(
        postilSource_,
        [this](const PostilSource& old) {
            if (!old.empty()) actionWindowShow(false, 4, nullptr);
        },
        [this](size_t i) {
            auto controller = PostilWindowController::initWithFunctionSetService(functionSetService_);
            controller->setCurrentScreenIndex(static_cast<int64_t>(i));
            controller->setWindowRect(mk::Screen::frameOf(i));
            auto window = controller->window();
            RaiseNearlyClear(*window);
            window->setAcceptsMouseMovedEvents(false);
            return controller;
        });
}

void MainViewController::rebuildEmptySource()
{
    rebuildSource(
        emptySource_,
        [this](const EmptySource& old) {
            // A blank screen that is up comes down with its set, here: a hide posted through
            // emptyWindowHiden would walk the new set, and so take away the show that is building it.
            const bool shown = std::any_of(old.begin(), old.end(), [](const auto& controller) {
                return controller->isWindowLoaded() && controller->window()->isVisible();
            });
            if (!shown) return;
            mainService_->setIsEmptyWindowHiden(true);
            HideAll(old);
        },
        [](size_t i) {
            auto controller = std::make_shared<EmptyWindowController>();
            controller->setWindowRect(mk::Screen::frameOf(i));
            controller->window()->setLevel(BaseWindow::kTopLevel);
            return controller;
        });
}

std::shared_ptr<PostilLineWindowController> MainViewController::postilLineWindowController()
{
    {
        std::lock_guard<std::mutex> lock(windowsMutex_);
        if (postilLineWindowController_) return postilLineWindowController_;
    }
    if (!mk::DispatchQueue::isMainThread()) {
        mk::DispatchQueue::main().async(
            whileAlive([](MainViewController& c) { c.postilLineWindowController(); }));
        return nullptr;
    }
    auto controller = std::make_shared<PostilLineWindowController>();
    controller->window()->setLevel(BaseWindow::kTopLevel);
    std::lock_guard<std::mutex> lock(windowsMutex_);
    postilLineWindowController_ = std::move(controller);
    return postilLineWindowController_;
}

std::shared_ptr<MyAlertView> MainViewController::alertView()
{
    std::lock_guard<std::mutex> lock(windowsMutex_);
    if (!alertView_) alertView_ = MyAlertView::initWithAlertViewPosition(1);
    return alertView_;
}

std::shared_ptr<MyAlertView> MainViewController::hudAlertView()
{
    std::lock_guard<std::mutex> lock(windowsMutex_);
    if (!hudAlertView_) hudAlertView_ = MyAlertView::initWithAlertViewPosition(0);
    return hudAlertView_;
}

std::shared_ptr<PostilWindowController> MainViewController::tempPostilController() const
{
    std::lock_guard<std::mutex> lock(windowsMutex_);
    return tempPostilController_;
}

void MainViewController::setTempPostilController(std::shared_ptr<PostilWindowController> controller)
{
    std::lock_guard<std::mutex> lock(windowsMutex_);
    tempPostilController_ = std::move(controller);
}

// ---------------------------------------------------------------------------------------------------
// Show and hide requests

void MainViewController::kmb_semaphoreSign(const mk::DispatchSemaphore& semaphore)
{
    if (mk::DispatchQueue::isMainThread()) {
        mk::DispatchQueue::global().async([semaphore] { semaphore.signal(); });
    } else {
        semaphore.signal();
    }
}

void MainViewController::isFunctionWindowActive(bool isFunctionWindowActive, bool isWindowVisiable,
                                                bool isAlert, bool shouldMiniaturize, uint64_t funActionType)
{
    mk::DispatchSemaphore semaphore = functionActionSemaphore_;
    std::weak_ptr<MainViewController*> weak = self_;
    // The wait comes before the controller is held, so a controller going away never waits for it.
    mk::DispatchQueue::global().async([=] {
        semaphore.wait();
        std::shared_ptr<MainViewController*> self = weak.lock();
        if (!self) {
            semaphore.signal();
            return;
        }
        MainViewController& c = **self;
        const FunctionSetService& settings = *c.functionSetService_;
        bool show = false;
        switch (funActionType) {
            case 1:
                show = isFunctionWindowActive ? settings.s_holdState() : isWindowVisiable;
                break;
            case 2:
                show = isFunctionWindowActive ? settings.l_holdState() : isWindowVisiable;
                break;
            case 3:
                show = isFunctionWindowActive ? settings.m_holdState() : isWindowVisiable;
                break;
            case 4:
                show = isWindowVisiable;
                break;
            default:
                break;
        }
        MainService& state = *c.mainService_;
        const uint64_t status = state.actionViewStatus();
        const bool shown = status == kStatusShowDecided || status == kStatusShown;
        if (show && !shown) {
            state.setActionViewStatus(kStatusShowDecided);
            // The show step lets the next request in.
            mk::DispatchQueue::main().async(c.whileAlive(
                [=](MainViewController& m) { m.showStep(funActionType, shouldMiniaturize, isAlert); }));
            return;
        }
        if (!show && shown) {
            state.setActionViewStatus(kStatusHideDecided);
            mk::DispatchQueue::main().async(
                c.whileAlive([=](MainViewController& m) { m.hideStep(funActionType, shouldMiniaturize); }));
        } else {
            // Already as asked: announce the function and put the others away.
            c.announceFunction(isAlert);
            mk::DispatchQueue::main().async(c.whileAlive(
                [=](MainViewController& m) { m.hidenActionWindowWithoutActionType(funActionType); }));
        }
        semaphore.signal();
    });
}

void MainViewController::announceFunction(bool isAlert)
{
    if (!isAlert || mainService_->isAlertShow() || tutorialRunning()) return;
    mainService_->appActivate(true);
    alertViewShow(true, mainService_->currentActionType());
}

void MainViewController::miniaturizeMainWindow(bool shouldMiniaturize)
{
    if (!shouldMiniaturize || functionSetService_->isResetAlert()) return;
    auto window = mk::Application::shared().mainWindow();
    if (window && window->isVisible()) window->miniaturize();
}

void MainViewController::showStep(uint64_t actionType, bool shouldMiniaturize, bool isAlert)
{
    hidenActionWindowWithoutActionType(actionType);
    miniaturizeMainWindow(shouldMiniaturize);
    if (mainService_->isActionWindowShow()) {
        kmb_semaphoreSign(functionActionSemaphore_);
        return;
    }
    Completion announce = whileAlive([isAlert](MainViewController& c) { c.announceFunction(isAlert); });
    if (actionType == 3 || actionType == 4) {
        alertView()->dismiss();
        mk::DispatchQueue::main().asyncAfter(kPictureDelayMs,
                                             whileAlive([actionType, announce](MainViewController& c) {
                                                 kmb_semaphoreSign(c.functionActionSemaphore_);
                                                 c.actionWindowShow(true, actionType, announce);
                                             }));
        return;
    }
    kmb_semaphoreSign(functionActionSemaphore_);
    actionWindowShow(true, actionType, announce);
}

void MainViewController::hideStep(uint64_t actionType, bool shouldMiniaturize)
{
    hidenActionWindowWithoutActionType(actionType);
    miniaturizeMainWindow(shouldMiniaturize);
    if (mainService_->isActionWindowShow()) actionWindowShow(false, actionType, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// The window work (main thread)

void MainViewController::hideWindowsOf(uint64_t actionType)
{
    std::unique_lock<std::mutex> lock(windowsMutex_);
    switch (actionType) {
        case 1: {
            SearchlightSource source = searchlightSource_;
            lock.unlock();
            HideAll(source);
            break;
        }
        case 2: {
            LaserSource source = laserSource_;
            lock.unlock();
            HideAll(source);
            break;
        }
        case 3: {
            SearchlightSource source = magnifySource_;
            lock.unlock();
            HideMagnifiers(source);
            break;
        }
        case 4: {
            PostilSource source = postilSource_;
            lock.unlock();
            HideAll(source);
            endPostilMouseStroke(source);
            break;
        }
        default:
            break;
    }
}

void MainViewController::actionWindowShow(bool show, uint64_t actionType, Completion completion)
{
    MainService& state = *mainService_;
    if (!show) {
        state.setIsActionWindowShow(false);
        state.setActionViewStatus(kStatusHidden);
        hideWindowsOf(actionType);
        if (completion) completion();
        state.setIsActionFirstShow(false);
        return;
    }
    // The set is taken (and built for a new screen count, which hides the old one) before the state
    // says shown, so a rebuild cannot leave the new windows up while the state says hidden.
    SearchlightSource searchlights;
    SearchlightSource magnifiers;
    LaserSource lasers;
    PostilSource postils;
    switch (actionType) {
        case 1:
            searchlights = searchlightSource();
            break;
        case 2:
            lasers = laserSource();
            break;
        case 3:
            magnifiers = magnifySource();
            break;
        case 4:
            postils = postilSource();
            break;
        default:
            break;
    }
    state.setIsActionWindowShow(true);
    state.setActionViewStatus(kStatusShown);

    const size_t n = mk::Screen::count();
    // A presenter of kind 1 leaves the first screen (the speaker's) alone.
    const size_t first = (n >= 2 && DeviceManager::sharedInstance().deviceType() == 1) ? 1 : 0;
    const mk::Point c = state.functionCenter();
    switch (actionType) {
        case 1:
            if (n == 1 && !searchlights.empty()) {
                const mk::Rect screen = mk::Screen::frameOf(0);
                const double w = screen.width();
                const double h = screen.height();
                // One screen: a window of twice the screen, its middle on the centre, so the hole can
                // reach every corner by moving the window.
                mk::Point origin{c.x - w, c.y - h};
                if (state.currentScreenIndex() != 0 || state.isActionFirstShow()) {
                    origin = mk::Point{screen.minX() - w / 2, screen.minY() - h / 2};
                }
                const mk::Rect frame(origin, mk::Size{2 * w, 2 * h});
                searchlights[0]->initSearchlightViewWithActionType(
                    1, frame, c, [this, frame, completion] { searchlightShown(0, 1, frame, completion); });
            } else if (n >= 2) {
                for (size_t i = first; i < n && i < searchlights.size(); ++i) {
                    const mk::Rect frame = mk::Screen::frameOf(i);
                    searchlights[i]->initSearchlightViewWithActionType(
                        1, frame, c,
                        [this, i, n, frame, completion] { searchlightShown(i, n, frame, completion); });
                }
            }
            break;
        case 3:
            for (size_t i = first; i < n && i < magnifiers.size(); ++i) {
                const auto& controller = magnifiers[i];
                controller->initSearchlightViewWithActionType(
                    3, FrameOfScreen(controller->currentScreenIndex()), c,
                    [this, i, n, c, completion] { magnifyShown(i, n, c, completion); });
            }
            break;
        case 4:
            setTempPostilController(nullptr);
            for (size_t i = first; i < n && i < postils.size(); ++i) {
                postils[i]->initPostilCompletion([this, i, n, completion] { postilShown(i, n, completion); });
            }
            break;
        case 2:
            for (size_t i = first; i < n && i < lasers.size(); ++i) {
                const auto& controller = lasers[i];
                auto window = controller->window();
                RaiseNearlyClear(*window);
                window->setFrame(mk::Screen::frameOf(i));
                const mk::Point origin = window->frame().origin;
                controller->initLaserViewAtPoint(mk::Point{c.x - origin.x, c.y - origin.y});
                controller->functionActive(controller->currentScreenIndex() == state.currentScreenIndex());
                window->orderFront();
                window->toggleFullScreen();
                if (i == n - 1 && completion) completion();
            }
            break;
        default:
            break;
    }
    state.setIsActionFirstShow(false);
}

void MainViewController::searchlightShown(size_t index, size_t count, mk::Rect frame,
                                          const Completion& completion)
{
    SearchlightSource source = searchlightSource();
    if (index >= source.size()) return;
    const auto& controller = source[index];
    auto window = controller->window();
    RaiseNearlyClear(*window);
    window->setFrame(frame);
    controller->functionActive(controller->currentScreenIndex() == mainService_->currentScreenIndex());
    window->toggleFullScreen();
    window->orderFront();
    if (index == count - 1 && completion) completion();
}

void MainViewController::magnifyShown(size_t index, size_t count, mk::Point center,
                                      const Completion& completion)
{
    SearchlightSource source = magnifySource();
    if (index >= source.size()) return;
    const auto& controller = source[index];
    auto window = controller->window();
    RaiseNearlyClear(*window);
    window->setFrame(mk::Screen::frameOf(index));
    controller->functionActive(controller->currentScreenIndex() == mainService_->currentScreenIndex());
    window->toggleFullScreen();
    window->orderFront();
    const mk::Point origin = window->frame().origin;
    controller->searchlightView()->searchlightPoint(mk::Point{center.x - origin.x, center.y - origin.y});
    if (index == count - 1 && completion) completion();
}

void MainViewController::postilShown(size_t index, size_t count, const Completion& completion)
{
    PostilSource source = postilSource();
    if (index >= source.size()) return;
    const auto& controller = source[index];
    auto window = controller->window();
    RaiseNearlyClear(*window);
    window->setFrame(mk::Screen::frameOf(index));
    controller->functionActive(controller->currentScreenIndex() == mainService_->currentScreenIndex());
    window->toggleFullScreen();
    window->orderFront();
    if (index == count - 1 && completion) completion();
}

void MainViewController::hidenActionWindowWithoutActionType(uint64_t actionType)
{
    if (actionType != 1) HideAll(searchlightSource());
    if (actionType != 3) HideMagnifiers(magnifySource());
    if (actionType != 2) HideAll(laserSource());
    if (actionType != 4) {
        const PostilSource postils = postilSource();
        for (const auto& controller : postils) {
            controller->postilHiden();
            controller->window()->setIsVisible(false);
        }
        endPostilMouseStroke(postils);
    }
}

void MainViewController::alertViewShow(bool show, uint64_t /*actionType*/)
{
    mainService_->setIsAlertShow(show);
    auto work = whileAlive([show](MainViewController& c) {
        if (!show) {
            c.alertView()->dismiss();
            return;
        }
        const MainService& state = *c.mainService_;
        std::string text;
        switch (state.currentActionType()) {
            case 0:
                text = state.functionMouseHud();
                break;
            case 1:
                text = state.functionSearchlightHud();
                break;
            case 2:
                text = state.functionLaserHud();
                break;
            case 3:
                text = state.functionMagnifyHud();
                break;
            case 4:
                text = state.functionPostilHud();
                break;
            default:
                return;
        }
        c.alertView()->showMessage(text);
    });
    if (mk::DispatchQueue::isMainThread()) {
        work();
    } else {
        mk::DispatchQueue::main().async(std::move(work));
    }
}

// ---------------------------------------------------------------------------------------------------
// Screens

void MainViewController::screenSizeObserving()
{
    const mk::Rect first = mk::Screen::frameOf(0);
    if (first.width() == MainService::screenWidth() && first.height() == MainService::screenHeight()) return;
    std::shared_ptr<MyAlertView> oldAlert;
    std::shared_ptr<MyAlertView> oldHud;
    std::shared_ptr<PostilWindowController> firstPostil;
    {
        std::lock_guard<std::mutex> lock(windowsMutex_);
        oldAlert = std::move(alertView_);
        oldHud = std::move(hudAlertView_);
        alertView_.reset();
        hudAlertView_.reset();
        if (!postilSource_.empty()) firstPostil = postilSource_.front();
    }
    // The dropped views and the resize belong to the main thread.
    mk::DispatchQueue::main().async([oldAlert = std::move(oldAlert), oldHud = std::move(oldHud),
                                     firstPostil = std::move(firstPostil)]() mutable {
        if (firstPostil) firstPostil->resize();
        oldAlert.reset();
        oldHud.reset();
    });
    mainService_->screenSizeChanged();
}

void MainViewController::screenIndexChanged(int64_t index)
{
    // Called on the report thread. The sets are read on the main thread: a copy taken here could end
    // up holding the last reference to a replaced window controller, and windows go on the main
    // thread only.
    mk::DispatchQueue::main().async(whileAlive([index](MainViewController& c) {
        auto activate = [index](const auto& source) {
            for (const auto& controller : source)
                controller->functionActive(controller->currentScreenIndex() == index);
        };
        switch (c.mainService_->currentActionType()) {
            case 1:
                activate(c.searchlightSource());
                break;
            case 3:
                activate(c.magnifySource());
                break;
            case 2:
                activate(c.laserSource());
                break;
            case 4:
                activate(c.postilSource());
                break;
            default:
                break;
        }
    }));
}

void MainViewController::screenCountChanged(int64_t /*count*/)
{
    mainService_->setIsActionWindowShow(false);
    mk::DispatchQueue::main().async(whileAlive([](MainViewController& c) {
        SearchlightSource searchlights;
        SearchlightSource magnifiers;
        LaserSource lasers;
        PostilSource postils;
        {
            std::lock_guard<std::mutex> lock(c.windowsMutex_);
            searchlights = std::exchange(c.searchlightSource_, {});
            magnifiers = std::exchange(c.magnifySource_, {});
            lasers = std::exchange(c.laserSource_, {});
            postils = std::exchange(c.postilSource_, {});
        }
        HideAll(searchlights);
        HideMagnifiers(magnifiers);
        HideAll(lasers);
        HideAll(postils);
        // The windows just hidden were the shown ones: the state says so too, or a shown state left
        // behind would turn every later show into a mere announcement. A show still on its way
        // (decided, not yet made) goes on with the new set.
        MainService& state = *c.mainService_;
        state.setIsActionWindowShow(false);
        if (state.actionViewStatus() == kStatusShown) state.setActionViewStatus(kStatusHidden);
    }));
}

void MainViewController::installScreenHandlers()
{
    std::weak_ptr<MainViewController*> weak = self_;
    mainService_->setMousePostionChanged([weak](int64_t index) {
        if (auto self = weak.lock()) (*self)->screenIndexChanged(index);
    });
    mainService_->setScreenCountChangedBlock([weak](int64_t count) {
        if (auto self = weak.lock()) (*self)->screenCountChanged(count);
    });
}
