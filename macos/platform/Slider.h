// A horizontal slider (NSSlider) and its cell (NSSliderCell), which draws the bar and the knob. A
// press on the slider moves the knob under the pointer and a drag follows it; each change sends the
// action (continuous). Main thread only.
#pragma once

#include <memory>

#include "macos/platform/Control.h"

namespace mk {

class Slider;

class SliderCell {
public:
    // The knob's diameter; the bar runs between the knob's centres at either end.
    static constexpr double kKnobSize = 16.0;
    static constexpr double kInset = kKnobSize / 2;

    virtual ~SliderCell() = default;
    // The slider that shows this cell; null before it is set in one.
    Slider* controlView() const { return control_; }
    // Where the value lies along the bar, 0 to 1; 0 when the range is empty.
    double fraction() const;
    // The bar's rectangle in the slider's bounds.
    Rect barRect() const;
    Rect knobRect() const;

    // The standard look: a grey track with the part up to the knob in the accent colour.
    virtual void drawBarInside(GraphicsContext& context, Rect rect, bool flipped);
    virtual void drawKnob(GraphicsContext& context, Rect knobRect);

private:
    friend class Slider;
    Slider* control_ = nullptr;
};

class Slider : public Control {
public:
    explicit Slider(Rect frame = Rect());

    double minValue() const { return min_; }
    void setMinValue(double value);
    double maxValue() const { return max_; }
    void setMaxValue(double value);
    // Held inside the range.
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    float floatValue() const { return static_cast<float>(value_); }

    SliderCell& cell() const { return *cell_; }
    void setCell(std::unique_ptr<SliderCell> cell);

    void drawRect(GraphicsContext& context, Rect dirtyRect) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    void track(const Event& event);

    double min_ = 0.0;
    double max_ = 1.0;
    double value_ = 0.0;
    std::unique_ptr<SliderCell> cell_;
};

}  // namespace mk
