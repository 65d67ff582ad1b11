// The annotation window on one screen. Does nothing until its window lands: it keeps its screen, its
// rectangle and a plain overlay window for the central controller to place, show and hide, and
// remembers the pen points it was given (the last one drawn is its draw point).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "macos/app/BaseWindow.h"
#include "macos/app/BaseWindowControllerPrivate.h"
#include "macos/app/FunctionSetService.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/Screen.h"

class PostilWindowController : public BaseWindowControllerPrivate {
public:
    static std::shared_ptr<PostilWindowController> initWithFunctionSetService(
        std::shared_ptr<FunctionSetService> service)
    {
        return std::shared_ptr<PostilWindowController>(new PostilWindowController(std::move(service)));
    }

    int64_t currentScreenIndex() const override { return currentScreenIndex_; }
    void setCurrentScreenIndex(int64_t index) override { currentScreenIndex_ = index; }
    mk::Rect windowRect() const override { return windowRect_; }
    void setWindowRect(mk::Rect rect) override { windowRect_ = rect; }

    // Sized to its screen on first use (0 x 0 for a screen that is gone).
    std::shared_ptr<BaseWindow> window()
    {
        if (!window_) {
            mk::Rect screen = currentScreenIndex_ < 0 ? mk::Rect() : mk::Screen::frameOf(currentScreenIndex_);
            window_ = std::make_shared<BaseWindow>(mk::Rect(mk::Point{}, screen.size),
                                                   mk::Window::kStyleNonactivatingPanel, 0, false);
        }
        return window_;
    }

    // Does nothing until its window lands, so the view is ready at once.
    void initPostilCompletion(const std::function<void()>& completion)
    {
        if (completion) completion();
    }
    // Does nothing until its window lands.
    void postilHiden() {}
    // Does nothing until its window lands.
    void functionActive(bool active) { isActive_ = active; }
    bool isActive() const { return isActive_; }
    // Does nothing until its window lands.
    void resize() {}
    // Does nothing until its window lands.
    void refreshPostilLineWidthRealTime(bool realTime) { lineWidthRealTime_ = realTime; }
    // Does nothing until its window lands; the calls are counted.
    void refreshPostilView() { ++postilViewRefreshes_; }
    int postilViewRefreshes() const { return postilViewRefreshes_; }
    // Does nothing until its window lands; the flags are kept. The remote's Do key calls it on the
    // report thread, the mouse on the main thread.
    void postilStart(bool start)
    {
        std::lock_guard<std::mutex> lock(postilStartsMutex_);
        postilStarts_.push_back(start);
    }
    std::vector<bool> postilStarts() const
    {
        std::lock_guard<std::mutex> lock(postilStartsMutex_);
        return postilStarts_;
    }

    // Do nothing until the window lands; the points are kept.
    void refreshPostilPoint(mk::Point point, bool /*isMouseAction*/) { drawPoint_ = point; }
    void postilStartAtPoint(mk::Point point, bool /*isMouseAction*/)
    {
        startPoint_ = point;
        drawPoint_ = point;
    }
    void postilEndAtPoint(mk::Point point, bool /*isMouseAction*/) { endPoint_ = point; }
    mk::Point drawPoint() const { return drawPoint_; }

    std::optional<mk::Point> startPoint() const { return startPoint_; }
    std::optional<mk::Point> endPoint() const { return endPoint_; }
    std::optional<bool> lineWidthRealTime() const { return lineWidthRealTime_; }

private:
    explicit PostilWindowController(std::shared_ptr<FunctionSetService> service)
        : service_(std::move(service))
    {
    }

    std::shared_ptr<FunctionSetService> service_;
    int64_t currentScreenIndex_ = 0;
    mk::Rect windowRect_;
    std::shared_ptr<BaseWindow> window_;
    mk::Point drawPoint_;
    std::optional<mk::Point> startPoint_;
    std::optional<mk::Point> endPoint_;
    std::optional<bool> lineWidthRealTime_;
    bool isActive_ = false;
    int postilViewRefreshes_ = 0;
    mutable std::mutex postilStartsMutex_;
    std::vector<bool> postilStarts_;
};
