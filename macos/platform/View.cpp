#include "macos/platform/View.h"

#include <algorithm>

#include "macos/platform/MainThreadChecker.h"

namespace mk {

View::View(Rect frame) : frame_(frame) {}

View::~View()
{
    for (auto& child : subviews_) child->superview_.reset();
}

void View::setFrame(const Rect& frame)
{
    MainThreadChecker::check("View::setFrame");
    frame_ = frame;
    needsDisplay_ = true;
}

void View::setHidden(bool hidden)
{
    MainThreadChecker::check("View::setHidden");
    hidden_ = hidden;
}

void View::setAlphaValue(double alpha)
{
    MainThreadChecker::check("View::setAlphaValue");
    alpha_ = alpha;
}

void View::setNeedsDisplay(bool needs)
{
    MainThreadChecker::check("View::setNeedsDisplay");
    needsDisplay_ = needs;
}

bool View::isHiddenOrHasHiddenAncestor() const
{
    if (hidden_) return true;
    auto parent = superview_.lock();
    return parent && parent->isHiddenOrHasHiddenAncestor();
}

void View::addSubview(const std::shared_ptr<View>& view)
{
    MainThreadChecker::check("View::addSubview");
    if (!view || view.get() == this) return;
    view->removeFromSuperview();
    view->superview_ = weak_from_this();
    subviews_.push_back(view);
}

void View::removeFromSuperview()
{
    MainThreadChecker::check("View::removeFromSuperview");
    auto parent = superview_.lock();
    superview_.reset();
    if (!parent) return;
    auto& list = parent->subviews_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; }),
               list.end());
}

Window* View::window() const
{
    const View* root = this;
    while (auto parent = root->superview_.lock()) root = parent.get();
    return root->window_;
}

std::shared_ptr<View> View::viewWithTag(int64_t tag)
{
    if (tag_ == tag) return shared_from_this();
    for (auto& child : subviews_) {
        if (auto found = child->viewWithTag(tag)) return found;
    }
    return nullptr;
}

}  // namespace mk
