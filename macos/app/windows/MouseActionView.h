// The base of the function views: on joining (or leaving) a window it tracks the mouse everywhere in
// its visible rectangle and asks to become first responder.
#pragma once

#include "macos/platform/View.h"

class MouseActionView : public mk::View {
public:
    static constexpr uint64_t kTrackingOptions = 2039;

    using mk::View::View;
    void viewWillMoveToWindow(mk::Window* newWindow) override;
    // What a function view does on joining or leaving a window (the draw view too): one tracking area
    // over its visible part, replaced rather than added to, since the views move between windows at
    // every change of look; then first responder and fresh cursor rectangles.
    static void trackMouse(mk::View& view);
    bool acceptsFirstResponder() const override { return true; }
};
