// The device panel: the remote's pointer speed, its vibration strength (each choice stored and sent
// as a test vibration), and the reset of every function setting after a confirmation.
#pragma once

#include <memory>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/settings/MyButton.h"
#include "macos/platform/Nib.h"
#include "macos/platform/Slider.h"
#include "macos/platform/TextField.h"

class FunSetSettingView : public mk::View, public mk::NibObject {
public:
    FunSetSettingView();

    void refreshSettingViewForService(std::shared_ptr<FunctionSetService> service);
    void refreshView();
    void refreshButtons();
    void speedSliderChanged(mk::Slider& slider);
    void shockproofnessButtonClick(uint64_t strength);
    void resetButtonClick();
    void awakeFromNib() override;

    mk::TextField* mouseSpeedTitleLabel = nullptr;
    mk::TextField* shakeTitleLabel = nullptr;
    mk::TextField* resetTitleLabel = nullptr;
    mk::Slider* speedSlider = nullptr;
    MyButton* shockproofnessWeakButton = nullptr;
    MyButton* shockproofnessMiddleButton = nullptr;
    MyButton* shockproofnessStrongbutton = nullptr;
    mk::Button* resetButton = nullptr;
    mk::TextField* resetButtonTitleLabel = nullptr;

private:
    std::shared_ptr<FunctionSetService> service_;
};
