#include "macos/app/settings/AdvancedCellView.h"

#include "macos/platform/Layer.h"
#include "macos/platform/Window.h"

namespace {

const mk::Color kSystemGray = mk::Color::rgba(142 / 255.0, 142 / 255.0, 147 / 255.0);
constexpr uint64_t kWebPageRow = 10;
constexpr uint64_t kCustomKeysRow = 11;

}  // namespace

AdvancedCellView::AdvancedCellView()
{
    outlet("advancedTextField", advancedTextField);
    outlet("backImageView", backImageView);
    outlet("advancedTitleLabel", advancedTitleLabel);
    outlet("descriptionLabel", descriptionLabel);
    outlet("settingButton", settingButton);
    outlet("inputButton", inputButton);
    outlet("chooseButton", chooseButton);
    action("inputButtonClick", [this](mk::View&) { inputButtonClick(); });
    action("settingButtonClick", [this](mk::View&) { settingButtonClick(); });
    action("chooseButtonClick", [this](mk::View&) { chooseButtonClick(); });
}

AdvancedCellView::~AdvancedCellView()
{
    if (advancedTextField && advancedTextField->delegate() == this) advancedTextField->setDelegate(nullptr);
}

void AdvancedCellView::awakeFromNib()
{
    if (initialized_) return;
    initialized_ = true;
    initSubViews();
}

void AdvancedCellView::initSubViews()
{
    advancedTextField->setDelegate(this);
    backImageView->setImageNamed("configuration_back_gray");
    descriptionLabel->setTextColor(kSystemGray);
}

void AdvancedCellView::refreshCellWithModel(const std::shared_ptr<FunSetAdvancedModel>& model,
                                            uint64_t selectedType)
{
    advancedModel_ = model;
    advancedTitleLabel->setStringValue(model->advancedTitle());
    descriptionLabel->setStringValue(model->descriptionStr());
    chooseButton->setState(model->advancedType() == selectedType ? 1 : 0);
    advancedTitleLabel->setTextColor(model->isActionEnable() ? mk::Color::white() : kSystemGray);
    chooseButton->setEnabled(model->isActionEnable());

    settingButton->setHidden(!model->isSettingEnable());
    settingButton->setTitle(model->buttonTitle());
    settingButton->setWantsLayer(true);
    settingButton->layer()->setCornerRadius(3);
    settingButton->setTitleColor(mk::Color::white());

    const bool input = model->advancedType() == kWebPageRow || model->advancedType() == kCustomKeysRow;
    advancedTextField->setHidden(!input);
    inputButton->setHidden(!input);
    advancedTextField->setStringValue(model->subStr());
    if (input) {
        mk::AttributedString placeholder;
        placeholder.text = model->placeholderStr();
        placeholder.font = mk::Font::systemFont(14);
        placeholder.foregroundColor = mk::Color::rgba(37 / 255.0, 153 / 255.0, 248 / 255.0);
        advancedTextField->setPlaceholderAttributedString(placeholder);
    } else {
        advancedTextField->setPlaceholderString(model->placeholderStr());
    }
}

void AdvancedCellView::inputButtonClick()
{
    if (advancedTextField->isHidden() || !advancedModel_) return;
    if (delegate_) delegate_->textFieldDidBeginEditingWithAdvancedType(advancedModel_->advancedType());
    if (mk::Window* w = window()) w->makeFirstResponder(advancedTextField);
}

void AdvancedCellView::settingButtonClick()
{
    if (delegate_) delegate_->emptyWindowSettingAction();
}

void AdvancedCellView::chooseButtonClick()
{
    if (delegate_ && advancedModel_)
        delegate_->advancedChooseWithAdvancedType(advancedModel_->advancedType());
}

void AdvancedCellView::controlTextDidEndEditing(mk::TextField& field)
{
    if (!delegate_ || !advancedModel_) return;
    // The panel may reload the table from here, which puts this row back into the pool.
    auto keep = shared_from_this();
    delegate_->textFieldDidEndEditing(field.stringValue(), advancedModel_->advancedType());
}

void AdvancedCellView::controlTextDidChange(mk::TextField& field)
{
    if (delegate_ && advancedModel_)
        delegate_->textFieldDidChanged(field.stringValue(), advancedModel_->advancedType());
}
