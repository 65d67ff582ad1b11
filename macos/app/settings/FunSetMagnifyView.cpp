/*
 * Binds the shared preview panel to the magnifier's settings and adds the three magnification
 * buttons. The sliders and the centre switch go through the base class, which reaches the service
 * by the member pointers in kMagnifier. The preview needs two things from here: the sample
 * picture, drawn at the size of its frame, and the current magnification.
 * refreshMagnifyViewForService must hand over the service first, because the refresh methods
 * return at once without one.
 */
#include "macos/app/settings/FunSetMagnifyView.h"

#include "macos/app/settings/SwitchLook.h"
#include "macos/platform/GraphicsContext.h"

namespace {

// Entries are positional, a getter followed by its setter: corner radius, height, alpha, centre
// mark, hold. A swapped pair could still compile and move the wrong setting.
const PreviewValues kMagnifier{&FunctionSetService::m_cornerRadioPercent,
                               &FunctionSetService::setM_cornerRadioPercent,
                               &FunctionSetService::m_heightPercent,
                               &FunctionSetService::setM_heightPercent,
                               &FunctionSetService::m_alpha,
                               &FunctionSetService::setM_alpha,
                               &FunctionSetService::m_isCenterShow,
                               &FunctionSetService::setM_isCenterShow,
                               &FunctionSetService::m_holdState,
                               &FunctionSetService::setM_holdState};

}  // namespace

FunSetMagnifyView::FunSetMagnifyView()
    : PreviewPanel(kMagnifier, "heightPresentSlider", "circleStateButton", "holdStateButton")
{
    outlet("searchlightBackImageView", searchlightBackImageView);
    outlet("scaleOnePointFiveButton", scaleOnePointFiveButton);
    outlet("scale2Button", scale2Button);
    outlet("scale3Button", scale3Button);
    action<mk::Slider>("cornerRadioSlider", [this](mk::Slider& s) {
        sliderChanged(&FunctionSetService::setM_cornerRadioPercent, s);
    });
    action<mk::Slider>("heightSlider",
                       [this](mk::Slider& s) { sliderChanged(&FunctionSetService::setM_heightPercent, s); });
    action<mk::Slider>("alphaSlider",
                       [this](mk::Slider& s) { sliderChanged(&FunctionSetService::setM_alpha, s); });
    // The numbers are scale types, not factors: 0 is x1.5, 1 is x2 and 2 is x3. The factor itself
    // is read from m_scale().
    action("scale15ButtonClick", [this](mk::View&) { scaleButtonClick(0); });
    action("scale2ButtonClick", [this](mk::View&) { scaleButtonClick(1); });
    action("scale3ButtonClick", [this](mk::View&) { scaleButtonClick(2); });
    action("circleStateButtonClick", [this](mk::View&) { toggleCenter(); });
    action("holdStateButtonClick", [this](mk::View&) { holdStateButtonClick(); });
}

void FunSetMagnifyView::awakeFromNib() { givePreviewTheSampleAsShown(); }

void FunSetMagnifyView::givePreviewTheSampleAsShown()
{
    const mk::Image sample = mk::Image::named("background_magnify");
    const mk::Rect b = searchlightBackImageView->bounds();
    // Remembered even when the code below returns early, so refreshSearchlightView tries again
    // only after the frame's size has changed.
    sampleSize_ = b.size;
    // With no picture or no area there is nothing to render, so the sample is handed on as it is.
    if (sample.isEmpty() || b.width() <= 0 || b.height() <= 0) {
        searchlightView->searchlightMagnifyWithImage(sample);
        return;
    }
    const double scale = sample.scale();
    // The bitmap is sized in pixels at the sample's own scale: a frame 300 points wide at scale 2
    // needs 600 pixels. Sized in points, the enlarged picture would lose detail.
    mk::Image shown(mk::Image::pixelsFor(b.width(), scale), mk::Image::pixelsFor(b.height(), scale), scale);
    {
        // The inner block ends the context's life before the finished image is handed to the
        // preview.
        mk::GraphicsContext context(shown);
        // The image view draws itself, so the copy gets the same stretching the user sees behind
        // the lens.
        searchlightBackImageView->drawRect(context, b);
    }
    searchlightView->searchlightMagnifyWithImage(shown);
}

void FunSetMagnifyView::refreshMagnifyViewForService(std::shared_ptr<FunctionSetService> service)
{
    setService(std::move(service));
    refreshSearchlightView();
    initSubViews();
}

void FunSetMagnifyView::refreshSearchlightView()
{
    if (!service_) return;
    const std::initializer_list<mk::Button*> all{scaleOnePointFiveButton, scale2Button, scale3Button};
    switch (service_->m_scaleType()) {
        case 0:
            ChooseOne(scaleOnePointFiveButton, all);
            break;
        case 1:
            ChooseOne(scale2Button, all);
            break;
        case 2:
            ChooseOne(scale3Button, all);
            break;
        // An unknown scale type leaves the buttons as they were, and the preview is still drawn.
        default:
            break;
    }
    // Layout may have resized the frame since the nib woke. The sample must be renewed before
    // drawing, or the lens would no longer line up with the picture behind it.
    if (!(searchlightBackImageView->bounds().size == sampleSize_)) givePreviewTheSampleAsShown();
    drawPreview(service_->m_scale());
}

void FunSetMagnifyView::initSubViews()
{
    if (!service_) return;
    PreviewPanel::initSubViews();
    scaleOnePointFiveButton->title("  x1.5", mk::Color::white());
    scale2Button->title("  x2", mk::Color::white());
    scale3Button->title("  x3", mk::Color::white());
}

void FunSetMagnifyView::scaleButtonClick(uint64_t scaleType)
{
    service_->setM_scaleType(scaleType);
    // A click on x2 stores type 1; the refresh then marks scale2Button and redraws with the factor
    // the service now reports.
    refreshSearchlightView();
}

void FunSetMagnifyView::holdStateButtonClick()
{
    service_->setM_holdState(!service_->m_holdState());
    // This virtual call also sets the base panel's controls; the switch is then set from the state
    // read back after the change.
    initSubViews();
    refreshStatus(service_->m_holdState(), holdStateButton);
}
