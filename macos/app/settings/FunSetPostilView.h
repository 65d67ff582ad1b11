// The annotation panel: the pen's width, shown as a sample line of that thickness, and its colour.
#pragma once

#include <memory>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/settings/MyButton.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/LayoutConstraint.h"
#include "macos/platform/Nib.h"
#include "macos/platform/Slider.h"

class FunSetPostilView : public mk::View, public mk::NibObject {
public:
    FunSetPostilView();

    // Keeps the service and fills the whole panel from it; to be called once the outlets are
    // connected.
    void refreshPostilViewForService(std::shared_ptr<FunctionSetService> service);
    void refreshLineView();
    void initSubViews();
    void lineWidthChanged(mk::Slider& slider);
    // Needs a service to have been given. Types are 0 red, 1 green, 2 blue and 3 multicoloured.
    void colorButtonClick(uint64_t colorType);
    void awakeFromNib() override;

    mk::ImageView* lineView = nullptr;
    std::shared_ptr<mk::LayoutConstraint> lineViewHeightConstraint;
    mk::Slider* lineWidthSlider = nullptr;
    MyButton* colorfulButton = nullptr;
    MyButton* redButton = nullptr;
    MyButton* greenButton = nullptr;
    MyButton* blueButton = nullptr;

private:
    // Null until the first refresh; refreshLineView and initSubViews do nothing until then.
    std::shared_ptr<FunctionSetService> service_;
};
