#include "macos/app/settings/PreviewPanel.h"

#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/SwitchLook.h"

mk::Rect PreviewHoleRect(mk::Rect b, double heightPercent)
{
    const double w = PreviewPanel::kPreviewWidth;
    const double h = w * heightPercent;
    return mk::Rect((b.width() - w) / 2, b.height() / 2 - h / 2, w, h);
}

PreviewPanel::PreviewPanel(const PreviewValues& values, const char* heightSlider, const char* centerSwitch,
                           const char* holdSwitch)
    : values_(values)
{
    outlet("searchlightBackView", searchlightBackView);
    outlet("searchlightView", searchlightView);
    outlet("cornerRadioSlider", cornerRadioSlider);
    outlet(heightSlider, heightSlider_);
    outlet("alphaSlider", alphaSlider);
    outlet(centerSwitch, centerSwitch_);
    outlet(holdSwitch, holdSwitch_);
    outlet("circleTitleLabel", circleTitleLabel);
    outlet("holdTitleLabel", holdTitleLabel);
}

void PreviewPanel::drawPreview(double scale)
{
    FunctionSetService& s = *service_;
    HSearchlightView& preview = *searchlightView;
    preview.setMagnifyScale(scale);
    preview.setFillColor(mk::Color::rgba(0.82, 0.82, 0.82, 0.0));
    preview.setMaskColor(mk::Color::black().withAlpha((s.*values_.alpha)()));
    const mk::Rect hole = PreviewHoleRect(searchlightBackView->bounds(), (s.*values_.height)());
    preview.setSearchlightRect(hole);
    if (scale != 1.0) {
        // A magnifier places its hole by its centre.
        preview.setIsFirstShow(true);
        preview.searchlightPoint(mk::Point{hole.midX(), hole.midY()});
    }
    preview.setCornerRadio((s.*values_.corner)() * kPreviewWidth * 0.5);
    preview.setIsCircleCenterShow((s.*values_.center)());
    preview.drawStart();
}

void PreviewPanel::initSubViews()
{
    if (!service_) return;
    FunctionSetService& s = *service_;
    cornerRadioSlider->setDoubleValue((s.*values_.corner)() * 100);
    heightSlider_->setDoubleValue((s.*values_.height)() * 100);
    alphaSlider->setDoubleValue((s.*values_.alpha)() * 100);
    refreshStatus((s.*values_.center)(), centerSwitch_);
    refreshStatus((s.*values_.hold)(), holdSwitch_);
    circleTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("fun_set_circle"));
    holdTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("fun_set_status"));
}

void PreviewPanel::refreshStatus(bool on, StyledButton* button) { ShowSwitch(button, on); }

void PreviewPanel::sliderChanged(void (FunctionSetService::*setter)(double), mk::Slider& slider)
{
    ((*service_).*setter)(slider.doubleValue() / 100);
    refreshSearchlightView();
}

void PreviewPanel::toggleCenter()
{
    FunctionSetService& s = *service_;
    (s.*values_.setCenter)(!(s.*values_.center)());
    refreshSearchlightView();
    refreshStatus((s.*values_.center)(), centerSwitch_);
}

void PreviewPanel::toggleHold()
{
    FunctionSetService& s = *service_;
    (s.*values_.setHold)(!(s.*values_.hold)());
    refreshStatus((s.*values_.hold)(), holdSwitch_);
}
