// A window: frame, level, alpha, visibility, title and a content view. A headless model the program
// drives and tests inspect; main thread only (a change from elsewhere is reported, MainThreadChecker).
// Subclasses override what a panel changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "macos/platform/Color.h"
#include "macos/platform/Event.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/Image.h"
#include "macos/platform/View.h"

namespace mk {

class Window {
public:
    // Style mask bits and levels the program names.
    static constexpr uint64_t kStyleBorderless = 0;
    static constexpr uint64_t kStyleTitled = 1;
    static constexpr uint64_t kStyleClosable = 2;
    static constexpr uint64_t kStyleMiniaturizable = 4;
    static constexpr uint64_t kStyleResizable = 8;
    static constexpr uint64_t kStyleNonactivatingPanel = 128;
    static constexpr int64_t kNormalLevel = 0;

    // The frame equals the content rectangle: no title bar is modelled.
    explicit Window(Rect contentRect, uint64_t styleMask = kStyleBorderless);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin) { setFrame(Rect(origin, frame_.size)); }
    // Centres the window in the visible frame of screen 0.
    virtual void center();

    int64_t level() const { return level_; }
    virtual void setLevel(int64_t level);
    double alphaValue() const { return alpha_; }
    virtual void setAlphaValue(double alpha);
    Color backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const Color& color);
    bool isOpaque() const { return opaque_; }
    virtual void setOpaque(bool opaque);
    bool hasShadow() const { return hasShadow_; }
    virtual void setHasShadow(bool shadow);
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
    virtual void setIgnoresMouseEvents(bool ignores);
    bool acceptsMouseMovedEvents() const { return acceptsMouseMoved_; }
    virtual void setAcceptsMouseMovedEvents(bool accepts);
    uint64_t styleMask() const { return styleMask_; }
    virtual void setStyleMask(uint64_t mask);
    uint64_t collectionBehavior() const { return collectionBehavior_; }
    virtual void setCollectionBehavior(uint64_t behavior);
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);

    // As AppKit answers: a window with a title bar can become key and main, a borderless one not.
    virtual bool canBecomeKeyWindow() const;
    virtual bool canBecomeMainWindow() const;

    bool isVisible() const { return visible_; }
    virtual void setIsVisible(bool visible);
    virtual void orderFront();
    // Headless there is no other application to be in front of: the same as orderFront.
    virtual void orderFrontRegardless();
    virtual void orderOut() { setIsVisible(false); }
    // Becomes key only when canBecomeKeyWindow says so.
    virtual void makeKeyAndOrderFront();
    bool isKeyWindow() const { return key_; }
    // Grows with every orderFront of any window: the larger, the nearer the front within a level.
    uint64_t frontOrder() const { return frontOrder_; }
    bool isMiniaturized() const { return miniaturized_; }
    virtual void miniaturize();
    virtual void deminiaturize();

    // The close button: closes unless shouldClose (the delegate's answer) says no.
    void setShouldClose(std::function<bool(Window&)> shouldClose) { shouldClose_ = std::move(shouldClose); }
    // Told before the window miniaturises (the delegate's windowWillMiniaturize).
    void setWillMiniaturize(std::function<void(Window&)> willMiniaturize)
    {
        willMiniaturize_ = std::move(willMiniaturize);
    }
    virtual void performClose();
    virtual void close();

    std::shared_ptr<View> contentView() const { return contentView_; }
    virtual void setContentView(std::shared_ptr<View> view);
    int64_t windowNumber() const { return windowNumber_; }

    bool isMovableByWindowBackground() const { return movableByBackground_; }
    virtual void setMovableByWindowBackground(bool movable);
    // NSWindowAnimationBehavior; 0 = the default.
    int64_t animationBehavior() const { return animationBehavior_; }
    virtual void setAnimationBehavior(int64_t behavior);
    // An appearance name ("NSAppearanceNameVibrantLight"); "" = the system's.
    const std::string& appearanceName() const { return appearance_; }
    virtual void setAppearanceName(const std::string& name);
    void invalidateShadow();
    int shadowInvalidations() const { return shadowInvalidations_; }
    // The full-screen button's action. Headless nothing enters full screen: a window whose
    // collection behaviour says "no full screen" (512) stays, others only count the request.
    virtual void toggleFullScreen();
    int fullScreenToggles() const { return fullScreenToggles_; }

    // --- Pixels ---
    // The window's picture at the scale (the screen's backing factor): its background colour, then
    // its view tree. Kept between displays; display() redraws only what views marked as needing it,
    // or everything when the size or scale changed or the window was never drawn.
    const Image& display(double scale = 1.0);
    // Marks the whole window for the next display.
    void setViewsNeedDisplay();
    // The area (content coordinates) the next display redraws; empty when nothing is marked.
    Rect dirtyRect() const { return dirty_; }
    // The area the last display redrew (content coordinates).
    Rect lastDisplayedRect() const { return lastDisplayed_; }
    // Adds to the area the next display redraws (views call it through setNeedsDisplayInRect).
    void markDirty(Rect rect);

    // --- Input ---
    View* firstResponder() const { return firstResponder_.lock().get(); }
    // A view that does not accept it is refused; null resigns.
    bool makeFirstResponder(View* view);
    void invalidateCursorRectsForView(View* view);
    int cursorRectInvalidations() const { return cursorInvalidations_; }
    // Delivers an event (location in content coordinates) after the local monitors: mouse events
    // to the deepest view under the point, key events to the first responder, moves also as
    // entered and exited to the tracking areas' owners. False when a monitor swallowed it or the
    // window ignores mouse events.
    bool sendEvent(const Event& event);

protected:
    // Property changes during a subclass's initialiser are not changes of a shown window: no
    // main-thread report (a window may be made elsewhere).
    void setInitializing(bool initializing) { initializing_ = initializing; }
    void check(const char* api) const;

private:
    Rect frame_;
    uint64_t styleMask_;
    int64_t level_ = kNormalLevel;
    double alpha_ = 1.0;
    Color backgroundColor_ = Color::rgba(0.93, 0.93, 0.93, 1.0);
    bool opaque_ = true;
    bool hasShadow_ = true;
    bool ignoresMouseEvents_ = false;
    bool acceptsMouseMoved_ = false;
    uint64_t collectionBehavior_ = 0;
    std::string title_;
    bool visible_ = false;
    bool key_ = false;
    bool miniaturized_ = false;
    uint64_t frontOrder_ = 0;
    std::function<bool(Window&)> shouldClose_;
    std::function<void(Window&)> willMiniaturize_;
    std::shared_ptr<View> contentView_;
    int64_t windowNumber_;
    bool movableByBackground_ = true;
    int64_t animationBehavior_ = 0;
    std::string appearance_;
    int shadowInvalidations_ = 0;
    int fullScreenToggles_ = 0;
    bool initializing_ = false;
    Image backing_;
    Rect dirty_;
    bool everDisplayed_ = false;
    Rect lastDisplayed_;
    std::weak_ptr<View> firstResponder_;
    std::weak_ptr<View> hovered_;
    // The view a left press went to: the drag and the release follow it there, as AppKit does.
    std::weak_ptr<View> mouseDownView_;
    int cursorInvalidations_ = 0;

    friend class View;
    // A view leaving the window cannot stay first responder: the one inside the leaving subtree
    // resigns and the window keeps none, as the system's window does when it loses the view.
    void resignFirstResponderInside(View& leaving);
};

}  // namespace mk
