#include "macos/app/settings/FunctionSetCell.h"

FunctionSetCell::FunctionSetCell()
{
    outlet("backImageView", backImageView);
    outlet("menuButton", menuButton);
    action("menuButtonAction", [this](mk::View&) { menuButtonAction(); });
}

void FunctionSetCell::refreshCellWithModel(const std::shared_ptr<FunctionSetMenuModel>& model,
                                           uint64_t currentSettingType)
{
    menuModel_ = model;
    menuButton->setTitle(model->menuTitle());
    if (model->isFunctionEnable()) {
        menuButton->setTitleColor(mk::Color::white());
        backImageView->setImageNamed(model->settingType() == currentSettingType ? "fun_set_menu_selected"
                                                                                : "configuration_back_gray");
    } else {
        menuButton->setTitleColor(mk::Color::rgba(107 / 255.0, 112 / 255.0, 120 / 255.0));
        backImageView->setImageNamed("configuration_back_gray");
    }
}

void FunctionSetCell::menuButtonAction()
{
    if (delegate_ && menuModel_) delegate_->didSelectedWithMenuModel(menuModel_);
}
