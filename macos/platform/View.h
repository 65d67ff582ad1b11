// A view: a rectangle in its superview (origin at the bottom left, y up), with subviews. A view may
// have a layer (background, corner radius, mask) and draws itself in drawRect; its window renders the
// tree into pixels (Window::display). Input reaches it through its window (Window::sendEvent). Like
// every interface object it belongs to the main thread: a change from elsewhere is reported
// (MainThreadChecker).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "macos/platform/Event.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/Layer.h"

namespace mk {

class GraphicsContext;
class Window;

// NSTrackingArea: a rectangle of the view (empty with kTrackingInVisibleRect: the visible rectangle)
// whose entered, exited and moved events go to the owner.
struct TrackingArea {
    static constexpr uint64_t kMouseEnteredAndExited = 0x01;
    static constexpr uint64_t kMouseMoved = 0x02;
    static constexpr uint64_t kCursorUpdate = 0x04;
    static constexpr uint64_t kActiveWhenFirstResponder = 0x10;
    static constexpr uint64_t kActiveInKeyWindow = 0x20;
    static constexpr uint64_t kActiveInActiveApp = 0x40;
    static constexpr uint64_t kActiveAlways = 0x80;
    static constexpr uint64_t kAssumeInside = 0x100;
    static constexpr uint64_t kInVisibleRect = 0x200;
    static constexpr uint64_t kEnabledDuringMouseDrag = 0x400;

    Rect rect;
    uint64_t options = 0;
};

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
    // NSUserInterfaceItemIdentification.
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(const std::string& identifier) { identifier_ = identifier; }
    // NSFocusRingType: 0 default, 1 none, 2 exterior.
    int focusRingType() const { return focusRingType_; }
    void setFocusRingType(int type) { focusRingType_ = type; }
    // Constraints holding all four edges equal to the superview's: the frame follows the
    // superview's bounds from the moment the view is in one.
    bool isPinnedToSuperviewEdges() const { return pinnedToEdges_; }
    void setPinnedToSuperviewEdges(bool pinned);
    // Constraints holding the view's centre on the superview's centre, its size kept.
    bool isPinnedToSuperviewCenter() const { return pinnedToCenter_; }
    void setPinnedToSuperviewCenter(bool pinned);
    bool needsDisplay() const { return needsDisplay_; }
    // Yes marks the whole view.
    void setNeedsDisplay(bool needs);
    // Marks a part of the view (its own coordinates) for the next display of its window.
    void setNeedsDisplayInRect(Rect rect);

    // Layer backing: the layer is made on the first yes and kept.
    bool wantsLayer() const { return layer_ != nullptr; }
    void setWantsLayer(bool wants);
    // Null without layer backing.
    const std::shared_ptr<Layer>& layer() const { return layer_; }
    // Subviews and drawing are cut at the bounds (NSView clipsToBounds).
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }

    // The view's own painting, in its coordinates, over its layer's background and under its
    // subviews; dirtyRect is the part being redrawn. GraphicsContext::current() is the same context.
    virtual void drawRect(GraphicsContext& context, Rect dirtyRect);
    // Draws the view and its subviews into the context, whose origin is the superview's.
    void renderTree(GraphicsContext& context, Rect dirtyInSuperview);

    // Takes the view from its former superview first.
    void addSubview(const std::shared_ptr<View>& view);
    // Directly above or below another subview; at the top (above) or bottom (below) without one.
    void addSubviewPositioned(const std::shared_ptr<View>& view, bool above, const View* relativeTo);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    // The window whose content view is this view's root; null when none.
    Window* window() const;
    // This view or its nearest descendant with the tag (level by level), as the system looks it up.
    std::shared_ptr<View> viewWithTag(int64_t tag);
    // Told before the view joins or leaves a window (null: leaves).
    virtual void viewWillMoveToWindow(Window* newWindow);

    // A rectangle of this view in its window's content coordinates, and back.
    Rect convertRectToWindow(Rect rect) const;
    Point convertPointFromWindow(Point point) const;
    // The deepest visible view under the point (superview coordinates); null when outside.
    std::shared_ptr<View> hitTest(Point pointInSuperview);

    void addTrackingArea(const TrackingArea& area) { trackingAreas_.push_back(area); }
    void removeAllTrackingAreas() { trackingAreas_.clear(); }
    const std::vector<TrackingArea>& trackingAreas() const { return trackingAreas_; }

    // Input (NSResponder); the defaults pass the event up to the superview.
    virtual bool acceptsFirstResponder() const { return false; }
    // NSResponder's answer to a request to become first responder: yes.
    virtual bool becomeFirstResponder() { return true; }
    // Asked before another view takes over; no keeps the first responder.
    virtual bool resignFirstResponder() { return true; }
    virtual void mouseDown(const Event& event);
    virtual void mouseUp(const Event& event);
    virtual void mouseDragged(const Event& event);
    virtual void mouseMoved(const Event& event);
    virtual void mouseEntered(const Event& event);
    virtual void mouseExited(const Event& event);
    virtual void rightMouseDown(const Event& event);
    virtual void rightMouseUp(const Event& event);
    virtual void scrollWheel(const Event& event);
    virtual void keyDown(const Event& event);
    virtual void keyUp(const Event& event);
    virtual void flagsChanged(const Event& event);
    // Routes an event to the handler of its type.
    void dispatchEvent(const Event& event);

protected:
    // setNeedsDisplayInRect without the main-thread report: the change that caused it reported.
    void markNeedsDisplay(Rect rect);
    // Where the subviews' coordinates start inside this view (a scroll view shifts them).
    virtual Point subviewOrigin() const { return Point{}; }

private:
    friend class Window;
    void propagateWillMoveToWindow(Window* newWindow);
    // Takes the place its pins give it in the superview's bounds.
    void followSuperview();

    Rect frame_;
    bool hidden_ = false;
    double alpha_ = 1.0;
    int64_t tag_ = 0;
    std::string identifier_;
    int focusRingType_ = 0;
    bool pinnedToEdges_ = false;
    bool pinnedToCenter_ = false;
    bool needsDisplay_ = false;
    bool clipsToBounds_ = false;
    std::shared_ptr<Layer> layer_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<View> superview_;
    std::vector<TrackingArea> trackingAreas_;
    // Set on the content view by its window, cleared when either goes.
    Window* window_ = nullptr;
};

}  // namespace mk
