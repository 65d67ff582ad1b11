/*
 * Both functions turn a duration in seconds into whole milliseconds through one shared helper,
 * then hand the view to the platform's animation.
 */
#include "macos/app/settings/ViewAnimationExtras.h"

#include <cmath>

#include "macos/platform/ViewAnimation.h"

namespace {

// Rounds to the nearest millisecond, so 0.25 gives 250; zero, negative and NaN durations all give
// 0.
uint64_t Milliseconds(double seconds) { return seconds > 0 ? static_cast<uint64_t>(std::llround(seconds * 1000.0)) : 0; }

}  // namespace

void AnimationToLocation(const std::shared_ptr<mk::View>& view, mk::Rect frame, double seconds)
{
    mk::ViewAnimation::animateFrame(view, frame, Milliseconds(seconds));
}

void AnimationWithAlpha(const std::shared_ptr<mk::View>& view, double alpha, double seconds)
{
    mk::ViewAnimation::animateAlphaValue(view, alpha, Milliseconds(seconds));
}
