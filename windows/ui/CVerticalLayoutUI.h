#pragma once

#include "windows/ui/CContainerUI.h"

namespace DuiLib {

// Stacks its children top to bottom; children without a height share what the others leave.
class CVerticalLayoutUI : public CContainerUI {
public:
    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};

}  // namespace DuiLib
