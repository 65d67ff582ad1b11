#include "macos/platform/Control.h"

namespace mk {

bool Control::sendAction()
{
    if (!action_) return false;
    // A copy, so an action that replaces itself finishes safely.
    Action action = action_;
    action(*this);
    return true;
}

}  // namespace mk
