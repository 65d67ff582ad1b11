#pragma once

#include "windows/ui/CButtonUI.h"

namespace DuiLib {

// A button that stays selected: a click sends "click", then "selectchanged". Options of one group
// are exclusive: selecting one clears the others (each change sends "selectchanged").
class COptionUI : public CButtonUI {
public:
    COptionUI();
    ~COptionUI() override;

    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;

    bool Activate() override;
    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;

    CDuiString GetGroup() const { return m_sGroupName; }
    void SetGroup(LPCWSTR pStrGroupName);
    bool IsSelected() const { return m_bSelected; }
    virtual void Selected(bool bSelected, bool bTriggerEvent = true);
    void SetSelectedImage(LPCWSTR pStrImage);
    void SetSelectedHotImage(LPCWSTR pStrImage);
    void SetSelectedTextColor(DWORD dwTextColor);
    void SetSelectedBkColor(DWORD dwBkColor);

    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

private:
    bool m_bSelected = false;
    CDuiString m_sGroupName;
    CDuiString m_sSelectedImage;
    CDuiString m_sSelectedHotImage;
    DWORD m_dwSelectedTextColor = 0;
    DWORD m_dwSelectedBkColor = 0;
};

}  // namespace DuiLib
