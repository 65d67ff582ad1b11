// A page's hold on one edit field of the main window.
#pragma once

#include "windows/app/pages/CDuilibBinder.h"

class CDuilibEdit : public CDuilibBinder {
public:
    void Init(LPCWSTR name, const char* section, const char* key, bool visible);
    void SetBkColor(DWORD color);
    // The grey text shown while the field is empty.
    void SetTipValue(const std::wstring& text);
    std::wstring GetText() const;
    void SetReadOnly(bool readOnly);
};
