#pragma once

#include <windows.h>

namespace DuiLib {

class CControlUI;

// Lets a window create controls for skin tags that the kit does not know.
class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI* CreateControl(LPCWSTR pstrClass) = 0;
};

}  // namespace DuiLib
