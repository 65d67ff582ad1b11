#include "macos/app/settings/ConfigurationViewController.h"

#include <algorithm>
#include <utility>

#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/settings/SettingsClasses.h"
#include "macos/app/settings/SettingsTables.h"

ConfigurationViewController::ConfigurationViewController()
{
    RegisterSettingsClasses();
    outlet("funactionChooseTitleLabel", funactionChooseTitleLabel);
    outlet("infoTableView", infoTableView);
    outlet("fastActionTitleLabel", fastActionTitleLabel);
    outlet("fastActionComboBox", fastActionComboBox);
    outlet("resetButtonBackView", resetButtonBackView);
    outlet("resetButton", resetButton);
    outlet("resetButtonTitleLabel", resetButtonTitleLabel);
    action("resetButtonClick", [this](mk::View&) { resetButtonClick(); });
}

ConfigurationViewController::~ConfigurationViewController()
{
    if (!isViewLoaded()) return;
    // The rows and controls may outlive the page in a view tree that is still shown.
    if (infoTableView) {
        infoTableView->setDataSource(nullptr);
        infoTableView->setDelegate(nullptr);
        for (int64_t i = 0; i < infoTableView->numberOfRows(); ++i) {
            if (auto cell = std::dynamic_pointer_cast<ConfigurationCellView>(infoTableView->viewAtRow(i))) {
                cell->setDelegate(nullptr);
            }
        }
    }
    if (fastActionComboBox) {
        fastActionComboBox->setDataSource(nullptr);
        fastActionComboBox->setDelegate(nullptr);
    }
}

void ConfigurationViewController::refreshConfigurationDataSource(const Rows& rows, Completion completion)
{
    dataSource_ = rows;
    completion_ = std::move(completion);
    if (!ready()) return;
    infoTableView->reloadData();
    refreshSubView();
}

void ConfigurationViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initData();
}

void ConfigurationViewController::initSubviews()
{
    BaseViewController::initSubviews();
    SetUpListTable(*infoTableView, this, this, "ConfigurationCellView");
    fastActionComboBox->setDelegate(this);
    fastActionComboBox->setDataSource(this);
    funactionChooseTitleLabel->setStringValue(
        LanguageManager::localizedStringWithKey("function_choose_title"));
    resetButtonTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("function_status_reset"));
}

void ConfigurationViewController::initData()
{
    fastComboActionSource_ = {ConfigurationModel::kActionLaser, ConfigurationModel::kActionSearchlight,
                              ConfigurationModel::kActionMagnify, ConfigurationModel::kActionPostil};
    for (uint64_t type : fastComboActionSource_) {
        auto model = std::make_shared<ConfigurationModel>();
        model->setActionType(type);
        fastComboDataSource_.push_back(model);
    }
}

void ConfigurationViewController::viewDidAppear()
{
    if (!ready()) return;
    resetButtonBackView->setHidden(IsMouseKind(DeviceManager::sharedInstance().deviceType()));
}

int64_t ConfigurationViewController::fastActionIndex() const
{
    if (!mainService_) return -1;
    const auto it = std::find(fastComboActionSource_.begin(), fastComboActionSource_.end(),
                              mainService_->fastActionType());
    return it == fastComboActionSource_.end() ? -1 : it - fastComboActionSource_.begin();
}

void ConfigurationViewController::refreshSubView()
{
    if (!ready()) return;
    const bool mouse = IsMouseKind(DeviceManager::sharedInstance().deviceType());
    fastActionTitleLabel->setHidden(!mouse);
    fastActionComboBox->setHidden(!mouse);
    if (!mouse) return;
    fastActionTitleLabel->setStringValue(
        LanguageManager::localizedStringWithKey("function_fast_action_title"));
    const int64_t i = fastActionIndex();
    if (i >= 0 && i < static_cast<int64_t>(fastComboDataSource_.size())) {
        fastActionComboBox->setStringValue(fastComboDataSource_[static_cast<size_t>(i)]->actionName());
    }
}

void ConfigurationViewController::resetButtonClick()
{
    if (!mainService_ || !ready()) return;
    mainService_->actionSourceReset();
    dataSource_ = mainService_->actionChooseSource();
    infoTableView->reloadData();
    refreshSubView();
}

int64_t ConfigurationViewController::indexOfSourceWithActionType(uint64_t actionType) const
{
    for (size_t i = 0; i < dataSource_.size(); ++i) {
        if (dataSource_[i]->actionType() == actionType) return static_cast<int64_t>(i);
    }
    return 0;
}

int64_t ConfigurationViewController::numberOfRowsInTableView(mk::TableView&)
{
    return static_cast<int64_t>(dataSource_.size());
}

double ConfigurationViewController::heightOfRow(mk::TableView&, int64_t) { return kRowHeight; }

std::shared_ptr<mk::View> ConfigurationViewController::viewForRow(mk::TableView& tableView, int64_t row)
{
    auto cell = DequeueRow<ConfigurationCellView>(tableView, "ConfigurationCellView", this);
    if (!cell) return nullptr;
    cell->setDelegate(this);
    if (row < static_cast<int64_t>(dataSource_.size())) {
        cell->refreshCellWithModel(*dataSource_[static_cast<size_t>(row)], row);
    }
    return cell;
}

int64_t ConfigurationViewController::numberOfItemsInComboBox(mk::ComboBox&)
{
    return static_cast<int64_t>(fastComboDataSource_.size());
}

std::string ConfigurationViewController::objectValueForItemAtIndex(mk::ComboBox&, int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(fastComboDataSource_.size())) return "";
    return fastComboDataSource_[static_cast<size_t>(index)]->actionName();
}

int64_t ConfigurationViewController::indexOfItemWithStringValue(mk::ComboBox&, const std::string&)
{
    return fastActionIndex();
}

void ConfigurationViewController::comboBoxSelectionDidChange(mk::ComboBox& comboBox)
{
    const int64_t i = comboBox.indexOfSelectedItem();
    if (i >= 0 && i < static_cast<int64_t>(fastComboActionSource_.size()) && mainService_) {
        mainService_->setFastActionType(fastComboActionSource_[static_cast<size_t>(i)]);
    }
}

void ConfigurationViewController::storeList()
{
    UserDefaultsUtils::setObject(mk::Value(ConfigurationModel::dictionariesFromRows(dataSource_)),
                                 MainService::actionListKey(DeviceManager::sharedInstance().deviceType()));
}

void ConfigurationViewController::configurationSortAtIndex(int64_t row, uint64_t sortDirectionType)
{
    const bool up = sortDirectionType == ConfigurationCellView::kSortUp;
    if ((row < 2 && up) || (row >= 4 && !up)) return;
    const int64_t other = up ? row - 1 : row + 1;
    if (row < 0 || other < 0 || row >= static_cast<int64_t>(dataSource_.size()) ||
        other >= static_cast<int64_t>(dataSource_.size())) {
        return;
    }
    std::swap(dataSource_[static_cast<size_t>(row)], dataSource_[static_cast<size_t>(other)]);
    storeList();
    if (completion_) completion_();
    infoTableView->reloadData();
}

void ConfigurationViewController::configurationSwitchButtonClickAtRow(int64_t row)
{
    if (row < 0 || row >= static_cast<int64_t>(dataSource_.size())) return;
    auto& model = dataSource_[static_cast<size_t>(row)];
    model->setStatus(!model->status());
    storeList();
    if (completion_) completion_();
}
