#pragma once

#include <vector>

#include "windows/ui/CControlUI.h"

namespace DuiLib {

// A control with children. Floating children sit at their "pos" relative to the container's
// top-left; the others fill the container (less inset and their padding) unless they have a size.
class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;

    CControlUI* GetItemAt(int iIndex) const;
    int GetItemIndex(CControlUI* pControl) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    virtual bool Add(CControlUI* pControl);
    virtual bool AddAt(CControlUI* pControl, int iIndex);
    // Remove and RemoveAll delete the children.
    virtual bool Remove(CControlUI* pControl);
    virtual bool RemoveAt(int iIndex);
    virtual void RemoveAll();

    RECT GetInset() const { return m_rcInset; }
    void SetInset(RECT rcInset);
    int GetChildPadding() const { return m_iChildPadding; }
    void SetChildPadding(int iPadding);
    bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
    void SetMouseChildEnabled(bool bEnable = true) { m_bMouseChildEnabled = bEnable; }

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    CControlUI* FindControlByName(LPCWSTR pstrName) override;
    CControlUI* FindControlAt(POINT pt) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

protected:
    // From another thread than the window's: posts AddAt and returns true. The posted call owns
    // pControl until it is added; dropped or refused, the control is deleted.
    bool PostAddAt(CControlUI* pControl, int iIndex);

    RECT GetInnerRect() const;
    void SetFloatPos(CControlUI* pControl);
    // For the stacking layouts: children one after another along one axis; those without a size
    // along it share what the others leave.
    void SetStackedPos(RECT rc, bool bNeedInvalidate, bool bHorizontal);
    void DeleteItem(CControlUI* pControl);

    std::vector<CControlUI*> m_items;
    RECT m_rcInset{};
    int m_iChildPadding = 0;
    bool m_bMouseChildEnabled = true;
};

}  // namespace DuiLib
