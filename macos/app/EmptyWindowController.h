// The blank-screen window on one screen. Does nothing until its window lands: it keeps its screen, its
// rectangle and a plain overlay window sized to the rectangle, for the central controller to hide.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "macos/app/BaseWindow.h"
#include "macos/app/BaseWindowControllerPrivate.h"
#include "macos/platform/Geometry.h"

class EmptyWindowController : public BaseWindowControllerPrivate {
public:
    EmptyWindowController() = default;

    int64_t currentScreenIndex() const override { return currentScreenIndex_; }
    void setCurrentScreenIndex(int64_t index) override { currentScreenIndex_ = index; }
    mk::Rect windowRect() const override { return windowRect_; }
    void setWindowRect(mk::Rect rect) override { windowRect_ = rect; }

    std::shared_ptr<BaseWindow> window()
    {
        if (!window_) {
            window_ = std::make_shared<BaseWindow>(mk::Rect(mk::Point{}, windowRect_.size),
                                                   mk::Window::kStyleNonactivatingPanel, 0, false);
        }
        return window_;
    }

    // Does nothing until its window lands; the calls are counted.
    void windowShow() { ++windowShows_; }
    // Does nothing until its window lands, so there is nothing to slide out: the completion runs at once.
    void windowHidenCompletion(const std::function<void()>& completion)
    {
        ++windowHides_;
        if (completion) completion();
    }
    int windowShows() const { return windowShows_; }
    int windowHides() const { return windowHides_; }

private:
    int64_t currentScreenIndex_ = 0;
    mk::Rect windowRect_;
    std::shared_ptr<BaseWindow> window_;
    int windowShows_ = 0;
    int windowHides_ = 0;
};
