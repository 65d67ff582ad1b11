// The main window's tab bar and the pages it swaps into the content area, the connection labels'
// set-up, and the callbacks that reset or rebuild pages.

#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/AboutViewController.h"
#include "macos/app/settings/ConfigurationViewController.h"
#include "macos/app/settings/EmptyWindowSettingController.h"
#include "macos/app/settings/FunctionSetViewController.h"
#include "macos/app/settings/HelpViewController.h"
#include "macos/app/settings/TimerViewController.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/MainThreadChecker.h"

namespace {

// The blue of the selected tab's title and of the line under it.
const mk::Color kTabBlue = mk::Color::rgba(0.1607843137254902, 0.6705882352941176, 0.9803921568627451, 1.0);

const char* TabTitleKey(uint64_t type)
{
    switch (type) {
        case MainViewController::kTabFunctionOrder: return "function_choose_menu";
        case MainViewController::kTabFunctionSettings: return "function_setting_menu";
        case MainViewController::kTabTimer: return "timer_menu";
        case MainViewController::kTabAbout: return "about_menu";
        case MainViewController::kTabHelp: return "help_menu";
        default: return nullptr;
    }
}

}  // namespace

void MainViewController::initSubviews()
{
    BaseViewController::initSubviews();
    buildTabBar();
    connectStatusText_ = LanguageManager::localizedStringWithKey("app_status_offline");
    connectStatusLabel->setStringValue(connectStatusText_);
    tabBarLineView->setWantsLayer(true);
    tabBarLineView->layer()->setBackgroundColor(kTabBlue);
    setTabBarSelectedIndex(kTabFunctionSettings);
}

void MainViewController::buildTabBar()
{
    segmentTypes_ = {kTabFunctionOrder, kTabFunctionSettings, kTabAbout};
    const std::shared_ptr<mk::View> root = view();
    const double width = static_cast<double>(static_cast<int64_t>(root->frame().width()) /
                                             static_cast<int64_t>(segmentTypes_.size()));
    std::weak_ptr<MainViewController*> weak = self_;
    for (size_t p = 0; p < segmentTypes_.size(); ++p) {
        const uint64_t type = segmentTypes_[p];
        auto button = std::make_shared<mk::FlatButton>(
            mk::Rect(static_cast<double>(p) * width, kTabBarY, width, kTabBarHeight));
        button->setTag(kTabTagBase + static_cast<int64_t>(type));
        button->setAction([weak](mk::Control& sender) {
            if (std::shared_ptr<MainViewController*> self = weak.lock()) (*self)->segmentButtonClick(sender);
        });
        button->setBordered(false);
        button->setFont(mk::Font::systemFont(13));
        if (const char* key = TabTitleKey(type)) button->setTitle(LanguageManager::localizedStringWithKey(key));
        button->setTitleNormalColor(mk::Color::white());
        button->setTitleHighlightColor(kTabBlue);
        root->addSubview(button);
    }
}

void MainViewController::initViews() { helpVC().reset(); }

void MainViewController::setTabBarSelectedIndex(uint64_t index)
{
    mk::MainThreadChecker::check("MainViewController::setTabBarSelectedIndex");
    tabBarSelectedIndex_ = index;
    const std::shared_ptr<mk::View> root = view();
    for (int64_t tag = kTabTagBase + 1; tag <= kTabTagBase + 5; ++tag) {
        auto button = std::dynamic_pointer_cast<mk::Button>(root->viewWithTag(tag));
        if (!button) continue;
        const bool on = static_cast<uint64_t>(tag - kTabTagBase) == index;
        button->setState(on ? 1 : 0);
        if (on && tabBarLineView) {
            tabBarLineView->setFrame(mk::Rect(button->frame().minX(), 0, button->frame().width(), kTabLineHeight));
        }
    }
    if (!contentView) return;
    const std::vector<std::shared_ptr<mk::View>> shown = contentView->subviews();
    for (const auto& sub : shown) sub->removeFromSuperview();

    if (index != kTabHelp) helpVC().animationEnd();
    switch (index) {
        case kTabFunctionOrder: {
            ConfigurationViewController& page = configurationVC();
            showPage(page);
            std::weak_ptr<MainService> service = mainService_;
            page.refreshConfigurationDataSource(mainService_->actionChooseSource(), [service] {
                if (std::shared_ptr<MainService> s = service.lock()) s->updateActionChooseSource();
            });
            break;
        }
        case kTabFunctionSettings:
            showPage(functionSetVC());
            functionSetVC_->refreshView();
            break;
        case kTabTimer:
            showPage(timerVC());
            break;
        case kTabAbout:
            showPage(aboutVC());
            aboutVC_->refreshView();
            break;
        case kTabHelp:
            showPage(helpVC());
            helpVC_->startAnimation();
            break;
        default:
            break;
    }
}

