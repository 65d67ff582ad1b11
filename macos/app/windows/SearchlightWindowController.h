// The spotlight or magnifier window of one screen: shows the function at a point, dims evenly when
// the function is active on another screen, and takes the magnifier's still picture once per show.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/windows/BaseWindow.h"
#include "macos/app/windows/BaseWindowControllerPrivate.h"
#include "macos/app/windows/HSearchlightView.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/View.h"

class SearchlightWindowController : public BaseWindowControllerPrivate,
                                    public std::enable_shared_from_this<SearchlightWindowController> {
public:
    static constexpr uint64_t kActionSpotlight = 1;
    static constexpr uint64_t kActionMagnifier = 3;

    static std::shared_ptr<SearchlightWindowController> initWithFunctionSetService(
        std::shared_ptr<FunctionSetService> service);

    // The window, made on first access (from any thread; the mouse step is then posted to the main
    // queue). Sized to the screen of currentScreenIndex, 0 x 0 when that screen is gone.
    std::shared_ptr<BaseWindow> window();
    bool isWindowLoaded() const;
    // Replaces the window by a fresh one of the screen's size.
    void initSubViews();

    // Prepares one show (main thread): t = 1 spotlight, 3 magnifier; frame is the window's frame,
    // point the centre. The completion runs at the end for 1 and 3 only; other types do nothing.
    void initSearchlightViewWithActionType(uint64_t actionType, mk::Rect windowFrame, mk::Point atPoint,
                                           std::function<void()> completion = {});
    // Yes: the hole view fills the window; no: an even dimming without a hole (main thread).
    void functionActive(bool active);
    // The centre mark on or off; posted to the main queue from other threads.
    void circleCenterStatus(bool show);

    std::shared_ptr<HSearchlightView> searchlightView();
    std::shared_ptr<mk::View> backGroundView();
    bool isScreenShot() const { return isScreenShot_.load(); }
    void setIsScreenShot(bool taken) { isScreenShot_.store(taken); }
    uint64_t currentActionType() const { return currentActionType_.load(); }
    void setCurrentActionType(uint64_t type) { currentActionType_.store(type); }
    const std::shared_ptr<FunctionSetService>& functionSetService() const { return functionSetService_; }

    explicit SearchlightWindowController(std::shared_ptr<FunctionSetService> service);

private:
    std::shared_ptr<FunctionSetService> functionSetService_;
    std::atomic<bool> isScreenShot_{false};
    std::atomic<uint64_t> currentActionType_{0};
    mutable std::mutex mutex_;
    std::shared_ptr<BaseWindow> window_;
    std::shared_ptr<HSearchlightView> searchlightView_;
    std::shared_ptr<mk::View> backGroundView_;
};
