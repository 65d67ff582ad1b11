#pragma once

#include "windows/ui/CContainerUI.h"

namespace DuiLib {

// Stacks its children left to right; children without a width share what the others leave.
class CHorizontalLayoutUI : public CContainerUI {
public:
    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};

}  // namespace DuiLib
