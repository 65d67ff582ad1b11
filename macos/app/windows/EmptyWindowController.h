// The blank screen of one screen: a colour or the user's picture (white around it) that slides in
// from the right and out to the right. Main thread only, as its window.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "macos/app/windows/BaseWindow.h"
#include "macos/app/windows/BaseWindowControllerPrivate.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/ImageView.h"

class EmptyWindowController : public BaseWindowControllerPrivate,
                              public std::enable_shared_from_this<EmptyWindowController> {
public:
    static constexpr uint64_t kSlideMs = 300;

    // The window, made on first access; sized to the screen of currentScreenIndex, 0 x 0 when that
    // screen is gone. Off the main thread its views are set up on the main queue.
    std::shared_ptr<BaseWindow> window();
    bool isWindowLoaded() const;
    // Replaces the window by a fresh one holding the picture view.
    void initSubViews();

    // Fills the window with the chosen picture or colour (read now, so a new setting shows at the next
    // blank screen) and slides the content in from the right.
    void windowShow();
    // Slides the content out to the right; the completion (may be empty) runs on the main queue when
    // the slide has ended, unless the blank screen was shown again meanwhile.
    void windowHidenCompletion(const std::function<void()>& completion);

    std::shared_ptr<mk::ImageView> backGroundImageView() const;
    int windowShows() const { return windowShows_.load(); }
    int windowHides() const { return windowHides_.load(); }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<BaseWindow> window_;
    std::shared_ptr<mk::ImageView> backGroundImageView_;
    std::atomic<int> windowShows_{0};
    std::atomic<int> windowHides_{0};
};
