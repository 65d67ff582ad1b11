// The base of the function views: on joining (or leaving) a window it tracks the mouse everywhere in
// its visible rectangle and asks to become first responder.
#pragma once

#include "macos/platform/View.h"

class MouseActionView : public mk::View {
public:
    static constexpr uint64_t kTrackingOptions = 2039;

    using mk::View::View;
    void viewWillMoveToWindow(mk::Window* newWindow) override;
    bool acceptsFirstResponder() const override { return true; }
};
