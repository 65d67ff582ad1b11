/*
 * Shows the laser dot's colour and hold mode, and writes changes to the shared settings service.
 * Clicks store a value in the service, and the view is then redrawn from what the service holds,
 * not from the click itself. refreshLaserViewForService has to supply the service before a button
 * is used, while the titles and the swatch's frame are set earlier, when the nib wakes.
 */
#include "macos/app/settings/FunSetLaserView.h"

#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/SwitchLook.h"

mk::Color SystemRed() { return mk::Color::rgba(1.0, 59 / 255.0, 48 / 255.0); }
mk::Color SystemGreen() { return mk::Color::rgba(52 / 255.0, 199 / 255.0, 89 / 255.0); }
mk::Color SystemBlue() { return mk::Color::rgba(0.0, 122 / 255.0, 1.0); }

FunSetLaserView::FunSetLaserView()
{
    outlet("laserView", laserView);
    outlet("redButton", redButton);
    outlet("greenButton", greenButton);
    outlet("blueButton", blueButton);
    outlet("holdTitleLabel", holdTitleLabel);
    outlet("holdStateSwitch", holdStateSwitch);
    // The numbers 0, 1 and 2 are the colour types that refreshView switches on, so both places
    // must change together.
    action("redButtonClick", [this](mk::View&) { colorButtonClick(0); });
    action("greenButtonClick", [this](mk::View&) { colorButtonClick(1); });
    action("blueButtonClick", [this](mk::View&) { colorButtonClick(2); });
    action("holdStateButtonClick", [this](mk::View&) { holdStateButtonClick(); });
}

void FunSetLaserView::initSubViews()
{
    // The layer is asked for first, since the corner, the border and later the swatch colour are
    // all set on it.
    laserView->setWantsLayer(true);
    laserView->layer()->setCornerRadius(15);
    laserView->layer()->setBorderWidth(2);
    laserView->layer()->setBorderColor(mk::Color::white());
    holdTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("fun_set_status"));
    redButton->title(LanguageManager::localizedStringWithKey("fun_set_color_red"), mk::Color::white());
    greenButton->title(LanguageManager::localizedStringWithKey("fun_set_color_green"), mk::Color::white());
    blueButton->title(LanguageManager::localizedStringWithKey("fun_set_color_blue"), mk::Color::white());
}

void FunSetLaserView::refreshLaserViewForService(std::shared_ptr<FunctionSetService> service)
{
    service_ = std::move(service);
    refreshView();
}

void FunSetLaserView::refreshView()
{
    if (!service_) return;
    switch (service_->l_colorType()) {
        case 0:
            laserView->layer()->setBackgroundColor(SystemRed());
            ChooseOne(redButton, {redButton, greenButton, blueButton});
            break;
        case 1:
            laserView->layer()->setBackgroundColor(SystemGreen());
            ChooseOne(greenButton, {redButton, greenButton, blueButton});
            break;
        case 2:
            laserView->layer()->setBackgroundColor(SystemBlue());
            ChooseOne(blueButton, {redButton, greenButton, blueButton});
            break;
        // An unknown colour type leaves the swatch and the buttons as they were; the hold switch
        // is still refreshed.
        default:
            break;
    }
    refreshStatus(service_->l_holdState(), holdStateSwitch);
}

void FunSetLaserView::colorButtonClick(uint64_t colorType)
{
    service_->setL_colorType(colorType);
    // A click on green stores 1, and refreshView reads it back, paints the swatch green and marks
    // greenButton.
    refreshView();
}

void FunSetLaserView::holdStateButtonClick()
{
    service_->setL_holdState(!service_->l_holdState());
    // The state is read again after the change, so the switch shows what the service kept. The
    // colour needs no redraw here.
    refreshStatus(service_->l_holdState(), holdStateSwitch);
}

void FunSetLaserView::refreshStatus(bool on, StyledButton* button) { ShowSwitch(button, on); }
