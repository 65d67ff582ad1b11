#include "macos/app/windows/MouseActionView.h"

#include "macos/platform/Window.h"

void MouseActionView::viewWillMoveToWindow(mk::Window* newWindow)
{
    mk::View::viewWillMoveToWindow(newWindow);
    // An empty rectangle with "in visible rect": the area follows the view's visible part.
    addTrackingArea(mk::TrackingArea{mk::Rect(), kTrackingOptions});
    becomeFirstResponder();
    if (mk::Window* current = window()) current->invalidateCursorRectsForView(this);
}
