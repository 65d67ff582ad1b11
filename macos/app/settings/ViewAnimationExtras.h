// NSView(Animation): a view's frame or alpha value moved over a duration in seconds through its
// animator.
#pragma once

#include <memory>

#include "macos/platform/View.h"

void AnimationToLocation(const std::shared_ptr<mk::View>& view, mk::Rect frame, double seconds);
void AnimationWithAlpha(const std::shared_ptr<mk::View>& view, double alpha, double seconds);
