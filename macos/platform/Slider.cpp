#include "macos/platform/Slider.h"

#include <algorithm>
#include <cmath>

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"

namespace mk {

double SliderCell::fraction() const
{
    if (!control_) return 0.0;
    const double span = control_->maxValue() - control_->minValue();
    // An empty range has no place for the knob but the start.
    if (!(span > 0.0)) return 0.0;
    return std::clamp((control_->doubleValue() - control_->minValue()) / span, 0.0, 1.0);
}

Rect SliderCell::barRect() const
{
    if (!control_) return Rect();
    const Rect b = control_->bounds();
    return Rect(b.minX() + kInset, b.midY() - 2, std::max(0.0, b.width() - 2 * kInset), 4);
}

Rect SliderCell::knobRect() const
{
    const Rect bar = barRect();
    const double x = bar.minX() + fraction() * bar.width();
    return Rect(x - kKnobSize / 2, bar.midY() - kKnobSize / 2, kKnobSize, kKnobSize);
}

void SliderCell::drawBarInside(GraphicsContext& context, Rect rect, bool)
{
    context.setFillColor(Color::rgba(0.35, 0.36, 0.39));
    context.addPath(BezierPath::withRoundedRect(rect, 2, 2));
    context.fillPath(WindingRule::NonZero);
    context.setFillColor(Color::rgba(0.10, 0.41, 1.0));
    context.addPath(BezierPath::withRoundedRect(
        Rect(rect.minX(), rect.minY(), fraction() * rect.width(), rect.height()), 2, 2));
    context.fillPath(WindingRule::NonZero);
}

void SliderCell::drawKnob(GraphicsContext& context, Rect knob)
{
    context.setFillColor(Color::white());
    context.addPath(BezierPath::withOvalInRect(knob.insetBy(1, 1)));
    context.fillPath(WindingRule::NonZero);
    context.setStrokeColor(Color::rgba(0, 0, 0, 0.25));
    context.setLineWidth(1);
    context.addPath(BezierPath::withOvalInRect(knob.insetBy(1.5, 1.5)));
    context.strokePath();
}

Slider::Slider(Rect frame) : Control(frame) { setCell(std::make_unique<SliderCell>()); }

void Slider::setCell(std::unique_ptr<SliderCell> cell)
{
    MainThreadChecker::check("Slider::setCell");
    cell_ = cell ? std::move(cell) : std::make_unique<SliderCell>();
    cell_->control_ = this;
    markNeedsDisplay(bounds());
}

void Slider::setMinValue(double value)
{
    MainThreadChecker::check("Slider::setMinValue");
    if (!std::isfinite(value)) return;
    min_ = value;
    if (max_ < min_) max_ = min_;
    setDoubleValue(value_);
    markNeedsDisplay(bounds());
}

void Slider::setMaxValue(double value)
{
    MainThreadChecker::check("Slider::setMaxValue");
    if (!std::isfinite(value)) return;
    max_ = value;
    if (min_ > max_) min_ = max_;
    setDoubleValue(value_);
    markNeedsDisplay(bounds());
}

void Slider::setDoubleValue(double value)
{
    MainThreadChecker::check("Slider::setDoubleValue");
    // A value that is no finite number is no position of the knob: the slider keeps the one it has.
    if (!std::isfinite(value)) return;
    const double held = std::clamp(value, min_, max_);
    if (held == value_) return;
    value_ = held;
    markNeedsDisplay(bounds());
}

void Slider::drawRect(GraphicsContext& context, Rect)
{
    context.saveGState();
    cell_->drawBarInside(context, cell_->barRect(), false);
    context.restoreGState();
    context.saveGState();
    cell_->drawKnob(context, cell_->knobRect());
    context.restoreGState();
}

void Slider::track(const Event& event)
{
    const Rect bar = cell_->barRect();
    const Point p = convertPointFromWindow(event.locationInWindow);
    const double f = bar.width() > 0 ? std::clamp((p.x - bar.minX()) / bar.width(), 0.0, 1.0) : 0.0;
    setDoubleValue(min_ + f * (max_ - min_));
    sendAction();
}

void Slider::mouseDown(const Event& event)
{
    if (isEnabled()) track(event);
}

void Slider::mouseDragged(const Event& event)
{
    if (isEnabled()) track(event);
}

void Slider::mouseUp(const Event&) {}

}  // namespace mk
