#include "macos/platform/FlatButton.h"

#include "macos/platform/MainThreadChecker.h"

namespace mk {

FlatButton::FlatButton(Rect frame) : Button(frame) { setBordered(false); }

void FlatButton::setTitleNormalColor(const Color& color)
{
    MainThreadChecker::check("FlatButton::setTitleNormalColor");
    titleNormalColor_ = color;
    markNeedsDisplay(bounds());
}

void FlatButton::setTitleHighlightColor(const Color& color)
{
    MainThreadChecker::check("FlatButton::setTitleHighlightColor");
    titleHighlightColor_ = color;
    markNeedsDisplay(bounds());
}

Color FlatButton::currentTitleColor() const
{
    return (state() != 0 || isHighlighted()) ? titleHighlightColor_ : titleNormalColor_;
}

Color FlatButton::titleDrawingColor(const AttributedString&) const { return currentTitleColor(); }

}  // namespace mk
