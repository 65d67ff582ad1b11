// What the settings panels share for their controls: an image button used as an on/off switch, and
// the two-state choice buttons of which one is on.
#pragma once

#include <initializer_list>

#include "macos/app/windows/StyledButton.h"

// "switch_on" or "switch_off".
inline void ShowSwitch(StyledButton* button, bool on)
{
    if (button) button->setImage(on ? "switch_on" : "switch_off");
}

// The chosen button on, the others off.
inline void ChooseOne(mk::Button* chosen, std::initializer_list<mk::Button*> all)
{
    for (mk::Button* b : all) {
        if (b) b->setState(b == chosen ? 1 : 0);
    }
}
