#include "macos/app/settings/HelpViewController.h"

#include <algorithm>
#include <cmath>

#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/settings/HelpViews.h"
#include "macos/app/settings/NoScrollerScrollView.h"
#include "macos/app/settings/SettingsClasses.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Timer.h"

namespace {

// Steps that only lead on to the next rest point when they end.
bool PassesThrough(uint64_t type)
{
    switch (type) {
        case 9:
        case 11:
        case 13:
        case 15:
        case 17:
        case 19:
        case 21:
        case 22:
            return true;
        default:
            return false;
    }
}

}  // namespace

HelpViewController::HelpViewController()
{
    RegisterSettingsClasses();
    outlet("guideImageView", guideImageView);
}

HelpViewController::~HelpViewController() { cancelGraceTimer(); }

HelpService& HelpViewController::helpService()
{
    if (!helpService_) helpService_ = std::make_unique<HelpService>();
    return *helpService_;
}

const std::shared_ptr<NoScrollerScrollView>& HelpViewController::mainScrollView()
{
    if (!mainScrollView_) {
        mainScrollView_ = std::make_shared<NoScrollerScrollView>();
        mainScrollView_->setHasHorizontalScroller(false);
        mainScrollView_->setHasVerticalScroller(false);
        mainScrollView_->setHorizontalScrollElasticity(mk::ScrollView::Elasticity::None);
        mainScrollView_->setVerticalScrollElasticity(mk::ScrollView::Elasticity::None);
        mainScrollView_->setClipsToBounds(true);
        mainScrollView_->setDocumentView(mainContentView());
    }
    return mainScrollView_;
}

const std::shared_ptr<mk::View>& HelpViewController::mainContentView()
{
    if (!mainContentView_) mainContentView_ = std::make_shared<mk::View>(mk::Rect(0, 0, kContentWidth, kContentHeight));
    return mainContentView_;
}

const std::shared_ptr<HelpForPresenterView>& HelpViewController::helpForPresenterView()
{
    if (!helpForPresenterView_) helpForPresenterView_ = mk::Nib::loadFirst<HelpForPresenterView>("HelpForPresenterView", this);
    return helpForPresenterView_;
}

const std::shared_ptr<HelpForMouseView>& HelpViewController::helpForMouseView()
{
    if (!helpForMouseView_) helpForMouseView_ = mk::Nib::loadFirst<HelpForMouseView>("HelpForMouseView", this);
    return helpForMouseView_;
}

const std::shared_ptr<mk::Button>& HelpViewController::segmentButton()
{
    if (!segmentButton_) {
        segmentButton_ = std::make_shared<mk::Button>();
        segmentButton_->setBordered(false);
        segmentButton_->setImagePosition(mk::Button::ImagePosition::ImageOnly);
        segmentButton_->setAction([this](mk::Control&) { segmentButtonClick(); });
    }
    return segmentButton_;
}

void HelpViewController::initSubviews()
{
    BaseViewController::initSubviews();
    const mk::Rect tab = view()->frame();
    mainScrollView()->setFrame(tab);
    view()->addSubview(mainScrollView());

    // A page that did not load leaves its place empty; the other still shows.
    const mk::Rect page(0, 0, tab.width(), tab.height());
    double right = 0;
    double height = tab.height();
    if (const auto& presenter = helpForPresenterView()) {
        presenter->setFrame(page);
        mainContentView()->addSubview(presenter);
    }
    if (const auto& mouse = helpForMouseView()) {
        mouse->setFrame(mk::Rect(page.width(), 0, page.width(), page.height()));
        mainContentView()->addSubview(mouse);
        right = mouse->frame().maxX();
        height = mouse->frame().height();
    }
    mainContentView()->setFrameSize(mk::Size{std::max(right, 2 * tab.width()), height});
    mainScrollView()->reflectScrolledClipView();

    segmentButton()->setFrame(mk::Rect(tab.width() - kSegmentSize - 30, 20, kSegmentSize, kSegmentSize));
    view()->addSubview(segmentButton());

    setDeviceType(1);
    UserDefaultsUtils::setBool(false, kIsAnimationEnd);
}

void HelpViewController::setDeviceType(uint64_t deviceType)
{
    if (deviceType == deviceType_) return;
    deviceType_ = deviceType;
    if (deviceType == 1) {
        segmentButton()->setImage("help_segment_right");
        clipView()->scrollToPoint(mk::Point{0, 0});
    } else {
        segmentButton()->setImage("help_segment_left");
        clipView()->scrollToPoint(mk::Point{view()->frame().width(), 0});
    }
}

void HelpViewController::segmentButtonClick() { setDeviceType(deviceType_ == 1 ? 2 : 1); }

void HelpViewController::resetView()
{
    HelpService& service = helpService();
    if (service.demonstrationingLocked()) return;
    if (service.shouldLeadPageAnimation()) {
        startAnimation();
        return;
    }
    if ((service.animationEndType() < 2 || isAnimationStudyEnd()) && ready())
        guideImageView->setImageNamed(service.helpSourceImageForMouse());
    isDemonstrationing_ = false;
}

