// The advanced functions panel: per device tab, presenter or mouse, the list of advanced functions the
// remote can run, the chosen one, the web page and the captured key combination. Two application
// event monitors capture the combination while the custom row's input is armed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/settings/AdvancedCellView.h"
#include "macos/platform/Event.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/TableView.h"

// What the panel asks of its host.
class AdvancedDelegate {
public:
    virtual ~AdvancedDelegate() = default;
    // Whether a typed text may be kept (the host tells the user why not).
    virtual bool predicteForInputString(const std::string& text, uint64_t advancedType) = 0;
    virtual void emptyWindowSettingActionWithDeviceType(uint64_t deviceType) = 0;
};

class FunSetAdvancedView : public mk::View,
                           public mk::NibObject,
                           public mk::TableViewDataSource,
                           public mk::TableViewDelegate,
                           public FunSetAdvancedDelegate {
public:
    static constexpr double kRowHeight = 48.0;

    FunSetAdvancedView();
    ~FunSetAdvancedView() override;

    // Not owned: the host, which clears it before it goes.
    AdvancedDelegate* delegate() const { return delegate_; }
    void setDelegate(AdvancedDelegate* delegate) { delegate_ = delegate; }
    const std::shared_ptr<FunctionSetService>& service() const { return service_; }
    // 1 presenter, 2 mouse; 0 until the first refresh.
    uint64_t deviceType() const { return deviceType_; }
    const FunctionSetService::AdvancedList& dataSource() const { return dataSource_; }
    const std::shared_ptr<AdvancedCellView>& customButtonCell() const { return customButtonCell_; }

    void refreshAdvancedViewForService(std::shared_ptr<FunctionSetService> service);
    void setDeviceType(uint64_t kind);
    void presenterButtonClick() { setDeviceType(1); }
    void mouseButtonClick() { setDeviceType(2); }
    void refreshAdvancedButton();
    void refreshSubView();
    void awakeFromNib() override;
    void initSubviews();

    int64_t numberOfRowsInTableView(mk::TableView& tableView) override;
    std::shared_ptr<mk::View> viewForRow(mk::TableView& tableView, int64_t row) override;
    std::shared_ptr<mk::View> rowViewForRow(mk::TableView& tableView, int64_t row) override;
    double heightOfRow(mk::TableView&, int64_t) override { return kRowHeight; }
    bool shouldSelectRow(mk::TableView&, int64_t) override { return false; }

    void advancedChooseWithAdvancedType(uint64_t type) override;
    void textFieldDidBeginEditingWithAdvancedType(uint64_t type) override;
    void textFieldDidEndEditing(const std::string& text, uint64_t type) override;
    void emptyWindowSettingAction() override;

    // Capture ends whenever the panel is left (another tab, the window closed or miniaturised): a
    // capture left armed would take the next shortcut typed anywhere as the custom key.
    void endKeyCapture();
    void viewWillMoveToWindow(mk::Window* newWindow) override;

    StyledButton* presenterButton = nullptr;
    StyledButton* mouseButton = nullptr;
    mk::TextField* desPreLabel = nullptr;
    mk::ImageView* indicatorImageView = nullptr;
    mk::TextField* desSuffixForMouseLabel = nullptr;
    mk::TextField* desSuffixLabel = nullptr;
    mk::TableView* infoTableView = nullptr;

private:
    // A key-down while capture is armed completes the combination and goes no further; everything
    // else passes untouched.
    std::optional<mk::Event> captureKeyDown(const mk::Event& event);
    std::optional<mk::Event> captureFlags(const mk::Event& event);

    AdvancedDelegate* delegate_ = nullptr;
    std::shared_ptr<FunctionSetService> service_;
    uint64_t deviceType_ = 0;
    FunctionSetService::AdvancedList dataSource_;
    std::shared_ptr<AdvancedCellView> customButtonCell_;
    std::optional<int64_t> monitor_;
    std::optional<int64_t> monitorFlagsChanged_;
    bool initialized_ = false;
};
