// The function settings tab: a menu of the six setting panels on the left and the chosen panel on the
// right. Panels load from their interfaces on first use and are kept; which one is chosen lives in
// the function-settings service, so the choice survives leaving the tab.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/settings/BaseViewController.h"
#include "macos/app/settings/FunSetAdvancedView.h"
#include "macos/app/settings/FunctionSetCell.h"
#include "macos/platform/TableView.h"

class FunSetSearchLightView;
class FunSetLaserView;
class FunSetMagnifyView;
class FunSetPostilView;
class FunSetSettingView;
class MyAlertView;

class FunctionSetViewController : public BaseViewController,
                                  public mk::TableViewDataSource,
                                  public mk::TableViewDelegate,
                                  public FunctionSetCellDelegate,
                                  public AdvancedDelegate {
public:
    using EmptyWindowSetting = std::function<void(uint64_t deviceType)>;
    static constexpr double kRowHeight = 60.0;
    static constexpr double kMenuWidth = 236.0;
    static constexpr uint64_t kAdvancedWebPage = 10;

    FunctionSetViewController();
    ~FunctionSetViewController() override;
    std::string className() const override { return "FunctionSetViewController"; }

    void setService(std::shared_ptr<FunctionSetService> service) { service_ = std::move(service); }
    const std::shared_ptr<FunctionSetService>& service() const { return service_; }
    void setEmptyWindowSetting(EmptyWindowSetting block) { emptyWindowSetting_ = std::move(block); }

    void initSubviews() override;
    void initContentView();
    void refreshView();
    void reset();

    // Loaded on first use; null when the interface does not load.
    std::shared_ptr<FunSetSearchLightView> searchlightView();
    std::shared_ptr<FunSetLaserView> laserView();
    std::shared_ptr<FunSetMagnifyView> magnifyView();
    std::shared_ptr<FunSetPostilView> postilView();
    std::shared_ptr<FunSetSettingView> settingView();
    // With the host as its delegate.
    std::shared_ptr<FunSetAdvancedView> advancedView();
    std::shared_ptr<MyAlertView> alertView();
    // Ends the advanced panel's key capture when the panel was ever loaded.
    void endKeyCapture();
    // The panel now shown, null at first.
    const std::shared_ptr<mk::View>& subContentView() const { return subContentView_; }

    int64_t numberOfRowsInTableView(mk::TableView& tableView) override;
    std::shared_ptr<mk::View> viewForRow(mk::TableView& tableView, int64_t row) override;
    double heightOfRow(mk::TableView&, int64_t) override { return kRowHeight; }
    bool shouldSelectRow(mk::TableView&, int64_t) override { return false; }
    void didSelectedWithMenuModel(const std::shared_ptr<FunctionSetMenuModel>& model) override;
    bool predicteForInputString(const std::string& text, uint64_t advancedType) override;
    void emptyWindowSettingActionWithDeviceType(uint64_t deviceType) override;

    mk::TableView* menuTableView = nullptr;
    mk::View* contentView = nullptr;

private:
    template <class T>
    std::shared_ptr<T> panel(std::shared_ptr<T>& kept, const char* name);
    void showPanel(const std::shared_ptr<mk::View>& panel);
    // Shows a loaded panel and refreshes it from the service; null when it did not load.
    template <class T>
    std::shared_ptr<mk::View> present(const std::shared_ptr<T>& panel,
                                      void (T::*refresh)(std::shared_ptr<FunctionSetService>));

    std::shared_ptr<FunctionSetService> service_;
    EmptyWindowSetting emptyWindowSetting_;
    std::shared_ptr<mk::View> subContentView_;
    std::shared_ptr<FunSetSearchLightView> searchlightView_;
    std::shared_ptr<FunSetLaserView> laserView_;
    std::shared_ptr<FunSetMagnifyView> magnifyView_;
    std::shared_ptr<FunSetPostilView> postilView_;
    std::shared_ptr<FunSetSettingView> settingView_;
    std::shared_ptr<FunSetAdvancedView> advancedView_;
    std::shared_ptr<MyAlertView> alertView_;
};
