/*
 * Splits a message into a record, written at once under the mutex, and window work, which runs
 * later on the main queue. showMessage posts present, which starts the timer and builds or reuses
 * the HUD; the timer or a caller then runs dismiss, which undoes both. Posted blocks and the timer
 * hold the object weakly, so neither keeps it alive.
 */
#include "macos/app/windows/MyAlertView.h"

#include "macos/platform/DispatchQueue.h"

std::shared_ptr<MyAlertView> MyAlertView::initWithAlertViewPosition(uint64_t position)
{
    // weak_from_this works only for an object owned by a shared_ptr; otherwise the posted blocks
    // would find nothing to run on.
    return std::make_shared<MyAlertView>(position);
}

void MyAlertView::showMessage(const std::string& message)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        message_ = message;
        isShowing_ = true;
        ++showCount_;
    }
    std::weak_ptr<MyAlertView> weak = weak_from_this();
    mk::DispatchQueue::main().async([weak, message] {
        if (auto self = weak.lock()) self->present(message);
    });
}

void MyAlertView::present(const std::string& message)
{
    // Without this the first timer would cut the next message short: with texts at 0 and 1.5
    // seconds the HUD must hide at 3.5, not at 2.
    if (graceTimer_) graceTimer_->invalidate();
    std::weak_ptr<MyAlertView> weak = weak_from_this();
    graceTimer_ = mk::Timer::scheduled(kShowMs, false, [weak](mk::Timer&) {
        if (auto self = weak.lock()) self->dismiss();
    });
    if (!hudWindowController_) {
        hudWindowController_ = HudWindowController::initWithAlertViewPosition(position_);
        hudWindowController_->window()->setLevel(BaseWindow::kTopLevel);
    }
    hudWindowController_->setMessage(message);
    auto window = hudWindowController_->window();
    window->setFrame(HudWindowController::presenterScreenFrame());
    window->setViewsNeedDisplay();
    window->orderFront();
}

void MyAlertView::dismiss()
{
    // Returns before the counter, so a dismissal from another thread is counted once, when it runs
    // on the main queue.
    if (!mk::DispatchQueue::isMainThread()) {
        std::weak_ptr<MyAlertView> weak = weak_from_this();
        mk::DispatchQueue::main().async([weak] {
            if (auto self = weak.lock()) self->dismiss();
        });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        isShowing_ = false;
        ++dismissCount_;
    }
    // The dismissal that was pending is this one.
    if (graceTimer_) {
        graceTimer_->invalidate();
        graceTimer_.reset();
    }
    if (hudWindowController_) {
        auto window = hudWindowController_->window();
        if (window->isVisible()) window->setIsVisible(false);
        hudWindowController_.reset();
    }
}

std::string MyAlertView::message() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return message_;
}

bool MyAlertView::isShowing() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return isShowing_;
}

int MyAlertView::showCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return showCount_;
}

int MyAlertView::dismissCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return dismissCount_;
}
