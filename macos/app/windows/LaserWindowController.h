// The laser's window on one screen: a clear overlay that lets the mouse through and, on the screen
// where the laser is active, holds the laser spot.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/windows/BaseWindow.h"
#include "macos/app/windows/BaseWindowControllerPrivate.h"
#include "macos/app/windows/LaserView.h"
#include "macos/platform/Color.h"
#include "macos/platform/Geometry.h"

class LaserWindowController : public BaseWindowControllerPrivate,
                              public std::enable_shared_from_this<LaserWindowController> {
public:
    static std::shared_ptr<LaserWindowController> initWithFunctionSetService(
        std::shared_ptr<FunctionSetService> service);

    // Made on first access, from any thread (the mouse step is then posted to the main queue); sized
    // to the screen of currentScreenIndex, 0 x 0 when that screen is gone.
    std::shared_ptr<BaseWindow> window();
    // Replaces the window by a fresh one of the screen's size.
    void initSubViews();

    // The rest runs on the main thread.
    // Prepares a show at a point of the window: fresh window when the screen's size changed, then the
    // spot's size, place and colour from the settings.
    void initLaserViewAtPoint(mk::Point point);
    void refreshLaserPoint(mk::Point point);
    void refreshLaserColor();
    // Yes: the spot fills the window; no: the window shows nothing.
    void functionActive(bool active);
    // 0 red, 1 green, anything else blue.
    static mk::Color colorWithColorType(uint64_t colorType);

    std::shared_ptr<LaserView> laserView();
    // Where the spot was last asked to be, and whether the window shows it.
    mk::Point laserPoint() { return laserView()->cursorPoint(); }
    bool isActive();
    // How often the colour was taken from the settings.
    int laserColorRefreshes() const { return laserColorRefreshes_; }

    explicit LaserWindowController(std::shared_ptr<FunctionSetService> service);

private:
    std::shared_ptr<FunctionSetService> functionSetService_;
    mutable std::mutex mutex_;
    std::shared_ptr<BaseWindow> window_;
    std::shared_ptr<LaserView> laserView_;
    int laserColorRefreshes_ = 0;
};
