// A view: a rectangle in its superview, with subviews. A headless model: properties only, nothing is
// drawn. Like every interface object it belongs to the main thread: a change from elsewhere is
// reported (MainThreadChecker).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "macos/platform/Geometry.h"

namespace mk {

class Window;

class View : public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = Rect());
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin) { setFrame(Rect(origin, frame_.size)); }
    void setFrameSize(Size size) { setFrame(Rect(frame_.origin, size)); }
    Rect bounds() const { return Rect(Point{}, frame_.size); }

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    // Hidden itself or under a hidden superview.
    bool isHiddenOrHasHiddenAncestor() const;
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    bool needsDisplay() const { return needsDisplay_; }
    void setNeedsDisplay(bool needs);

    // Takes the view from its former superview first.
    void addSubview(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    // The window whose content view is this view's root; null when none.
    Window* window() const;
    // This view or the first descendant, depth first, with the tag.
    std::shared_ptr<View> viewWithTag(int64_t tag);

private:
    friend class Window;

    Rect frame_;
    bool hidden_ = false;
    double alpha_ = 1.0;
    int64_t tag_ = 0;
    bool needsDisplay_ = false;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<View> superview_;
    // Set on the content view by its window, cleared when either goes.
    Window* window_ = nullptr;
};

}  // namespace mk
