// A view's frame or its alpha value moved over a duration (the animator proxy inside an animation context), stepped on
// the main run loop by the clock seam, so a test's manual clock sees every frame between. Linear
// pacing; the last step lands on the target at exactly the duration. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "macos/platform/Geometry.h"
#include "macos/platform/View.h"

namespace mk {

class ViewAnimation {
public:
    // About one display refresh.
    static constexpr uint64_t kStepMs = 16;

    // Moves the view's frame from where it is now to `to`. A later animation of the same view takes
    // over from where this one stands; a frame set directly (also by the window's resize) stops it
    // there. A duration of 0 sets the frame at once.
    static void animateFrame(const std::shared_ptr<View>& view, Rect to, uint64_t durationMs);
    static bool isAnimating(const View& view);
    // The same for the alpha value, apart from any frame animation of the view.
    static void animateAlphaValue(const std::shared_ptr<View>& view, double to, uint64_t durationMs);
    static bool isAnimatingAlphaValue(const View& view);
};

}  // namespace mk
