#pragma once

#include "windows/ui/CLabelUI.h"

namespace DuiLib {

// A label whose text wraps over several lines, from the top.
class CTextUI : public CLabelUI {
public:
    CTextUI();
    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;
};

}  // namespace DuiLib
