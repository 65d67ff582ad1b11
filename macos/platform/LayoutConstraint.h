// A constraint (NSLayoutConstraint) with a constant the program changes: on a width or a height, or on
// the distance of the view's leading (left) or trailing (right) edge from the same edge of its
// superview. Setting the constant changes the view at once: a width keeps the left edge, a height the
// middle, an edge distance moves the view keeping its size. The interface places the view where its
// constants say, so an edge constraint moves nothing until it is changed. Edge constraints holding a
// view to all four edges are View::setPinnedToSuperviewEdges. Main thread only.
#pragma once

#include <memory>

#include "macos/platform/View.h"

namespace mk {

class LayoutConstraint {
public:
    enum class Attribute { Width, Height, Leading, Trailing };

    LayoutConstraint(const std::shared_ptr<View>& item, Attribute attribute, double constant);

    Attribute attribute() const { return attribute_; }
    double constant() const { return constant_; }
    void setConstant(double constant);
    std::shared_ptr<View> firstItem() const { return item_.lock(); }

private:
    std::weak_ptr<View> item_;
    Attribute attribute_;
    double constant_;
};

}  // namespace mk
