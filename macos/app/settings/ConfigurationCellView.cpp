#include "macos/app/settings/ConfigurationCellView.h"

#include <string>

#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/LanguageManager.h"

namespace {

const mk::Color kDisabledTitle = mk::Color::rgba(107 / 255.0, 112 / 255.0, 120 / 255.0);

}  // namespace

ConfigurationCellView::ConfigurationCellView()
{
    outlet("backImageView", backImageView);
    outlet("indexButton", indexButton);
    outlet("myTitleLabel", myTitleLabel);
    outlet("statusLabel", statusLabel);
    outlet("directionUpButton", directionUpButton);
    outlet("directionDownButton", directionDownButton);
    outlet("switchButton", switchButton);
    outlet("bottomLineView", bottomLineView);
    outlet("myTitleWidthConstraint", myTitleWidthConstraint);
    action("directionUpButtonClick", [this](mk::View&) { directionUpButtonClick(); });
    action("directionDownButtonClick", [this](mk::View&) { directionDownButtonClick(); });
    action("configurationSwitchButtonClick", [this](mk::View&) { configurationSwitchButtonClick(); });
}

void ConfigurationCellView::awakeFromNib()
{
    bottomLineView->setWantsLayer(true);
    bottomLineView->layer()->setBackgroundColor(mk::Color::rgba(29 / 255.0, 31 / 255.0, 34 / 255.0));
    directionUpButton->setNormalImage("sort_ascending_white");
    directionUpButton->setHighlightImage("sort_ascending_blue");
    directionDownButton->setNormalImage("sort_descending_white");
    directionDownButton->setHighlightImage("sort_descending_blue");
}

void ConfigurationCellView::refreshCellWithModel(const ConfigurationModel& model, int64_t row)
{
    row_ = row;
    switchButtonStatus_ = model.status();
    if (model.actionType() != ConfigurationModel::kActionMouse) {
        directionUpButton->setHidden(row == 1);
        directionDownButton->setHidden(row == 4);
        switchButton->setHidden(false);
    } else {
        directionUpButton->setHidden(true);
        directionDownButton->setHidden(true);
        switchButton->setHidden(!IsPresenterKind(DeviceManager::sharedInstance().deviceType()));
    }
    const bool dark = model.actionType() >= ConfigurationModel::kActionSearchlight &&
                      model.actionType() <= ConfigurationModel::kActionPostil;
    backImageView->setImageNamed(dark ? "configuration_back_dark" : "configuration_back_gray");
    if (model.isActionEnable()) {
        updateDirectionButton(directionUpButton, true);
        updateDirectionButton(directionDownButton, true);
        switchButton->setEnabled(true);
        refreshSwitchButtonStatus(model.status());
    } else {
        updateDirectionButton(directionUpButton, false);
        updateDirectionButton(directionDownButton, false);
        switchButton->setEnabled(false);
        refreshSwitchButtonStatus(false);
        myTitleLabel->setTextColor(kDisabledTitle);
        statusLabel->setStringValue("");
        indexButton->setImage("configuration_corner_gray_img");
    }
    indexButton->setTitle(std::to_string(row + 1));
    indexButton->setTitleColor(mk::Color::white());
    myTitleWidthConstraint->setConstant(200);
    myTitleLabel->setStringValue(model.actionName());
    placeTitle();
}

void ConfigurationCellView::placeTitle()
{
    const mk::Rect title = myTitleLabel->frame();
    const mk::Rect back = backImageView->frame();
    // Above the status line, as the interface lays it out, or centred on the row's background.
    const double y = statusLabel->stringValue().empty() ? back.midY() - title.height() / 2
                                                        : statusLabel->frame().maxY() + 4;
    myTitleLabel->setFrameOrigin(mk::Point{title.minX(), y});
}

void ConfigurationCellView::updateDirectionButton(StyledButton* button, bool enabled)
{
    button->setEnabled(enabled);
    if (button == directionUpButton) {
        button->setImage(enabled ? "sort_ascending_white" : "sort_ascending_gray");
    } else {
        button->setImage(enabled ? "sort_descending_white" : "sort_descending_gray");
    }
}

void ConfigurationCellView::refreshSwitchButtonStatus(bool on)
{
    indexButton->setImage(on ? "configuration_corner_img" : "configuration_corner_gray_img");
    myTitleLabel->setTextColor(mk::Color::white());
    statusLabel->setStringValue(on ? "" : LanguageManager::localizedStringWithKey("function_status_unable"));
    switchButton->setImage(on ? "switch_on" : "switch_off");
    placeTitle();
}

void ConfigurationCellView::directionUpButtonClick()
{
    if (delegate_) delegate_->configurationSortAtIndex(row_, kSortUp);
}

void ConfigurationCellView::directionDownButtonClick()
{
    if (delegate_) delegate_->configurationSortAtIndex(row_, kSortDown);
}

void ConfigurationCellView::configurationSwitchButtonClick()
{
    switchButtonStatus_ = !switchButtonStatus_;
    refreshSwitchButtonStatus(switchButtonStatus_);
    if (delegate_) delegate_->configurationSwitchButtonClickAtRow(row_);
}
