// The help tab: the presenter and mouse pages side by side in a sideways scroller without scrollers,
// a button that switches between them, and a guide picture. It also carries a tutorial that walks
// the user through the remote's buttons with animations; its switch is off and nothing in the
// program turns it on, so the tab shows the pages and the guide picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "macos/app/services/HelpService.h"
#include "macos/app/settings/BaseViewController.h"
#include "macos/platform/Button.h"
#include "macos/platform/ImageView.h"

class HelpForMouseView;
class HelpForPresenterView;
class NoScrollerScrollView;

namespace mk {
class Timer;
}

class HelpViewController : public BaseViewController {
public:
    // Told of each rest point the tutorial reaches (its step type), with no.
    using DemonstrationAction = std::function<void(uint64_t animationType, bool flag)>;
    using DemonstrationActionReset = std::function<void()>;

    // The remote's buttons as the central controller reports them.
    static constexpr uint64_t kButtonPre = 1;
    static constexpr uint64_t kButtonNext = 2;
    static constexpr uint64_t kButtonDoDown = 3;
    static constexpr uint64_t kButtonDoUp = 4;
    static constexpr uint64_t kButtonFun = 5;
    static constexpr double kContentWidth = 1692;
    static constexpr double kContentHeight = 570;
    static constexpr double kSegmentSize = 40;

    HelpViewController();
    ~HelpViewController() override;
    std::string className() const override { return "HelpViewController"; }

    void setDemonstrationAction(DemonstrationAction block) { demonstrationAction_ = std::move(block); }
    void setDemonstrationActionReset(DemonstrationActionReset block)
    {
        demonstrationActionReset_ = std::move(block);
    }

    void initSubviews() override;
    void viewDidAppear() override { resetView(); }
    // 1 the presenter page, anything else the mouse page; the same kind again changes nothing.
    void setDeviceType(uint64_t deviceType);
    uint64_t deviceType() const { return deviceType_; }
    void segmentButtonClick();

    // The help tab is asked to refresh: the guide picture (or, with the tutorial on, a run).
    void resetView();
    // The help tab was chosen.
    void startAnimation();
    // Another tab was chosen.
    void animationEnd();
    // The settings were reset.
    void reset();
    // From the device thread: a remote button while the tutorial runs; handled on the main queue.
    void demonstrationWithRemoteButtonType(uint64_t buttonType);

    // Read by the device thread.
    bool isDemonstrationing() const { return isDemonstrationing_.load(); }
    bool isAnimationStudyEnd() const { return isAnimationStudyEnd_.load(); }

    HelpService& helpService();
    const std::shared_ptr<NoScrollerScrollView>& mainScrollView();
    // The scroll view is its own clip view in the kit: scrolling it moves the pages.
    const std::shared_ptr<NoScrollerScrollView>& clipView() { return mainScrollView(); }
    const std::shared_ptr<mk::View>& mainContentView();
    const std::shared_ptr<HelpForPresenterView>& helpForPresenterView();
    const std::shared_ptr<HelpForMouseView>& helpForMouseView();
    const std::shared_ptr<mk::Button>& segmentButton();
    // The timer that ends a step played once; null when none is running.
    const std::shared_ptr<mk::Timer>& graceTimer() const { return graceTimer_; }

    mk::ImageView* guideImageView = nullptr;

private:
    void play(uint64_t restPoint);
    void playStep(const HelpActionModel& step, bool once);
    void animationDidStop();
    void advance();
    void buttonOnMain(uint64_t buttonType);
    void cancelGraceTimer();

    std::atomic<bool> isDemonstrationing_{false};
    std::atomic<bool> isAnimationStudyEnd_{false};
    DemonstrationAction demonstrationAction_;
    DemonstrationActionReset demonstrationActionReset_;
    std::shared_ptr<NoScrollerScrollView> mainScrollView_;
    std::shared_ptr<mk::View> mainContentView_;
    std::shared_ptr<HelpForPresenterView> helpForPresenterView_;
    std::shared_ptr<HelpForMouseView> helpForMouseView_;
    std::shared_ptr<mk::Button> segmentButton_;
    std::shared_ptr<mk::Timer> graceTimer_;
    std::unique_ptr<HelpService> helpService_;
    uint64_t deviceType_ = 0;
    // Work posted to the main queue runs only while the controller lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
