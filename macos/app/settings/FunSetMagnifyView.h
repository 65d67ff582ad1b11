// The magnifier panel: corner radius, height, mask darkness and magnification with a live preview
// over a sample picture, the centre mark and the hold mode; every change goes to the service at once.
#pragma once

#include <memory>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/settings/MyButton.h"
#include "macos/app/windows/HSearchlightView.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/Nib.h"
#include "macos/platform/Slider.h"
#include "macos/platform/TextField.h"

class FunSetMagnifyView : public mk::View, public mk::NibObject {
public:
    FunSetMagnifyView();

    void refreshMagnifyViewForService(std::shared_ptr<FunctionSetService> service);
    void refreshSearchlightView();
    void initSubViews();
    void cornerRadioSlider_(mk::Slider& slider);
    void heightSlider_(mk::Slider& slider);
    void alphaSlider_(mk::Slider& slider);
    void scaleButtonClick(uint64_t scaleType);
    void circleStateButtonClick();
    void holdStateButtonClick();
    void refreshStatus(bool on, StyledButton* button);
    void awakeFromNib() override;

    mk::View* searchlightBackView = nullptr;
    mk::ImageView* searchlightBackImageView = nullptr;
    HSearchlightView* searchlightView = nullptr;
    mk::Slider* cornerRadioSlider = nullptr;
    mk::Slider* heightPresentSlider = nullptr;
    mk::Slider* alphaSlider = nullptr;
    MyButton* scaleOnePointFiveButton = nullptr;
    MyButton* scale2Button = nullptr;
    MyButton* scale3Button = nullptr;
    StyledButton* circleStateButton = nullptr;
    StyledButton* holdStateButton = nullptr;
    mk::TextField* circleTitleLabel = nullptr;
    mk::TextField* holdTitleLabel = nullptr;

private:
    std::shared_ptr<FunctionSetService> service_;
};
