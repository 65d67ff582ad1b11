/*
 * Binds the shared preview panel to the spotlight's settings. The constructor supplies the
 * service's getters and setters, this nib's outlet names and the actions, and the base class does
 * the reading, writing and switching. The service must be set before the two refresh steps, as the
 * preview is not drawn without one.
 */
#include "macos/app/settings/FunSetSearchLightView.h"

namespace {

// Getter and setter pairs in the same order as the magnifier's table, but pointing at the
// spotlight's values, so the two tools keep separate settings.
const PreviewValues kSpotlight{&FunctionSetService::s_cornerRadioPercent,
                               &FunctionSetService::setS_cornerRadioPercent,
                               &FunctionSetService::s_heightPercent,
                               &FunctionSetService::setS_heightPercent,
                               &FunctionSetService::s_alpha,
                               &FunctionSetService::setS_alpha,
                               &FunctionSetService::s_isCenterShow,
                               &FunctionSetService::setS_isCenterShow,
                               &FunctionSetService::s_holdState,
                               &FunctionSetService::setS_holdState};

}  // namespace

FunSetSearchLightView::FunSetSearchLightView()
    : PreviewPanel(kSpotlight, "heightSlider", "circleCenterStateSwitch", "holdStateSwitch")
{
    action<mk::Slider>("cornerRadioChanged", [this](mk::Slider& s) {
        sliderChanged(&FunctionSetService::setS_cornerRadioPercent, s);
    });
    action<mk::Slider>("searchlightHeightChanged",
                       [this](mk::Slider& s) { sliderChanged(&FunctionSetService::setS_heightPercent, s); });
    action<mk::Slider>("alphaChanged",
                       [this](mk::Slider& s) { sliderChanged(&FunctionSetService::setS_alpha, s); });
    action("circleCenterStateSwitchButtonClick", [this](mk::View&) { toggleCenter(); });
    action("holdStateSwitchButtonClick", [this](mk::View&) { toggleHold(); });
}

void FunSetSearchLightView::refreshSearchlightViewForService(std::shared_ptr<FunctionSetService> service)
{
    setService(std::move(service));
    refreshSearchlightView();
    initSubViews();
}

void FunSetSearchLightView::refreshSearchlightView()
{
    // A factor of 1.0 leaves the picture inside the light at its normal size; the magnifier passes
    // its chosen scale here instead.
    if (service_) drawPreview(1.0);
}
