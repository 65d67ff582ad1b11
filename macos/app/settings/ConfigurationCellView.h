// One row of the function order table: badge with the place number, the function's name and status,
// up and down arrows and an on/off switch.
#pragma once

#include <cstdint>
#include <memory>

#include "macos/app/services/ConfigurationModel.h"
#include "macos/app/windows/StyledButton.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/LayoutConstraint.h"
#include "macos/platform/Nib.h"
#include "macos/platform/TextField.h"

class ConfigurationCellDelegate {
public:
    virtual ~ConfigurationCellDelegate() = default;
    // Direction 1 up, 2 down.
    virtual void configurationSortAtIndex(int64_t row, uint64_t sortDirectionType) = 0;
    virtual void configurationSwitchButtonClickAtRow(int64_t row) = 0;
};

class ConfigurationCellView : public mk::View, public mk::NibObject {
public:
    static constexpr uint64_t kSortUp = 1;
    static constexpr uint64_t kSortDown = 2;

    ConfigurationCellView();

    // Not owned; the page clears it before it goes.
    void setDelegate(ConfigurationCellDelegate* delegate) { delegate_ = delegate; }
    ConfigurationCellDelegate* delegate() const { return delegate_; }
    int64_t row() const { return row_; }
    bool switchButtonStatus() const { return switchButtonStatus_; }

    void refreshCellWithModel(const ConfigurationModel& model, int64_t row);
    void updateDirectionButton(StyledButton* button, bool enabled);
    void refreshSwitchButtonStatus(bool on);

    void directionUpButtonClick();
    void directionDownButtonClick();
    void configurationSwitchButtonClick();
    void awakeFromNib() override;

    mk::ImageView* backImageView = nullptr;
    StyledButton* indexButton = nullptr;
    mk::TextField* myTitleLabel = nullptr;
    mk::TextField* statusLabel = nullptr;
    StyledButton* directionUpButton = nullptr;
    StyledButton* directionDownButton = nullptr;
    StyledButton* switchButton = nullptr;
    mk::View* bottomLineView = nullptr;
    std::shared_ptr<mk::LayoutConstraint> myTitleWidthConstraint;

private:
    // The title sits above the status line when there is one, else on the row's middle.
    void placeTitle();

    ConfigurationCellDelegate* delegate_ = nullptr;
    int64_t row_ = 0;
    bool switchButtonStatus_ = false;
};
