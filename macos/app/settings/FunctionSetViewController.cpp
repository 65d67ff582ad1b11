#include "macos/app/settings/FunctionSetViewController.h"

#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/MainService.h"
#include "macos/app/settings/FunSetLaserView.h"
#include "macos/app/settings/FunSetMagnifyView.h"
#include "macos/app/settings/FunSetPostilView.h"
#include "macos/app/settings/FunSetSearchLightView.h"
#include "macos/app/settings/FunSetSettingView.h"
#include "macos/app/settings/SettingsClasses.h"
#include "macos/app/settings/SettingsTables.h"
#include "macos/app/settings/StringRegular.h"
#include "macos/app/windows/MyAlertView.h"
#include "macos/platform/SystemLog.h"

FunctionSetViewController::FunctionSetViewController()
{
    RegisterSettingsClasses();
    outlet("menuTableView", menuTableView);
    outlet("contentView", contentView);
}

FunctionSetViewController::~FunctionSetViewController()
{
    // The panel may outlive the host in a window's view tree.
    if (advancedView_) advancedView_->setDelegate(nullptr);
    // Outlets point into the view this controller holds; an interface loaded for another owner's
    // sake may have set them and gone.
    if (!isViewLoaded() || !menuTableView) return;
    menuTableView->setDataSource(nullptr);
    menuTableView->setDelegate(nullptr);
    for (int64_t i = 0; i < menuTableView->numberOfRows(); ++i) {
        if (auto cell = std::dynamic_pointer_cast<FunctionSetCell>(menuTableView->viewAtRow(i)))
            cell->setDelegate(nullptr);
    }
}

void FunctionSetViewController::initSubviews()
{
    BaseViewController::initSubviews();
    SetUpListTable(*menuTableView, this, this, "FunctionSetCell");
    menuTableView->setColumnWidth(kMenuWidth);
    initContentView();
}

template <class T>
std::shared_ptr<T> FunctionSetViewController::panel(std::shared_ptr<T>& kept, const char* name)
{
    if (!kept) kept = mk::Nib::loadFirst<T>(name, this);
    return kept;
}

std::shared_ptr<FunSetSearchLightView> FunctionSetViewController::searchlightView()
{
    return panel(searchlightView_, "FunSetSearchLightView");
}
std::shared_ptr<FunSetLaserView> FunctionSetViewController::laserView()
{
    return panel(laserView_, "FunSetLaserView");
}
std::shared_ptr<FunSetMagnifyView> FunctionSetViewController::magnifyView()
{
    return panel(magnifyView_, "FunSetMagnifyView");
}
std::shared_ptr<FunSetPostilView> FunctionSetViewController::postilView()
{
    return panel(postilView_, "FunSetPostilView");
}
std::shared_ptr<FunSetSettingView> FunctionSetViewController::settingView()
{
    return panel(settingView_, "FunSetSettingView");
}
std::shared_ptr<FunSetAdvancedView> FunctionSetViewController::advancedView()
{
    if (advancedView_) return advancedView_;
    if (panel(advancedView_, "FunSetAdvancedView")) advancedView_->setDelegate(this);
    return advancedView_;
}

void FunctionSetViewController::endKeyCapture()
{
    if (advancedView_) advancedView_->endKeyCapture();
}

std::shared_ptr<MyAlertView> FunctionSetViewController::alertView()
{
    if (!alertView_) alertView_ = MyAlertView::initWithAlertViewPosition(0);
    return alertView_;
}

void FunctionSetViewController::showPanel(const std::shared_ptr<mk::View>& panel)
{
    if (subContentView_ == panel) return;
    if (subContentView_) subContentView_->removeFromSuperview();
    subContentView_ = panel;
    if (!panel) return;
    panel->setPinnedToSuperviewEdges(true);
    contentView->addSubview(panel);
}

template <class T>
std::shared_ptr<mk::View> FunctionSetViewController::present(
    const std::shared_ptr<T>& panel, void (T::*refresh)(std::shared_ptr<FunctionSetService>))
{
    if (!panel) return nullptr;
    showPanel(panel);
    if (refresh) (panel.get()->*refresh)(service_);
    return panel;
}

void FunctionSetViewController::initContentView()
{
    if (!service_ || !ready()) return;
    const uint64_t type = service_->functionSettingType();
    std::shared_ptr<mk::View> shown;
    switch (type) {
        case 0:
            shown = present(searchlightView(), &FunSetSearchLightView::refreshSearchlightViewForService);
            break;
        case 1:
            shown = present(laserView(), &FunSetLaserView::refreshLaserViewForService);
            break;
        case 2:
            shown = present(magnifyView(), &FunSetMagnifyView::refreshMagnifyViewForService);
            break;
        case 3:
            shown = present(postilView(), &FunSetPostilView::refreshPostilViewForService);
            break;
        case 4:
            shown = present(advancedView(), &FunSetAdvancedView::refreshAdvancedViewForService);
            break;
        case 5:
            shown = present(settingView(), &FunSetSettingView::refreshSettingViewForService);
            break;
        default:
            return;
    }
    if (!shown) {
        // A panel whose interface did not load: the area stays empty rather than showing the last one.
        mk::SystemLog::log("FunctionSetViewController: no panel for setting type %llu",
                           static_cast<unsigned long long>(type));
        showPanel(nullptr);
    }
}

void FunctionSetViewController::refreshView()
{
    if (!service_ || !ready()) return;
    if (service_->functionSettingType() == 0) {
        if (auto p = searchlightView()) p->refreshSearchlightViewForService(service_);
    }
    if (!service_->isTableViewRefresh()) {
        service_->setIsTableViewRefresh(true);
        menuTableView->reloadData();
    }
}

void FunctionSetViewController::reset()
{
    if (DeviceManager::sharedInstance().isConfigurationHigh() || !service_) return;
    const uint64_t type = service_->functionSettingType();
    if (type != 3 && type != 4) return;
    service_->setFunctionSettingType(0);
    if (!ready()) return;
    menuTableView->reloadData();
    initContentView();
}

int64_t FunctionSetViewController::numberOfRowsInTableView(mk::TableView&)
{
    return service_ ? static_cast<int64_t>(service_->dataSource().size()) : 0;
}

std::shared_ptr<mk::View> FunctionSetViewController::viewForRow(mk::TableView& tableView, int64_t row)
{
    auto cell = DequeueRow<FunctionSetCell>(tableView, "FunctionSetCell", this);
    if (!cell) return nullptr;
    cell->setDelegate(this);
    const auto entries = service_->dataSource();
    if (row >= 0 && row < static_cast<int64_t>(entries.size())) {
        cell->refreshCellWithModel(entries[static_cast<size_t>(row)], service_->functionSettingType());
    }
    return cell;
}

void FunctionSetViewController::didSelectedWithMenuModel(const std::shared_ptr<FunctionSetMenuModel>& model)
{
    if (!model->isFunctionEnable() || !service_) return;
    service_->setFunctionSettingType(model->settingType());
    menuTableView->reloadData();
    initContentView();
}

bool FunctionSetViewController::predicteForInputString(const std::string& text, uint64_t advancedType)
{
    // The shape of an address, and only what running the function will open.
    if (advancedType == kAdvancedWebPage && !text.empty() &&
        (!IsUrl(text) || !MainService::webPageAddress(text))) {
        alertView()->showMessage(LanguageManager::localizedStringWithKey("fun_advanced_url_error"));
        return false;
    }
    return true;
}

void FunctionSetViewController::emptyWindowSettingActionWithDeviceType(uint64_t deviceType)
{
    if (emptyWindowSetting_) emptyWindowSetting_(deviceType);
}
