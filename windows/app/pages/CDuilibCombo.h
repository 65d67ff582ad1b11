// A page's hold on one drop-down list of the main window.
#pragma once

#include "windows/app/pages/CDuilibBinder.h"

class CDuilibCombo : public CDuilibBinder {
public:
    // A null name binds nothing.
    void Init(LPCWSTR name, const char* section, const char* key, bool visible);
    void AddItem(const std::wstring& text);
    void RemoveAll();
    // Selects max(index, 0), without the focus and without an "itemselect".
    void SelectItem(int index);
    // -1 when unbound or nothing is selected.
    int GetCurSel() const;
};
