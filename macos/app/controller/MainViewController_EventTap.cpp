// The computer's own mouse and keyboard acting on the functions: the permission wait, the event tap
// and drawing on the annotation with the mouse.
#include "core/KMBClock.h"
#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/ToolManager.h"
#include "macos/app/windows/PostilWindowController.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/EventPost.h"
#include "macos/platform/Screen.h"
#include "macos/platform/SystemLog.h"

namespace {

constexpr uint32_t kAuthPollMs = 1000;
constexpr int64_t kLeftArrowKeyCode = 123;
constexpr int64_t kRightArrowKeyCode = 124;
// Keys that leave the blank screen up: F19 and Help.
constexpr int64_t kF19KeyCode = 80;
constexpr int64_t kHelpKeyCode = 114;

}  // namespace

void MainViewController::initAuths()
{
    mk::DispatchGroup group;
    {
        std::lock_guard<std::mutex> lock(groupMutex_);
        group_ = group;
    }
    std::weak_ptr<MainViewController*> weak = self_;
    group.async(mk::DispatchQueue::concurrent("com.dispatch.rulo"), [weak] {
        // No time limit: without the permissions the tap is never installed. A controller that is gone
        // has nobody to install it for.
        auto poll = [&weak](uint64_t (*status)(), uint64_t missing) {
            uint64_t answer;
            do {
                answer = status();
                KMBSleepMs(kAuthPollMs);
                if (weak.expired()) return false;
            } while (answer & missing);
            return true;
        };
        if (ToolManager::assistAuthStatus() & ToolManager::kAccessibilityMissing)
            ToolManager::requestAssistAuth();
        if (!poll(&ToolManager::assistAuthStatus, ToolManager::kAccessibilityMissing)) return;
        if (!poll(&ToolManager::inputAuthStatus, ToolManager::kInputMonitoringMissing)) return;
        mk::DispatchQueue::main().async([weak] {
            if (std::shared_ptr<MainViewController*> self = weak.lock()) (*self)->installEventTap();
        });
        if (ToolManager::screenAuthStatus() & ToolManager::kScreenRecordingMissing)
            ToolManager::requestScreenAuth();
    });
}

std::optional<mk::DispatchGroup> MainViewController::group() const
{
    std::lock_guard<std::mutex> lock(groupMutex_);
    return group_;
}

void MainViewController::installEventTap()
{
    if (eventTap_) return;
    std::weak_ptr<MainViewController*> weak = self_;
    // Listen-only: the tap watches the user's input and never holds it up or changes it.
    std::shared_ptr<mk::EventTap> tap = mk::EventTap::create(
        mk::EventTap::Location::HID, mk::EventTap::Placement::HeadInsert, mk::EventTap::Options::ListenOnly,
        kEventTapMask, [weak](mk::EventTap& proxy, uint32_t type, const mk::TapEvent& event) {
            std::shared_ptr<MainViewController*> self = weak.lock();
            return MainViewController_eventTapCallback(proxy, type, event, self ? *self : nullptr);
        });
    if (!tap) return;
    tap->addToMainRunLoop();
    tap->enable(true);
    eventTap_ = std::move(tap);
}

std::optional<mk::TapEvent> MainViewController::MainViewController_eventTapCallback(
    mk::EventTap& proxy, uint32_t type, const mk::TapEvent& event, MainViewController* controller)
{
    // The system turns a slow tap off; without this the functions would stop hearing the mouse for good.
    if (type == mk::kTapDisabledByTimeout) {
        proxy.enable(true);
        return event;
    }
    if (controller) controller->eventTapEvent(type, event);
    return event;
}

void MainViewController::eventTapEvent(uint32_t type, const mk::TapEvent& event)
{
    MainService& state = *mainService_;
    if (type == mk::kTapLeftMouseDown || type == mk::kTapRightMouseDown || type == mk::kTapScrollWheel) {
        state.mouseReset();
    }
    if (type == mk::kTapMouseMoved) {
        // The user's own mouse takes the cursor back, but not the parking moves made while a key of
        // the remote is down.
        if ((event.deltaX != 0 || event.deltaY != 0) && eventType_.load() == 0 &&
            otherKeyEventType_.load() == 0) {
            state.mouseReset();
        }
        const mk::Point cursor = mk::Cursor::location();
        if (!(cursor == state.mousePointForHiden())) state.setMouseLocation(cursor);
    }

    if (state.isEmptyWindowHiden()) {
        const bool postilShown = state.currentActionType() == 4 && state.isActionWindowShow();
        switch (type) {
            case mk::kTapLeftMouseDown:
                if (!postilShown) break;
                postilDrawStart(false);
                isPostilMouseAction(true);
                postilDrawStart(true);
                setTempPostilController(nullptr);
                break;
            case mk::kTapLeftMouseUp:
                if (!postilShown) break;
                postilDrawStart(false);
                isPostilMouseAction(false);
                break;
            case mk::kTapLeftMouseDragged: {
                if (!postilShown) break;
                // The event's location counts from the top of the main display; the windows from its bottom.
                const mk::Point point{event.location.x, MainService::screenHeight() - event.location.y};
                state.screenIndexWithMouseMoved(point);
                postilWithMouseAction(point);
                break;
            }
            case mk::kTapKeyDown:
                if (event.keyCode == kLeftArrowKeyCode || event.keyCode == kRightArrowKeyCode) break;
                if (remoteDoEventType_.load() != 2) {
                    isFunctionWindowActive(false, false, false, false, state.currentActionType());
                    isHidMouseModel(true);
                }
                break;
            default:
                break;
        }
        return;
    }

    if (type == mk::kTapKeyDown && event.keyCode != kHelpKeyCode && event.keyCode != kF19KeyCode) {
        emptyWindowHiden(true);
    } else if (type == mk::kTapRightMouseDown && remoteDoEventType_.load() != 2 &&
               remoteNexEventType_.load() != 1 && remoteNexEventType_.load() != 2) {
        emptyWindowHiden(true);
    }
}

void MainViewController::postilDrawStart(bool start)
{
    for (const auto& controller : postilSource()) controller->postilStart(start);
}

void MainViewController::isPostilMouseAction(bool mouseAction)
{
    mainService_->setIsPostilActionForMouse(mouseAction);
}

void MainViewController::postilWithMouseAction(mk::Point point)
{
    const int64_t index = mainService_->currentScreenIndex();
    const PostilSource source = postilSource();
    if (index < 0 || static_cast<size_t>(index) >= source.size()) {
        mk::SystemLog::log("批注数据出错,currentScreenIndex:%ld postilSource:%lu", static_cast<long>(index),
                           static_cast<unsigned long>(source.size()));
        return;
    }
    postilAtPoint(source[static_cast<size_t>(index)], point, true);
}
