// One settings page of the main window: not a window, a set of binders over the main window's
// controls that shows, fills and answers them. Main window's thread only.
#pragma once

#include <windows.h>

#include "windows/ui/UIlib.h"

class IPageUI {
public:
    virtual ~IPageUI() = default;
    virtual void Release() {}
    // True shows and fills the page; false hides all its controls.
    virtual void Show(bool show) = 0;
    virtual void SetPageValue(int /*value*/) {}
    // Every notification of the main window's controls while the page is current.
    virtual void OnClick(DuiLib::TNotifyUI& msg) = 0;
    virtual LRESULT HandleCustomMessage(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                        BOOL& /*bHandled*/)
    {
        return 0;
    }
    // The settings were restored from the factory copy.
    virtual void ReloadSettings() {}
    // Adapts the page to the connected device.
    virtual void SwitchVersion() {}
};
