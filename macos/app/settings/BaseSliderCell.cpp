#include "macos/app/settings/BaseSliderCell.h"

#include "macos/platform/GraphicsContext.h"

double BaseSliderCell::filledWidth() const
{
    if (!controlView()) return 0.0;
    return fraction() * (controlView()->frame().width() - 8);
}

void BaseSliderCell::drawBarInside(mk::GraphicsContext& context, mk::Rect rect, bool)
{
    context.setFillColor(mk::Color::white());
    context.addPath(
        mk::BezierPath::withRoundedRect(mk::Rect(rect.minX(), rect.minY(), rect.width(), 4), 2, 2));
    context.fillPath(mk::WindingRule::NonZero);
    context.setFillColor(mk::Color::rgba(26 / 255.0, 104 / 255.0, 1.0));
    context.addPath(
        mk::BezierPath::withRoundedRect(mk::Rect(rect.minX(), rect.minY(), filledWidth(), 4), 2, 2));
    context.fillPath(mk::WindingRule::NonZero);
}