void MainViewController::showPage(mk::ViewController& page)
{
    const std::shared_ptr<mk::View> shown = page.view();
    contentView->addSubview(shown);
    shown->setPinnedToSuperviewEdges(true);
    // As the system tells a controller whose view joins a window.
    page.viewWillAppear();
    page.viewDidAppear();
}

void MainViewController::segmentButtonClick(mk::View& sender)
{
    setTabBarSelectedIndex(static_cast<uint64_t>(sender.tag() - kTabTagBase));
}

void MainViewController::tabBarSelectedAction(mk::View& sender) { segmentButtonClick(sender); }

ConfigurationViewController& MainViewController::configurationVC()
{
    if (!configurationVC_) {
        configurationVC_ = std::make_unique<ConfigurationViewController>();
        configurationVC_->setMainService(mainService_);
    }
    return *configurationVC_;
}

FunctionSetViewController& MainViewController::functionSetVC()
{
    if (!functionSetVC_) {
        functionSetVC_ = std::make_unique<FunctionSetViewController>();
        functionSetVC_->setService(functionSetService_);
        std::weak_ptr<MainViewController*> weak = self_;
        functionSetVC_->setEmptyWindowSetting([weak](uint64_t deviceType) {
            if (std::shared_ptr<MainViewController*> self = weak.lock()) (*self)->openEmptyWindowSetting(deviceType);
        });
    }
    return *functionSetVC_;
}

TimerViewController& MainViewController::timerVC()
{
    if (!timerVC_) {
        timerVC_ = std::make_unique<TimerViewController>();
        timerVC_->setFunctionSetService(functionSetService_);
    }
    return *timerVC_;
}

AboutViewController& MainViewController::aboutVC()
{
    if (!aboutVC_) {
        aboutVC_ = std::make_unique<AboutViewController>();
        aboutVC_->setService(functionSetService_);
    }
    return *aboutVC_;
}

HelpViewController& MainViewController::helpVC()
{
    if (!helpVC_) {
        helpVC_ = std::make_unique<HelpViewController>();
        std::weak_ptr<MainViewController*> weak = self_;
        helpVC_->setDemonstrationAction([weak](uint64_t step, bool) {
            std::shared_ptr<MainViewController*> self = weak.lock();
            if (!self) return;
            MainViewController& c = **self;
            c.helpAnimationType_.store(step);
            if (step >= 21) return;
            // The steps that show a function have it current while they play.
            if (step == 10 || step == 12) c.mainService_->setActionType(1);
            if (step == 14 || step == 16) c.mainService_->setActionType(2);
            if (step == 18 || step == 20) c.mainService_->setActionType(3);
        });
        helpVC_->setDemonstrationActionReset([weak] {
            if (std::shared_ptr<MainViewController*> self = weak.lock()) {
                (*self)->mainService_->setActionType((*self)->mainService_->actionTypeDefault());
            }
        });
    }
    helpPage_.store(helpVC_.get());
    return *helpVC_;
}

bool MainViewController::tutorialRunning() const
{
    const HelpViewController* help = helpPage_.load();
    return help && help->isDemonstrationing();
}

EmptyWindowSettingController& MainViewController::emptyWindowSettingController()
{
    if (!emptyWindowSettingController_) emptyWindowSettingController_ = std::make_unique<EmptyWindowSettingController>();
    return *emptyWindowSettingController_;
}

void MainViewController::openEmptyWindowSetting(uint64_t deviceType)
{
    EmptyWindowSettingController& panel = emptyWindowSettingController();
    panel.setDeviceType(deviceType);
    const std::shared_ptr<mk::View> panelView = panel.view();
    if (panelView->superview()) return;
    const std::shared_ptr<mk::View> root = view();
    root->addSubview(panelView);
    panelView->setFrame(root->bounds());
}

void MainViewController::functionSettingReset()
{
    mainService_->actionSourceReset();
    if (timerVC_) timerVC_->reset();
    if (helpVC_) helpVC_->reset();
    emptyWindowSettingController().emptySettingReset();
}

void MainViewController::configurationTypeChanged()
{
    mk::DispatchQueue::main().async(
        whileAlive([](MainViewController& c) { c.setTabBarSelectedIndex(c.tabBarSelectedIndex_.load()); }));
}

void MainViewController::refreshHelpView()
{
    auto refresh = [](MainViewController& c) {
        if (c.tabBarSelectedIndex_.load() == kTabHelp) c.helpVC().resetView();
    };
    if (mk::MainLoop::isMainThread()) {
        refresh(*this);
    } else {
        mk::DispatchQueue::main().async(whileAlive(refresh));
    }
}

void MainViewController::settingsAfterConnection()
{
    if (functionSetVC_) functionSetVC_->reset();
}
