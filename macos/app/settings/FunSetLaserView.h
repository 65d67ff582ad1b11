// The laser panel: the dot's colour with a swatch, and the hold mode.
#pragma once

#include <memory>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/settings/MyButton.h"
#include "macos/platform/Nib.h"
#include "macos/platform/TextField.h"

class FunSetLaserView : public mk::View, public mk::NibObject {
public:
    FunSetLaserView();

    void refreshLaserViewForService(std::shared_ptr<FunctionSetService> service);
    void refreshView();
    void initSubViews();
    void colorButtonClick(uint64_t colorType);
    void holdStateButtonClick();
    void refreshStatus(bool on, StyledButton* button);
    void awakeFromNib() override { initSubViews(); }

    mk::View* laserView = nullptr;
    MyButton* redButton = nullptr;
    MyButton* greenButton = nullptr;
    MyButton* blueButton = nullptr;
    mk::TextField* holdTitleLabel = nullptr;
    StyledButton* holdStateSwitch = nullptr;

private:
    std::shared_ptr<FunctionSetService> service_;
};

// The system's red, green and blue (NSColor systemRedColor and its kin, light appearance).
mk::Color SystemRed();
mk::Color SystemGreen();
mk::Color SystemBlue();
