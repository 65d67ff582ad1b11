// The magnifier panel: corner radius, height, mask darkness and magnification with a live preview
// over a sample picture, the centre mark and the hold mode; every change goes to the service at once.
#pragma once

#include <memory>

#include "macos/app/settings/MyButton.h"
#include "macos/app/settings/PreviewPanel.h"
#include "macos/platform/ImageView.h"

class FunSetMagnifyView : public PreviewPanel {
public:
    FunSetMagnifyView();

    void refreshMagnifyViewForService(std::shared_ptr<FunctionSetService> service);
    // The scale buttons and the preview.
    void refreshSearchlightView() override;
    void initSubViews() override;
    void scaleButtonClick(uint64_t scaleType);
    // Also sets every control again from the service.
    void holdStateButtonClick();
    void awakeFromNib() override;

    mk::ImageView* searchlightBackImageView = nullptr;
    MyButton* scaleOnePointFiveButton = nullptr;
    MyButton* scale2Button = nullptr;
    MyButton* scale3Button = nullptr;
    mk::Slider*& heightPresentSlider = heightSlider_;
    StyledButton*& circleStateButton = centerSwitch_;
    StyledButton*& holdStateButton = holdSwitch_;

private:
    // The lens enlarges the sample as the frame shows it (stretched over the frame), point for point
    // with the preview above it; given again when the frame's size changes.
    void givePreviewTheSampleAsShown();
    mk::Size sampleSize_{};
};
