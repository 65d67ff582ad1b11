#include "macos/app/windows/StyledButton.h"

void StyledButton::setTitleColor(const mk::Color& color)
{
    const std::string text = title();
    // A one-blank title carries the button's font into the attributed title; the text replaces it.
    setTitle(" ");
    mk::AttributedString styled = attributedTitle();
    styled.text = text;
    styled.foregroundColor = color;
    styled.alignment = alignment();
    setAttributedTitle(styled);
}

void StyledButton::mouseDown()
{
    if (isEnabled() && !highlightImage_.empty()) setImage(highlightImage_);
    mk::Button::mouseDown();
}

void StyledButton::mouseUp()
{
    if (isEnabled() && !normalImage_.empty()) setImage(normalImage_);
    mk::Button::mouseUp();
}
