// One entry of the function settings menu: a button with the entry's title over its background.
#pragma once

#include <cstdint>
#include <memory>

#include "macos/app/services/FunctionSetMenuModel.h"
#include "macos/app/windows/StyledButton.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/Nib.h"

class FunctionSetCellDelegate {
public:
    virtual ~FunctionSetCellDelegate() = default;
    virtual void didSelectedWithMenuModel(const std::shared_ptr<FunctionSetMenuModel>& model) = 0;
};

class FunctionSetCell : public mk::View, public mk::NibObject {
public:
    FunctionSetCell();

    // Not owned; the host clears it before it goes.
    void setDelegate(FunctionSetCellDelegate* delegate) { delegate_ = delegate; }
    const std::shared_ptr<FunctionSetMenuModel>& menuModel() const { return menuModel_; }

    void refreshCellWithModel(const std::shared_ptr<FunctionSetMenuModel>& model,
                              uint64_t currentSettingType);
    void menuButtonAction();

    mk::ImageView* backImageView = nullptr;
    StyledButton* menuButton = nullptr;

private:
    FunctionSetCellDelegate* delegate_ = nullptr;
    std::shared_ptr<FunctionSetMenuModel> menuModel_;
};
