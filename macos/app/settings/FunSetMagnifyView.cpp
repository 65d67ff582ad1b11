#include "macos/app/settings/FunSetMagnifyView.h"

#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/FunSetSearchLightView.h"
#include "macos/app/settings/SwitchLook.h"

FunSetMagnifyView::FunSetMagnifyView()
{
    outlet("searchlightBackView", searchlightBackView);
    outlet("searchlightBackImageView", searchlightBackImageView);
    outlet("searchlightView", searchlightView);
    outlet("cornerRadioSlider", cornerRadioSlider);
    outlet("heightPresentSlider", heightPresentSlider);
    outlet("alphaSlider", alphaSlider);
    outlet("scaleOnePointFiveButton", scaleOnePointFiveButton);
    outlet("scale2Button", scale2Button);
    outlet("scale3Button", scale3Button);
    outlet("circleStateButton", circleStateButton);
    outlet("holdStateButton", holdStateButton);
    outlet("circleTitleLabel", circleTitleLabel);
    outlet("holdTitleLabel", holdTitleLabel);
    action("cornerRadioSlider", [this](mk::View& s) { cornerRadioSlider_(static_cast<mk::Slider&>(s)); });
    action("heightSlider", [this](mk::View& s) { heightSlider_(static_cast<mk::Slider&>(s)); });
    action("alphaSlider", [this](mk::View& s) { alphaSlider_(static_cast<mk::Slider&>(s)); });
    action("scale15ButtonClick", [this](mk::View&) { scaleButtonClick(0); });
    action("scale2ButtonClick", [this](mk::View&) { scaleButtonClick(1); });
    action("scale3ButtonClick", [this](mk::View&) { scaleButtonClick(2); });
    action("circleStateButtonClick", [this](mk::View&) { circleStateButtonClick(); });
    action("holdStateButtonClick", [this](mk::View&) { holdStateButtonClick(); });
}

void FunSetMagnifyView::awakeFromNib()
{
    searchlightView->searchlightMagnifyWithImage(mk::Image::named("background_magnify"));
}

void FunSetMagnifyView::refreshMagnifyViewForService(std::shared_ptr<FunctionSetService> service)
{
    service_ = std::move(service);
    refreshSearchlightView();
    initSubViews();
}

void FunSetMagnifyView::refreshSearchlightView()
{
    if (!service_) return;
    switch (service_->m_scaleType()) {
    case 0: ChooseOne(scaleOnePointFiveButton, {scaleOnePointFiveButton, scale2Button, scale3Button}); break;
    case 1: ChooseOne(scale2Button, {scaleOnePointFiveButton, scale2Button, scale3Button}); break;
    case 2: ChooseOne(scale3Button, {scaleOnePointFiveButton, scale2Button, scale3Button}); break;
    default: break;
    }
    DrawPreview(*searchlightView, searchlightBackView->bounds(), service_->m_scale(), service_->m_alpha(),
                service_->m_heightPercent(), service_->m_cornerRadioPercent(), service_->m_isCenterShow());
}

void FunSetMagnifyView::initSubViews()
{
    if (!service_) return;
    cornerRadioSlider->setDoubleValue(service_->m_cornerRadioPercent() * 100);
    heightPresentSlider->setDoubleValue(service_->m_heightPercent() * 100);
    alphaSlider->setDoubleValue(service_->m_alpha() * 100);
    refreshStatus(service_->m_isCenterShow(), circleStateButton);
    refreshStatus(service_->m_holdState(), holdStateButton);
    circleTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("fun_set_circle"));
    holdTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("fun_set_status"));
    scaleOnePointFiveButton->title("  x1.5", mk::Color::white());
    scale2Button->title("  x2", mk::Color::white());
    scale3Button->title("  x3", mk::Color::white());
}

void FunSetMagnifyView::cornerRadioSlider_(mk::Slider& slider)
{
    service_->setM_cornerRadioPercent(slider.doubleValue() / 100);
    refreshSearchlightView();
}

void FunSetMagnifyView::heightSlider_(mk::Slider& slider)
{
    service_->setM_heightPercent(slider.doubleValue() / 100);
    refreshSearchlightView();
}

void FunSetMagnifyView::alphaSlider_(mk::Slider& slider)
{
    service_->setM_alpha(slider.doubleValue() / 100);
    refreshSearchlightView();
}

void FunSetMagnifyView::scaleButtonClick(uint64_t scaleType)
{
    service_->setM_scaleType(scaleType);
    refreshSearchlightView();
}

void FunSetMagnifyView::circleStateButtonClick()
{
    service_->setM_isCenterShow(!service_->m_isCenterShow());
    refreshSearchlightView();
    refreshStatus(service_->m_isCenterShow(), circleStateButton);
}

void FunSetMagnifyView::holdStateButtonClick()
{
    service_->setM_holdState(!service_->m_holdState());
    initSubViews();
    refreshStatus(service_->m_holdState(), holdStateButton);
}

void FunSetMagnifyView::refreshStatus(bool on, StyledButton* button) { ShowSwitch(button, on); }
