// A size constraint (NSLayoutConstraint on a width or a height) with a constant the program changes.
// Setting the constant resizes the view at once: a width keeps the left edge, a height the middle.
// Edge constraints to the superview are View::setPinnedToSuperviewEdges. Main thread only.
#pragma once

#include <memory>

#include "macos/platform/View.h"

namespace mk {

class LayoutConstraint {
public:
    enum class Attribute { Width, Height };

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
