#include "macos/app/settings/ViewAnimationExtras.h"

#include <cmath>

#include "macos/platform/ViewAnimation.h"

void AnimationToLocation(const std::shared_ptr<mk::View>& view, mk::Rect frame, double seconds)
{
    const double ms = seconds > 0 ? std::lround(seconds * 1000.0) : 0.0;
    mk::ViewAnimation::animateFrame(view, frame, static_cast<uint64_t>(ms));
}
