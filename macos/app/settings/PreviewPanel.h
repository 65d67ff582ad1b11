// What the spotlight and magnifier panels share: a live preview, sliders for the corner radius, the
// height and the mask darkness in percent, and switches for the centre mark and the hold mode, each
// bound to its own values of the function-settings service.
#pragma once

#include <memory>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/windows/HSearchlightView.h"
#include "macos/app/windows/StyledButton.h"
#include "macos/platform/Nib.h"
#include "macos/platform/Slider.h"
#include "macos/platform/TextField.h"

// The service's getters and setters of one function's look.
struct PreviewValues {
    double (FunctionSetService::*corner)() const;
    void (FunctionSetService::*setCorner)(double);
    double (FunctionSetService::*height)() const;
    void (FunctionSetService::*setHeight)(double);
    double (FunctionSetService::*alpha)() const;
    void (FunctionSetService::*setAlpha)(double);
    bool (FunctionSetService::*center)() const;
    void (FunctionSetService::*setCenter)(bool);
    bool (FunctionSetService::*hold)() const;
    void (FunctionSetService::*setHold)(bool);
};

class PreviewPanel : public mk::View, public mk::NibObject {
public:
    static constexpr double kPreviewWidth = 200.0;

    // The preview redrawn from the service.
    virtual void refreshSearchlightView() = 0;
    // Sliders, switches and headings from the service.
    virtual void initSubViews();
    // "switch_on" or "switch_off".
    void refreshStatus(bool on, StyledButton* button);

    mk::View* searchlightBackView = nullptr;
    HSearchlightView* searchlightView = nullptr;
    mk::Slider* cornerRadioSlider = nullptr;
    mk::Slider* alphaSlider = nullptr;
    mk::TextField* circleTitleLabel = nullptr;
    mk::TextField* holdTitleLabel = nullptr;

protected:
    // The outlet names of the height slider and the two switches differ between the panels.
    PreviewPanel(const PreviewValues& values, const char* heightSlider, const char* centerSwitch,
                 const char* holdSwitch);

    void setService(std::shared_ptr<FunctionSetService> service) { service_ = std::move(service); }
    // The hole 200 points wide, the height a share of it, in the middle; scale 1 a spotlight.
    void drawPreview(double scale);
    // The slider's percent to the service, then the preview.
    void sliderChanged(void (FunctionSetService::*setter)(double), mk::Slider& slider);
    // Inverts the centre mark, redraws, shows the switch.
    void toggleCenter();
    // Inverts the hold mode; the switch shows it.
    void toggleHold();

    std::shared_ptr<FunctionSetService> service_;
    mk::Slider* heightSlider_ = nullptr;
    StyledButton* centerSwitch_ = nullptr;
    StyledButton* holdSwitch_ = nullptr;

private:
    PreviewValues values_;
};

// The preview rectangle for a frame's bounds and a height share.
mk::Rect PreviewHoleRect(mk::Rect bounds, double heightPercent);
