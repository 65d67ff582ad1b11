// The central controller's settings tabs: the function order and the function settings pages.
#include "macos/app/controller/MainViewController.h"
#include "macos/app/settings/ConfigurationViewController.h"
#include "macos/app/settings/FunctionSetViewController.h"
#include "macos/platform/MainThreadChecker.h"

ConfigurationViewController& MainViewController::configurationViewController()
{
    if (!configurationViewController_) {
        configurationViewController_ = std::make_unique<ConfigurationViewController>();
        configurationViewController_->setMainService(mainService_);
    }
    return *configurationViewController_;
}

FunctionSetViewController& MainViewController::functionSetViewController()
{
    if (!functionSetViewController_) {
        functionSetViewController_ = std::make_unique<FunctionSetViewController>();
        functionSetViewController_->setService(functionSetService_);
    }
    return *functionSetViewController_;
}

void MainViewController::selectTab(uint64_t index)
{
    mk::MainThreadChecker::check("MainViewController::selectTab");
    std::shared_ptr<mk::View> page;
    if (index == kTabFunctionOrder) {
        ConfigurationViewController& order = configurationViewController();
        page = order.view();
        std::weak_ptr<MainService> service = mainService_;
        order.refreshConfigurationDataSource(mainService_->actionChooseSource(), [service] {
            if (auto s = service.lock()) s->updateActionChooseSource();
        });
    } else if (index == kTabFunctionSettings) {
        page = functionSetViewController().view();
    } else {
        return;
    }
    selectedTab_ = index;
    std::shared_ptr<mk::View> root = view();
    if (shownPage_ != page) {
        if (shownPage_) shownPage_->removeFromSuperview();
        shownPage_ = page;
        root->addSubview(page);
    }
    if (index == kTabFunctionOrder) {
        configurationViewController_->viewDidAppear();
    } else {
        functionSetViewController_->refreshView();
    }
}

void MainViewController::functionSettingReset()
{
    mainService_->actionSourceReset();
    if (configurationViewController_ && configurationViewController_->isViewLoaded() &&
        selectedTab_ == kTabFunctionOrder) {
        selectTab(kTabFunctionOrder);
    }
}

void MainViewController::settingsAfterConnection()
{
    if (functionSetViewController_) functionSetViewController_->reset();
}
