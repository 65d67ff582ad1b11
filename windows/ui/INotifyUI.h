#pragma once

#include "windows/ui/TNotifyUI.h"

namespace DuiLib {

// Receives the notifications of a paint manager's controls.
class INotifyUI {
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

}  // namespace DuiLib
