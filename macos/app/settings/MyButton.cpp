#include "macos/app/settings/MyButton.h"

#include "macos/platform/EventPost.h"
#include "macos/platform/Window.h"

void MyButton::title(const std::string& text, const mk::Color& color)
{
    setTitle(text);
    setAlignment(mk::TextAlignment::Center);
    setTitleColor(color);
}

void MyButton::setBackgroundImageNormal(const std::string& name)
{
    backgroundImageNormal_ = name;
    if (!name.empty()) setImage(name);
}

void MyButton::viewWillMoveToWindow(mk::Window* window)
{
    StyledButton::viewWillMoveToWindow(window);
    removeAllTrackingAreas();
    addTrackingArea(mk::TrackingArea{mk::Rect(), kTrackingOptions});
    if (window) window->invalidateCursorRectsForView(this);
}

void MyButton::mouseEntered(const mk::Event& event)
{
    StyledButton::mouseEntered(event);
    if (!backgroundImageHighlight_.empty()) {
        setImage(backgroundImageHighlight_);
        mk::Cursor::set(mk::Cursor::Kind::PointingHand);
    }
    if (mouseActionBlock_) mouseActionBlock_(true);
}

void MyButton::mouseExited(const mk::Event& event)
{
    StyledButton::mouseExited(event);
    if (!backgroundImageNormal_.empty()) {
        setImage(backgroundImageNormal_);
        mk::Cursor::set(mk::Cursor::Kind::Arrow);
    }
    if (mouseActionBlock_) mouseActionBlock_(false);
}
