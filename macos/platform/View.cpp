#include "macos/platform/View.h"

#include <algorithm>

namespace mk {

View::View(Rect frame) : frame_(frame) {}

View::~View()
{
    for (auto& child : subviews_) child->superview_.reset();
}

void View::setFrame(const Rect& frame)
{
    frame_ = frame;
    needsDisplay_ = true;
}

bool View::isHiddenOrHasHiddenAncestor() const
{
    if (hidden_) return true;
    auto parent = superview_.lock();
    return parent && parent->isHiddenOrHasHiddenAncestor();
}

void View::addSubview(const std::shared_ptr<View>& view)
{
    if (!view || view.get() == this) return;
    view->removeFromSuperview();
    view->superview_ = weak_from_this();
    subviews_.push_back(view);
}

void View::removeFromSuperview()
{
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
