// The settings sliders' cell: a thin white bar with the part up to the value in blue.
#pragma once

#include "macos/platform/Slider.h"

class BaseSliderCell : public mk::SliderCell {
public:
    // The blue part is fraction x (the slider's frame width - 8) long; an empty range shows none.
    void drawBarInside(mk::GraphicsContext& context, mk::Rect rect, bool flipped) override;
    double filledWidth() const;
};
