#include "macos/platform/LayoutConstraint.h"

namespace mk {

LayoutConstraint::LayoutConstraint(const std::shared_ptr<View>& item, Attribute attribute, double constant)
    : item_(item), attribute_(attribute), constant_(constant)
{
    setConstant(constant);
}

void LayoutConstraint::setConstant(double constant)
{
    constant_ = constant;
    auto view = item_.lock();
    if (!view) return;
    const Rect f = view->frame();
    if (attribute_ == Attribute::Width) {
        view->setFrame(Rect(f.minX(), f.minY(), constant, f.height()));
    } else {
        view->setFrame(Rect(f.minX(), f.midY() - constant / 2, f.width(), constant));
    }
}

}  // namespace mk
