#include "macos/platform/Button.h"

namespace mk {

Button::Button(Rect frame) : Control(frame) { setAlignment(TextAlignment::Center); }

void Button::setTitle(const std::string& title)
{
    title_ = title;
    attributedTitle_.reset();
}

AttributedString Button::attributedTitle() const
{
    if (attributedTitle_) return *attributedTitle_;
    return AttributedString{title_, font(), std::nullopt, alignment()};
}

void Button::setAttributedTitle(const AttributedString& title)
{
    attributedTitle_ = title;
    title_ = title.text;
}

void Button::mouseDown()
{
    if (!isEnabled()) return;
    highlighted_ = true;
}

void Button::mouseUp()
{
    if (!highlighted_) return;
    highlighted_ = false;
    if (!isEnabled()) return;
    if (type_ != Type::MomentaryPushIn) state_ = state_ ? 0 : 1;
    sendAction();
}

void Button::performClick()
{
    mouseDown();
    mouseUp();
}

}  // namespace mk
