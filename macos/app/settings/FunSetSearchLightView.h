// The spotlight panel: corner radius, height and mask darkness with a live preview, the centre mark
// and the hold mode. Every change goes to the function-settings service at once.
#pragma once

#include <memory>

#include "macos/app/settings/PreviewPanel.h"

class FunSetSearchLightView : public PreviewPanel {
public:
    FunSetSearchLightView();

    void refreshSearchlightViewForService(std::shared_ptr<FunctionSetService> service);
    void refreshSearchlightView() override;

    mk::Slider*& heightSlider = heightSlider_;
    StyledButton*& circleCenterStateSwitch = centerSwitch_;
    StyledButton*& holdStateSwitch = holdSwitch_;
};
