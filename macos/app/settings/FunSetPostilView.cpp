/*
 * Edits the annotation pen's width and colour and shows both on a sample line. The slider and the
 * colour buttons write to the service, and the line is then redrawn from the service's values.
 * Width and colour take separate paths: refreshLineView changes only the line's height, while
 * initSubViews sets the colour, the marked button and the slider. The plain colours come from the
 * laser panel's functions, so both panels show the same red, green and blue.
 */
#include "macos/app/settings/FunSetPostilView.h"

#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/FunSetLaserView.h"
#include "macos/app/settings/SwitchLook.h"
#include "macos/platform/SystemLog.h"

FunSetPostilView::FunSetPostilView()
{
    outlet("lineView", lineView);
    outlet("lineViewHeightConstraint", lineViewHeightConstraint);
    outlet("lineWidthSlider", lineWidthSlider);
    outlet("colorfulButton", colorfulButton);
    outlet("redButton", redButton);
    outlet("greenButton", greenButton);
    outlet("blueButton", blueButton);
    action<mk::Slider>("lineWidthChanged", [this](mk::Slider& s) { lineWidthChanged(s); });
    // The multicoloured pen has type 3 although its button comes first; 0 to 2 are the plain
    // colours, as in the laser panel.
    action("colorfulButtonClick", [this](mk::View&) { colorButtonClick(3); });
    action("redButtonClick", [this](mk::View&) { colorButtonClick(0); });
    action("greenButtonClick", [this](mk::View&) { colorButtonClick(1); });
    action("blueButtonClick", [this](mk::View&) { colorButtonClick(2); });
}

void FunSetPostilView::awakeFromNib()
{
    colorfulButton->title(LanguageManager::localizedStringWithKey("fun_set_color_colors"),
                          mk::Color::white());
    redButton->title(LanguageManager::localizedStringWithKey("fun_set_color_red"), mk::Color::white());
    greenButton->title(LanguageManager::localizedStringWithKey("fun_set_color_green"), mk::Color::white());
    blueButton->title(LanguageManager::localizedStringWithKey("fun_set_color_blue"), mk::Color::white());
}

void FunSetPostilView::refreshPostilViewForService(std::shared_ptr<FunctionSetService> service)
{
    service_ = std::move(service);
    refreshLineView();
    initSubViews();
}

void FunSetPostilView::refreshLineView()
{
    if (service_) lineViewHeightConstraint->setConstant(service_->p_lineWidth());
}

void FunSetPostilView::initSubViews()
{
    if (!service_) return;
    lineView->setWantsLayer(true);
    // The limits are set before the value at the end of this method, so that the value is placed
    // within the pen's own range and not an earlier one.
    lineWidthSlider->setMinValue(service_->p_lineWidthMin());
    lineWidthSlider->setMaxValue(service_->p_lineWidthMax());
    const auto plain = [this](const mk::Color& color, MyButton* chosen) {
        // The picture of the multicoloured pen is removed first, or it would still cover the plain
        // colour behind it.
        lineView->setImage(mk::Image());
        lineView->layer()->setBackgroundColor(color);
        ChooseOne(chosen, {colorfulButton, redButton, greenButton, blueButton});
    };
    switch (service_->p_colorType()) {
        case 3:
            lineView->setImage(mk::Image::named("postil_colors"));
            // A clear background keeps the previous plain colour from showing around or through
            // the picture.
            lineView->layer()->setBackgroundColor(mk::Color::clear());
            ChooseOne(colorfulButton, {colorfulButton, redButton, greenButton, blueButton});
            break;
        case 0:
            plain(SystemRed(), redButton);
            break;
        case 1:
            plain(SystemGreen(), greenButton);
            break;
        case 2:
            plain(SystemBlue(), blueButton);
            break;
        // An unknown type keeps the line's look and the marked button; the slider is still
        // updated.
        default:
            break;
    }
    mk::SystemLog::log("lineWidth:%f", service_->p_lineWidth());
    lineWidthSlider->setDoubleValue(service_->p_lineWidth());
}

void FunSetPostilView::lineWidthChanged(mk::Slider& slider)
{
    service_->setP_lineWidth(slider.doubleValue());
    // Only the line's height follows a drag. The slider already stands at the new value and the
    // colour has not changed.
    refreshLineView();
}

void FunSetPostilView::colorButtonClick(uint64_t colorType)
{
    service_->setP_colorType(colorType);
    // Marks the new button and recolours the line; the height stays, as the width is untouched.
    initSubViews();
}
