// A page's hold on one button of the main window.
#pragma once

#include "windows/app/pages/CDuilibBinder.h"

class CDuilibButton : public CDuilibBinder {
public:
    // A null name binds nothing. reset reads the attribute list from the language file again.
    void Init(LPCWSTR name, const char* section, const char* key, bool visible, bool reset = false);
    void SetText(const char* section, const char* key);
    void SetNormalImage(LPCWSTR image);
    void SetTextColor(DWORD color);
    void SetHotTextColor(DWORD color);
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
};
