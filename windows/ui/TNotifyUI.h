#pragma once

#include <windows.h>

#include "windows/ui/CDuiString.h"

namespace DuiLib {

class CControlUI;

// One control notification ("click", "selectchanged", ...) as handed to INotifyUI::Notify.
struct TNotifyUI {
    CDuiString sType;
    CDuiString sVirtualWnd;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse{};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

}  // namespace DuiLib
