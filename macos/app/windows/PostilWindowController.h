// The annotation on one screen: a frozen picture of the screen with strokes drawn over it from the
// remote or the mouse. Four stacked windows move and show as one; from the top: the pen, the strokes,
// the nearly clear window the central controller places, the frozen picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/windows/BaseWindow.h"
#include "macos/app/windows/BaseWindowControllerPrivate.h"
#include "macos/app/windows/DrawView.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/ImageView.h"

// A window that carries child windows along: they take its frame, level and visibility and keep
// their places just below or above it.
class PostilWindow : public BaseWindow {
public:
    enum class Ordered { Below, Above };
    using BaseWindow::BaseWindow;

    void addChildWindow(std::shared_ptr<BaseWindow> child, Ordered ordered);
    const std::vector<std::shared_ptr<BaseWindow>>& childWindows() const { return children_; }

    void setFrame(const mk::Rect& frame) override;
    void setLevel(int64_t level) override;
    void setIsVisible(bool visible) override;
    void orderFront() override;

private:
    std::vector<std::shared_ptr<BaseWindow>> children_;
    std::vector<Ordered> order_;
};

class PostilWindowController : public BaseWindowControllerPrivate,
                               public std::enable_shared_from_this<PostilWindowController> {
public:
    static constexpr double kPenSize = 20.0;

    static std::shared_ptr<PostilWindowController> initWithFunctionSetService(
        std::shared_ptr<FunctionSetService> service);

    // The nearly clear window the central controller places; the four windows are made on first use
    // (main thread), sized to screen currentScreenIndex (0 x 0 for a screen that is gone).
    std::shared_ptr<PostilWindow> window();
    std::shared_ptr<BaseWindow> backImageWindow();
    std::shared_ptr<BaseWindow> drawWindow();
    std::shared_ptr<BaseWindow> mouseWindow();
    void initSubViews();
    void resize();

    std::shared_ptr<mk::ImageView> backImageView();
    std::shared_ptr<DrawView> drawView();
    std::shared_ptr<mk::ImageView> mouseImageView();

    // Freezes the screen, clears the strokes and applies the settings, then calls the completion.
    // Without a completion only the window size is checked.
    void initPostilCompletion(const std::function<void()>& completion);
    // Posted to the main thread from others, as the next two.
    void refreshPostilView();
    void postilStartAtPoint(mk::Point point, bool isMouseAction);
    void refreshPostilPoint(mk::Point point, bool isMouseAction);
    void postilEndAtPoint(mk::Point point, bool isMouseAction);
    void updatePenPosition(mk::Point point);
    // The remote's Do key calls it on the report thread: the drawing switch is then posted to the
    // main thread.
    void postilStart(bool start);
    void postilHiden();
    void functionActive(bool active);
    void refreshPostilLineWidthRealTime(bool realTime);

    // The last point given to refreshPostilPoint.
    mk::Point drawPoint() const;

    // What the central controller asked, for its tests.
    int postilViewRefreshes() const;
    std::vector<bool> postilStarts() const;
    std::optional<mk::Point> startPoint() const;
    std::optional<mk::Point> endPoint() const;
    std::optional<bool> lineWidthRealTime() const;

    explicit PostilWindowController(std::shared_ptr<FunctionSetService> service);

private:
    // Now on the main thread, else posted there while the controller lives.
    void onMain(const std::function<void(PostilWindowController&)>& work);
    // The annotation settings onto the draw view (refreshPostilView without being counted).
    void applySettings();

    std::shared_ptr<FunctionSetService> functionSetService_;
    mutable std::mutex mutex_;
    mk::Point drawPoint_;

    // Main thread.
    std::shared_ptr<PostilWindow> window_;
    std::shared_ptr<BaseWindow> backImageWindow_;
    std::shared_ptr<BaseWindow> drawWindow_;
    std::shared_ptr<BaseWindow> mouseWindow_;
    std::shared_ptr<mk::ImageView> backImageView_;
    std::shared_ptr<DrawView> drawView_;
    std::shared_ptr<mk::ImageView> mouseImageView_;

    int postilViewRefreshes_ = 0;
    std::vector<bool> postilStarts_;
    std::optional<mk::Point> startPoint_;
    std::optional<mk::Point> endPoint_;
    std::optional<bool> lineWidthRealTime_;
};
