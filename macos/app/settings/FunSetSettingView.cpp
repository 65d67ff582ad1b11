/*
 * Edits the pointer speed and the shake damping strength, and resets the settings after a
 * confirmation. Each control writes to the service; the strength buttons and the reset then redraw
 * from it, so the panel shows the stored values. The titles are set when the nib wakes and need no
 * service, but refreshSettingViewForService must have run before a control is used.
 */
#include "macos/app/settings/FunSetSettingView.h"

#include <cmath>

#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/SwitchLook.h"
#include "macos/platform/Alert.h"

FunSetSettingView::FunSetSettingView()
{
    outlet("mouseSpeedTitleLabel", mouseSpeedTitleLabel);
    outlet("shakeTitleLabel", shakeTitleLabel);
    outlet("resetTitleLabel", resetTitleLabel);
    outlet("speedSlider", speedSlider);
    outlet("shockproofnessWeakButton", shockproofnessWeakButton);
    outlet("shockproofnessMiddleButton", shockproofnessMiddleButton);
    outlet("shockproofnessStrongbutton", shockproofnessStrongbutton);
    outlet("resetButton", resetButton);
    outlet("resetButtonTitleLabel", resetButtonTitleLabel);
    action<mk::Slider>("speedSliderChanged", [this](mk::Slider& s) { speedSliderChanged(s); });
    // 30, 50 and 70 are the stored strengths themselves, and refreshButtons matches the same three
    // numbers to mark a button.
    action("shockproofnessWeakButtonClick", [this](mk::View&) { shockproofnessButtonClick(30); });
    action("shockproofnessMiddleButtonClick", [this](mk::View&) { shockproofnessButtonClick(50); });
    action("shockproofnessStrongButtonClick", [this](mk::View&) { shockproofnessButtonClick(70); });
    action("resetButtonClick", [this](mk::View&) { resetButtonClick(); });
}

void FunSetSettingView::awakeFromNib()
{
    mouseSpeedTitleLabel->setStringValue(
        LanguageManager::localizedStringWithKey("fun_set_mouse_speed_title"));
    shakeTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("fun_set_shake_title"));
    resetTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("fun_set_setting_title"));
    resetButtonTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("fun_set_setting_title"));
    shockproofnessWeakButton->title(LanguageManager::localizedStringWithKey("fun_set_shake_weak"),
                                    mk::Color::white());
    shockproofnessMiddleButton->title(LanguageManager::localizedStringWithKey("fun_set_shake_middle"),
                                      mk::Color::white());
    shockproofnessStrongbutton->title(LanguageManager::localizedStringWithKey("fun_set_shake_strong"),
                                      mk::Color::white());
}

void FunSetSettingView::refreshSettingViewForService(std::shared_ptr<FunctionSetService> service)
{
    service_ = std::move(service);
    refreshView();
    refreshButtons();
}

void FunSetSettingView::refreshView()
{
    if (service_) speedSlider->setDoubleValue(static_cast<double>(service_->mouseSpeed()));
}

void FunSetSettingView::refreshButtons()
{
    if (!service_) return;
    // The casts give the list the element type mk::Button*. Without them auto would deduce a list
    // of the derived type, and one initializer list does not convert to another.
    const auto all = {static_cast<mk::Button*>(shockproofnessWeakButton),
                      static_cast<mk::Button*>(shockproofnessMiddleButton),
                      static_cast<mk::Button*>(shockproofnessStrongbutton)};
    switch (service_->shockproofnessType()) {
        case 30:
            ChooseOne(shockproofnessWeakButton, all);
            break;
        case 50:
            ChooseOne(shockproofnessMiddleButton, all);
            break;
        case 70:
            ChooseOne(shockproofnessStrongbutton, all);
            break;
        // Any other stored strength, such as 40, marks no new button and leaves the earlier
        // marking in place.
        default:
            break;
    }
}

void FunSetSettingView::speedSliderChanged(mk::Slider& slider)
{
    // The service takes whole steps, so the slider's position is rounded down: 7.9 is stored as 7.
    // The slider itself is not moved back to the whole step.
    service_->setMouseSpeed(static_cast<int64_t>(std::floor(slider.doubleValue())));
}

void FunSetSettingView::shockproofnessButtonClick(uint64_t strength)
{
    service_->setShockproofnessType(strength);
    // Sent after the new strength is stored, so the request is made with the service already
    // holding it.
    service_->shockRequestSend();
    refreshButtons();
}

void FunSetSettingView::resetButtonClick()
{
    // The flag stays set for as long as the alert is open and through the reset itself, since
    // runModal returns only when the user has answered.
    service_->setIsResetAlert(true);
    mk::Alert alert;
    alert.messageText = LanguageManager::localizedStringWithKey("fun_set_reset_alert_title");
    alert.informativeText = LanguageManager::localizedStringWithKey("fun_set_reset_alert_message");
    // The order of the buttons matters: the first one added is the one that answers
    // kFirstButtonReturn below, so confirming must be added before cancelling.
    alert.addButtonWithTitle(LanguageManager::localizedStringWithKey("fun_set_reset_alert_sure"));
    alert.addButtonWithTitle(LanguageManager::localizedStringWithKey("fun_set_reset_alert_cancel"));
    if (alert.runModal() == mk::Alert::kFirstButtonReturn) {
        service_->settingsReset();
        // The reset changes values behind the controls, so the slider and the strength buttons are
        // read again. Cancelling changes nothing and needs no redraw.
        refreshView();
        refreshButtons();
    }
    // Reached after confirming and after cancelling, so the flag does not stay set once the alert
    // is closed.
    service_->setIsResetAlert(false);
}
