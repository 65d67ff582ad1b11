#include "macos/platform/LayoutConstraint.h"

namespace mk {

LayoutConstraint::LayoutConstraint(const std::shared_ptr<View>& item, Attribute attribute, double constant)
    : item_(item), attribute_(attribute), constant_(constant)
{
    if (attribute == Attribute::Width || attribute == Attribute::Height) setConstant(constant);
}

void LayoutConstraint::setConstant(double constant)
{
    constant_ = constant;
    auto view = item_.lock();
    if (!view) return;
    const Rect f = view->frame();
    if (attribute_ == Attribute::Width) {
        view->setFrame(Rect(f.minX(), f.minY(), constant, f.height()));
    } else if (attribute_ == Attribute::Leading) {
        view->setFrameOrigin(Point{constant, f.minY()});
    } else if (attribute_ == Attribute::Trailing) {
        // Without a superview there is no edge to hold to yet.
        if (auto superview = view->superview())
            view->setFrameOrigin(Point{superview->bounds().width() - constant - f.width(), f.minY()});
    } else {
        view->setFrame(Rect(f.minX(), f.midY() - constant / 2, f.width(), constant));
    }
}

}  // namespace mk
