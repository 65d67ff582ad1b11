#pragma once

#include "windows/ui/CLabelUI.h"

namespace DuiLib {

// One text entry of a combo box's list.
class CListLabelElementUI : public CLabelUI {
public:
    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;
};

}  // namespace DuiLib
