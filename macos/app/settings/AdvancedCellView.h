// One row of the advanced functions panel: the function's title, a choose button, and for the web
// page and custom key rows an input field with its button; the blank-screen row has a settings button.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "macos/app/services/FunSetAdvancedModel.h"
#include "macos/app/settings/MyButton.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/Nib.h"
#include "macos/platform/TextField.h"

// What a row tells the panel; each is optional.
class FunSetAdvancedDelegate {
public:
    virtual ~FunSetAdvancedDelegate() = default;
    virtual void advancedChooseWithAdvancedType(uint64_t /*type*/) {}
    virtual void textFieldDidBeginEditingWithAdvancedType(uint64_t /*type*/) {}
    virtual void textFieldDidEndEditing(const std::string& /*text*/, uint64_t /*type*/) {}
    virtual void textFieldDidChanged(const std::string& /*text*/, uint64_t /*type*/) {}
    virtual void emptyWindowSettingAction() {}
};

class AdvancedCellView : public mk::View, public mk::NibObject, private mk::TextFieldDelegate {
public:
    AdvancedCellView();
    ~AdvancedCellView() override;

    // Not owned; the panel clears it before it goes.
    FunSetAdvancedDelegate* delegate() const { return delegate_; }
    void setDelegate(FunSetAdvancedDelegate* delegate) { delegate_ = delegate; }
    const std::shared_ptr<FunSetAdvancedModel>& advancedModel() const { return advancedModel_; }

    void refreshCellWithModel(const std::shared_ptr<FunSetAdvancedModel>& model, uint64_t selectedType);
    void inputButtonClick();
    void settingButtonClick();
    void chooseButtonClick();
    void awakeFromNib() override;
    void initSubViews();

    mk::TextField* advancedTextField = nullptr;
    mk::ImageView* backImageView = nullptr;
    mk::TextField* advancedTitleLabel = nullptr;
    mk::TextField* descriptionLabel = nullptr;
    StyledButton* settingButton = nullptr;
    StyledButton* inputButton = nullptr;
    MyButton* chooseButton = nullptr;

private:
    void controlTextDidEndEditing(mk::TextField& field) override;
    void controlTextDidChange(mk::TextField& field) override;

    FunSetAdvancedDelegate* delegate_ = nullptr;
    std::shared_ptr<FunSetAdvancedModel> advancedModel_;
    bool initialized_ = false;
};
