// A window: frame, level, alpha, visibility, title and a content view. A headless model the program
// drives and tests inspect; main thread only (a change from elsewhere is reported, MainThreadChecker).
// Subclasses override what a panel changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "macos/platform/Color.h"
#include "macos/platform/Geometry.h"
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
};

}  // namespace mk
