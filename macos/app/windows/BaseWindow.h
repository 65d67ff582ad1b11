// The overlay panel every function window is: borderless, non-activating, clear, on every space and
// beside full-screen applications, above normal windows until its creator raises it further.
#pragma once

#include <cstdint>

#include "macos/platform/Geometry.h"
#include "macos/platform/Screen.h"
#include "macos/platform/Window.h"

class BaseWindow : public mk::Window {
public:
    static constexpr int64_t kOverlayLevel = 1000;
    // Where the functions and the HUD are raised: above everything the window server shows,
    // full-screen slide shows included.
    static constexpr int64_t kTopLevel = 2147483631;
    static constexpr uint64_t kOverlayCollectionBehavior = 769;  // all spaces, full-screen auxiliary, none
    static constexpr int64_t kAnimationBehaviorAlertPanel = 5;
    static constexpr int64_t kAnimationBehaviorNone = 2;
    static constexpr const char* kAppearanceVibrantLight = "NSAppearanceNameVibrantLight";

    // The program's initialiser: whatever style is passed, the panel ends non-activating at level
    // 1000. Safe to call off the main thread (nothing shown changes).
    BaseWindow(mk::Rect contentRect, uint64_t styleMask, uint64_t backing, bool defer);
    // The screen-taking initialiser: the same without the level and style steps, alert-panel
    // animation.
    BaseWindow(mk::Rect contentRect, uint64_t styleMask, uint64_t backing, bool defer,
               const mk::Screen& screen);

    bool canBecomeKeyWindow() const override { return true; }
    bool canBecomeMainWindow() const override { return true; }

private:
    void applyOverlayLook(bool levelAndStyle, int64_t animation);
};
