// The spotlight panel: corner radius, height and mask darkness with a live preview, the centre mark
// and the hold mode. Every change goes to the function-settings service at once.
#pragma once

#include <memory>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/windows/HSearchlightView.h"
#include "macos/app/windows/StyledButton.h"
#include "macos/platform/Nib.h"
#include "macos/platform/Slider.h"
#include "macos/platform/TextField.h"

class FunSetSearchLightView : public mk::View, public mk::NibObject {
public:
    static constexpr double kPreviewWidth = 200.0;

    FunSetSearchLightView();

    void refreshSearchlightViewForService(std::shared_ptr<FunctionSetService> service);
    void refreshSearchlightView();
    void initSubViews();
    void cornerRadioChanged(mk::Slider& slider);
    void searchlightHeightChanged(mk::Slider& slider);
    void alphaChanged(mk::Slider& slider);
    void circleCenterStateSwitchButtonClick();
    void holdStateSwitchButtonClick();
    void refreshStatus(bool on, StyledButton* button);

    mk::View* searchlightBackView = nullptr;
    HSearchlightView* searchlightView = nullptr;
    mk::Slider* cornerRadioSlider = nullptr;
    mk::Slider* heightSlider = nullptr;
    mk::Slider* alphaSlider = nullptr;
    StyledButton* circleCenterStateSwitch = nullptr;
    StyledButton* holdStateSwitch = nullptr;
    mk::TextField* circleTitleLabel = nullptr;
    mk::TextField* holdTitleLabel = nullptr;

private:
    std::shared_ptr<FunctionSetService> service_;
};

// The preview rectangle of the spotlight and magnifier panels: 200 points wide, the height a share of
// the width, in the middle of the frame.
mk::Rect PreviewHoleRect(mk::Rect bounds, double heightPercent);
// The preview drawn from the panel's values: scale 1 is a spotlight, any other a magnifier.
void DrawPreview(HSearchlightView& preview, mk::Rect bounds, double scale, double alpha, double heightPercent,
                 double cornerPercent, bool centerShow);
