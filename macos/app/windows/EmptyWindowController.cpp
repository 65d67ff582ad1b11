/*
 * Covers one screen with a blank window whose content is a picture or a plain colour. The window
 * and its picture view are built together on first access and swapped under one mutex, while view
 * work is left to the main thread. A show reads the settings, fills the content and animates it
 * in. A hide animates it out and reports back once the slide time is over. The count of shows
 * links the two, letting a late hide notice that it has been overtaken.
 */
#include "macos/app/windows/EmptyWindowController.h"

#include <optional>
#include <string>

#include "macos/app/services/ColorModel.h"
#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Image.h"
#include "macos/platform/Screen.h"
#include "macos/platform/ViewAnimation.h"

std::shared_ptr<BaseWindow> EmptyWindowController::window()
{
    {
        // The lock ends with this block because initSubViews takes the same non-recursive mutex;
        // holding it across that call would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        if (window_) return window_;
    }
    initSubViews();
    std::lock_guard<std::mutex> lock(mutex_);
    return window_;
}

bool EmptyWindowController::isWindowLoaded() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return window_ != nullptr;
}

std::shared_ptr<mk::ImageView> EmptyWindowController::backGroundImageView() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return backGroundImageView_;
}

void EmptyWindowController::initSubViews()
{
    const mk::Size size = FrameOfScreen(currentScreenIndex()).size;
    auto fresh = std::make_shared<BaseWindow>(mk::Rect(mk::Point{}, size), BaseWindow::kStyleNonactivatingPanel, 0,
                                              false);
    auto imageView = std::make_shared<mk::ImageView>(mk::Rect(mk::Point{}, size));
    std::shared_ptr<BaseWindow> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = window_;
        window_ = fresh;
        backGroundImageView_ = imageView;
    }
    std::weak_ptr<BaseWindow> weakWindow = fresh;
    // The old window is held strongly so that it can still be ordered out when this runs later.
    // The new one is held weakly, so a window replaced in the meantime is left alone.
    auto finish = [weakWindow, imageView, old] {
        // A replaced blank screen left up would cover its screen for good.
        if (old && old->isVisible()) old->orderOut();
        std::shared_ptr<BaseWindow> window = weakWindow.lock();
        if (!window) return;
        imageView->setImageScaling(mk::ImageView::kScaleProportionallyUpOrDown);
        window->contentView()->addSubview(imageView);
        window->contentView()->setWantsLayer(true);
    };
    if (mk::DispatchQueue::isMainThread()) {
        finish();
    } else {
        mk::DispatchQueue::main().async(finish);
    }
}

void EmptyWindowController::windowShow()
{
    // Counted before anything else, so the completion of a hide still waiting is dropped.
    ++windowShows_;
    std::shared_ptr<BaseWindow> w = window();
    std::shared_ptr<mk::View> content = w->contentView();
    std::shared_ptr<mk::ImageView> imageView = backGroundImageView();
    const mk::Size size = content->bounds().size;
    // The window was made at the first screen's size; the picture follows the screen it now covers.
    imageView->setFrame(mk::Rect(mk::Point{}, size));

    const bool mouse = IsMouseKind(DeviceManager::sharedInstance().deviceType());
    const std::optional<std::string> path =
        UserDefaultsUtils::stringForKey(mouse ? kEmptyBackGroundImageKeyForMouse : kEmptyBackGroundImageKey);
    if (path) {
        content->layer()->setBackgroundColor(mk::Color::white());
        // An unreadable file leaves the white alone.
        imageView->setImage(mk::Image::fromPNG(*path));
    } else {
        imageView->setImage(mk::Image());
        int64_t type =
            UserDefaultsManager::intValueForKey(mouse ? kEmptyColorTypeKeyForMouse : kEmptyColorTypeKey, 1);
        // A stored 0 counts as 1, the same type that a missing setting gives.
        if (type == 0) type = 1;
        // A negative type is out of range like 11: clear.
        content->layer()->setBackgroundColor(
            type < 0 ? mk::Color::clear() : ColorModel::colorFromColorType(static_cast<uint64_t>(type)));
    }

    // The content starts one full width to the right: on a 1920 wide window it runs from x 1920 to
    // 0.
    content->setFrame(mk::Rect(size.width, 0, size.width, size.height));
    mk::ViewAnimation::animateFrame(content, mk::Rect(mk::Point{}, size), kSlideMs);
}

void EmptyWindowController::windowHidenCompletion(const std::function<void()>& completion)
{
    ++windowHides_;
    std::shared_ptr<mk::View> content = window()->contentView();
    const mk::Size size = content->bounds().size;
    content->setFrame(mk::Rect(mk::Point{}, size));
    mk::ViewAnimation::animateFrame(content, mk::Rect(size.width, 0, size.width, size.height), kSlideMs);

    // If the count is 3 at the hide and a show makes it 4, the delayed block sees the difference
    // and skips the completion. When the controller is gone by then there is no count to compare,
    // and the completion still runs.
    const int showsAtHide = windowShows_.load();
    std::weak_ptr<EmptyWindowController> weak = weak_from_this();
    mk::DispatchQueue::main().asyncAfter(kSlideMs, [weak, showsAtHide, completion] {
        // A show since this hide wins: its window must stay up.
        std::shared_ptr<EmptyWindowController> self = weak.lock();
        if (self && self->windowShows_.load() != showsAtHide) return;
        if (completion) completion();
    });
}