void HelpViewController::startAnimation()
{
    HelpService& service = helpService();
    if (!service.shouldLeadPageAnimation()) {
        isDemonstrationing_ = false;
        return;
    }
    if (!service.isAnimationStarted() && !service.demonstrationingLocked()) {
        service.setIsAnimationStarted(true);
        isAnimationStudyEnd_ = false;
        service.setAnimationEndType(1);
        play(1);
    }
    isDemonstrationing_ = true;
}

void HelpViewController::animationEnd()
{
    if (helpService().shouldLeadPageAnimation()) isDemonstrationing_ = false;
}

void HelpViewController::reset()
{
    HelpService& service = helpService();
    if (!service.shouldLeadPageAnimation()) return;
    service.setIsAnimationStarted(false);
    service.setDemonstrationingLocked(false);
}

void HelpViewController::play(uint64_t restPoint)
{
    HelpService& service = helpService();
    service.setDemonstrationingLocked(true);
    const auto& rests = service.userinterfaceActionSource();
    const auto at = std::find(rests.begin(), rests.end(), restPoint);
    // Not a rest point: the lock stays until a reset.
    if (at == rests.end()) return;
    const uint64_t first = at == rests.begin() ? 1 : *(at - 1) + 1;
    if (const HelpActionModel* step = service.stepOfType(first)) playStep(*step, true);
}

void HelpViewController::playStep(const HelpActionModel& step, bool once)
{
    cancelGraceTimer();
    if (once) {
        const auto ms = static_cast<uint64_t>(std::llround(step.duration * 1000));
        std::weak_ptr<int> alive = alive_;
        graceTimer_ = mk::Timer::scheduled(ms, false, [this, alive](mk::Timer&) {
            if (alive.expired()) return;
            graceTimer_.reset();
            animationDidStop();
        });
    }
    if (!ready()) return;
    guideImageView->setImage(mk::Image());
    guideImageView->setAnimates(true);
    // A missing picture shows nothing; the steps go on.
    const std::string path = mk::Bundle::main().pathForResource(step.gifName, "gif");
    guideImageView->setImage(path.empty() ? mk::Image() : mk::Image::fromFile(path));
}

void HelpViewController::animationDidStop()
{
    HelpService& service = helpService();
    const HelpActionModel* step = service.stepOfType(service.animationEndType());
    if (!step) {
        service.setDemonstrationingLocked(false);
        return;
    }
    if (PassesThrough(step->animationType)) {
        advance();
    } else {
        if (!step->isAnimationRepeat) {
            if (ready()) {
                guideImageView->setAnimates(false);
                if (!step->animationEndImage.empty()) guideImageView->setImageNamed(step->animationEndImage);
            }
        } else {
            playStep(*step, false);
        }
        if (step->animationType == 23) service.setIsAnimationStarted(false);
        if (demonstrationAction_) demonstrationAction_(service.animationEndType(), false);
    }
    service.setDemonstrationingLocked(false);
}

void HelpViewController::advance()
{
    HelpService& service = helpService();
    const auto& rests = service.userinterfaceActionSource();
    auto at = std::find(rests.begin(), rests.end(), service.animationEndType());
    if (at != rests.end() && at + 1 != rests.end()) ++at;
    if (at != rests.end()) service.setAnimationEndType(*at);
    play(service.animationEndType());
}

void HelpViewController::demonstrationWithRemoteButtonType(uint64_t buttonType)
{
    // The service belongs to the main thread, so even the check whether to take the button is made
    // there.
    std::weak_ptr<int> alive = alive_;
    mk::DispatchQueue::main().async([this, alive, buttonType] {
        if (!alive.expired()) buttonOnMain(buttonType);
    });
}

void HelpViewController::buttonOnMain(uint64_t buttonType)
{
    HelpService& service = helpService();
    if (!service.shouldLeadPageAnimation() || service.demonstrationingLocked()) return;
    const uint64_t e = service.animationEndType();
    const uint64_t b = buttonType;
    if ((e == 1 || e == 2) && b != 0) {
        advance();
    } else if ((e == 4 && b == kButtonNext) || (e == 6 && b == kButtonPre)) {
        advance();
    } else if ((e == 8 || e == 12 || e == 16 || e == 20) && b == kButtonFun) {
        advance();
        const uint64_t now = service.animationEndType();
        if ((now == 13 || now == 17 || now == 21) && demonstrationActionReset_) demonstrationActionReset_();
    } else if ((e == 10 || e == 14 || e == 18) && b == kButtonDoUp) {
        advance();
    } else if (e == 23 && b == kButtonDoDown) {
        isAnimationStudyEnd_ = true;
        UserDefaultsUtils::setBool(true, kIsAnimationEnd);
    } else if (e == 23 && b == kButtonPre) {
        startAnimation();
    }
}

void HelpViewController::cancelGraceTimer()
{
    if (!graceTimer_) return;
    graceTimer_->invalidate();
    graceTimer_.reset();
}
