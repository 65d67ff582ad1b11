// The function order tab: the five functions in the order the function key steps through them, each
// with its switch and arrows, the reset of the built-in list and, for mice, the fast-action choice.
// The rows are the service's list; every change is stored at once and the service told to reload.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "macos/app/services/ConfigurationModel.h"
#include "macos/app/services/MainService.h"
#include "macos/app/settings/BaseViewController.h"
#include "macos/app/settings/ConfigurationCellView.h"
#include "macos/platform/Button.h"
#include "macos/platform/ComboBox.h"
#include "macos/platform/TableView.h"
#include "macos/platform/TextField.h"

class ConfigurationViewController : public BaseViewController,
                                    public mk::TableViewDataSource,
                                    public mk::TableViewDelegate,
                                    public mk::ComboBoxDataSource,
                                    public mk::ComboBoxDelegate,
                                    public ConfigurationCellDelegate {
public:
    using Completion = std::function<void()>;
    using Rows = std::vector<std::shared_ptr<ConfigurationModel>>;
    static constexpr double kRowHeight = 70.0;

    ConfigurationViewController();
    ~ConfigurationViewController() override;
    std::string className() const override { return "ConfigurationViewController"; }

    void setMainService(std::shared_ptr<MainService> service) { mainService_ = std::move(service); }
    const std::shared_ptr<MainService>& mainService() const { return mainService_; }

    void refreshConfigurationDataSource(const Rows& rows, Completion completion);
    void viewDidLoad() override;
    void initSubviews() override;
    void initData();
    void viewDidAppear() override;
    void refreshSubView();
    void resetButtonClick();
    // The first row of the type, 0 when none.
    int64_t indexOfSourceWithActionType(uint64_t actionType) const;

    // Table.
    int64_t numberOfRowsInTableView(mk::TableView& tableView) override;
    std::shared_ptr<mk::View> viewForRow(mk::TableView& tableView, int64_t row) override;
    double heightOfRow(mk::TableView& tableView, int64_t row) override;
    bool shouldSelectRow(mk::TableView&, int64_t) override { return false; }
    // Combo box.
    int64_t numberOfItemsInComboBox(mk::ComboBox& comboBox) override;
    std::string objectValueForItemAtIndex(mk::ComboBox& comboBox, int64_t index) override;
    int64_t indexOfItemWithStringValue(mk::ComboBox& comboBox, const std::string& text) override;
    void comboBoxSelectionDidChange(mk::ComboBox& comboBox) override;
    // Rows.
    void configurationSortAtIndex(int64_t row, uint64_t sortDirectionType) override;
    void configurationSwitchButtonClickAtRow(int64_t row) override;

    const Rows& dataSource() const { return dataSource_; }
    const std::vector<uint64_t>& fastComboActionSource() const { return fastComboActionSource_; }

    mk::TextField* funactionChooseTitleLabel = nullptr;
    mk::TableView* infoTableView = nullptr;
    mk::TextField* fastActionTitleLabel = nullptr;
    mk::ComboBox* fastActionComboBox = nullptr;
    mk::View* resetButtonBackView = nullptr;
    mk::Button* resetButton = nullptr;
    mk::TextField* resetButtonTitleLabel = nullptr;

private:
    void storeList();
    int64_t fastActionIndex() const;

    std::shared_ptr<MainService> mainService_;
    Rows dataSource_;
    std::vector<uint64_t> fastComboActionSource_;
    Rows fastComboDataSource_;
    Completion completion_;
};
