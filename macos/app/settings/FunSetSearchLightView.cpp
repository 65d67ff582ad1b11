#include "macos/app/settings/FunSetSearchLightView.h"

#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/SwitchLook.h"

mk::Rect PreviewHoleRect(mk::Rect b, double heightPercent)
{
    const double w = FunSetSearchLightView::kPreviewWidth;
    const double h = w * heightPercent;
    return mk::Rect((b.width() - w) / 2, b.height() / 2 - h / 2, w, h);
}

void DrawPreview(HSearchlightView& preview, mk::Rect bounds, double scale, double alpha, double heightPercent,
                 double cornerPercent, bool centerShow)
{
    preview.setMagnifyScale(scale);
    preview.setFillColor(mk::Color::rgba(0.82, 0.82, 0.82, 0.0));
    preview.setMaskColor(mk::Color::black().withAlpha(alpha));
    const mk::Rect hole = PreviewHoleRect(bounds, heightPercent);
    preview.setSearchlightRect(hole);
    if (scale != 1.0) {
        // A magnifier places its hole by its centre.
        preview.setIsFirstShow(true);
        preview.searchlightPoint(mk::Point{hole.midX(), hole.midY()});
    }
    preview.setCornerRadio(cornerPercent * FunSetSearchLightView::kPreviewWidth * 0.5);
    preview.setIsCircleCenterShow(centerShow);
    preview.drawStart();
}

FunSetSearchLightView::FunSetSearchLightView()
{
    outlet("searchlightBackView", searchlightBackView);
    outlet("searchlightView", searchlightView);
    outlet("cornerRadioSlider", cornerRadioSlider);
    outlet("heightSlider", heightSlider);
    outlet("alphaSlider", alphaSlider);
    outlet("circleCenterStateSwitch", circleCenterStateSwitch);
    outlet("holdStateSwitch", holdStateSwitch);
    outlet("circleTitleLabel", circleTitleLabel);
    outlet("holdTitleLabel", holdTitleLabel);
    action("cornerRadioChanged", [this](mk::View& s) { cornerRadioChanged(static_cast<mk::Slider&>(s)); });
    action("searchlightHeightChanged", [this](mk::View& s) { searchlightHeightChanged(static_cast<mk::Slider&>(s)); });
    action("alphaChanged", [this](mk::View& s) { alphaChanged(static_cast<mk::Slider&>(s)); });
    action("circleCenterStateSwitchButtonClick", [this](mk::View&) { circleCenterStateSwitchButtonClick(); });
    action("holdStateSwitchButtonClick", [this](mk::View&) { holdStateSwitchButtonClick(); });
}

void FunSetSearchLightView::refreshSearchlightViewForService(std::shared_ptr<FunctionSetService> service)
{
    service_ = std::move(service);
    refreshSearchlightView();
    initSubViews();
}

void FunSetSearchLightView::refreshSearchlightView()
{
    if (!service_) return;
    DrawPreview(*searchlightView, searchlightBackView->bounds(), 1.0, service_->s_alpha(), service_->s_heightPercent(),
                service_->s_cornerRadioPercent(), service_->s_isCenterShow());
}

void FunSetSearchLightView::initSubViews()
{
    if (!service_) return;
    cornerRadioSlider->setDoubleValue(service_->s_cornerRadioPercent() * 100);
    heightSlider->setDoubleValue(service_->s_heightPercent() * 100);
    alphaSlider->setDoubleValue(service_->s_alpha() * 100);
    refreshStatus(service_->s_isCenterShow(), circleCenterStateSwitch);
    refreshStatus(service_->s_holdState(), holdStateSwitch);
    circleTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("fun_set_circle"));
    holdTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("fun_set_status"));
}

void FunSetSearchLightView::cornerRadioChanged(mk::Slider& slider)
{
    service_->setS_cornerRadioPercent(slider.doubleValue() / 100);
    refreshSearchlightView();
}

void FunSetSearchLightView::searchlightHeightChanged(mk::Slider& slider)
{
    service_->setS_heightPercent(slider.doubleValue() / 100);
    refreshSearchlightView();
}

void FunSetSearchLightView::alphaChanged(mk::Slider& slider)
{
    service_->setS_alpha(slider.doubleValue() / 100);
    refreshSearchlightView();
}

void FunSetSearchLightView::circleCenterStateSwitchButtonClick()
{
    service_->setS_isCenterShow(!service_->s_isCenterShow());
    refreshSearchlightView();
    refreshStatus(service_->s_isCenterShow(), circleCenterStateSwitch);
}

void FunSetSearchLightView::holdStateSwitchButtonClick()
{
    service_->setS_holdState(!service_->s_holdState());
    refreshStatus(service_->s_holdState(), holdStateSwitch);
}

void FunSetSearchLightView::refreshStatus(bool on, StyledButton* button) { ShowSwitch(button, on); }
