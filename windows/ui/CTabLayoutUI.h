#pragma once

#include "windows/ui/CContainerUI.h"

namespace DuiLib {

// Shows one child at a time, filling the layout.
class CTabLayoutUI : public CContainerUI {
public:
    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;

    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;
    int GetCurSel() const { return m_iCurSel; }
    bool SelectItem(int iIndex);
    bool SelectItem(CControlUI* pControl);
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

private:
    int m_iCurSel = -1;
    int m_iInitSel = -1;  // "selectedid" read before the children were added
};

}  // namespace DuiLib
