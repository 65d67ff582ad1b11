// The laser dot's window on one screen. Does nothing until its window lands: it keeps its screen, its
// rectangle and a plain overlay window for the central controller to place, show and hide, and
// remembers the last dot position it was given.
#pragma once

#include <cstdint>
#include <memory>

#include "macos/app/BaseWindow.h"
#include "macos/app/BaseWindowControllerPrivate.h"
#include "macos/app/FunctionSetService.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/Screen.h"

class LaserWindowController : public BaseWindowControllerPrivate {
public:
    static std::shared_ptr<LaserWindowController> initWithFunctionSetService(
        std::shared_ptr<FunctionSetService> service)
    {
        return std::shared_ptr<LaserWindowController>(new LaserWindowController(std::move(service)));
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

    // Does nothing until its window lands; the point is kept.
    void initLaserViewAtPoint(mk::Point point) { laserPoint_ = point; }
    // Does nothing until its window lands; the point is kept.
    void refreshLaserPoint(mk::Point point) { laserPoint_ = point; }
    // Does nothing until its window lands.
    void functionActive(bool active) { isActive_ = active; }
    // Does nothing until its window lands; the calls are counted.
    void refreshLaserColor() { ++laserColorRefreshes_; }
    int laserColorRefreshes() const { return laserColorRefreshes_; }

    mk::Point laserPoint() const { return laserPoint_; }
    bool isActive() const { return isActive_; }

private:
    explicit LaserWindowController(std::shared_ptr<FunctionSetService> service) : service_(std::move(service))
    {
    }

    std::shared_ptr<FunctionSetService> service_;
    int64_t currentScreenIndex_ = 0;
    mk::Rect windowRect_;
    std::shared_ptr<BaseWindow> window_;
    mk::Point laserPoint_;
    bool isActive_ = false;
    int laserColorRefreshes_ = 0;
};
