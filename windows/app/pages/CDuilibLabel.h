// A page's hold on one label of the main window.
#pragma once

#include "windows/app/pages/CDuilibBinder.h"

class CDuilibLabel : public CDuilibBinder {
public:
    void Init(LPCWSTR name, const char* section, const char* key, bool visible, bool reset = false);
    // The caption is read once; reload reads it again.
    void SetText(const char* section, const char* key, bool reload = false);
    void SetTextColor(DWORD color);
    void SetBkImage(LPCWSTR image);
    // All zero when unbound.
    RECT GetPos() const;
    void SetPos(int left, int top, int right, int bottom);
    void SetBorderRound(int cx, int cy);
};
