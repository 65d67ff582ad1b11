#include "macos/app/windows/MouseActionView.h"

#include "macos/platform/Window.h"

void MouseActionView::viewWillMoveToWindow(mk::Window* newWindow)
{
    mk::View::viewWillMoveToWindow(newWindow);
    trackMouse(*this);
}

void MouseActionView::trackMouse(mk::View& view)
{
    // The view's only area: the one made at its last move.
    view.removeAllTrackingAreas();
    // An empty rectangle with "in visible rect": the area follows the view's visible part.
    view.addTrackingArea(mk::TrackingArea{mk::Rect(), kTrackingOptions});
    view.becomeFirstResponder();
    if (mk::Window* current = view.window()) current->invalidateCursorRectsForView(&view);
}
