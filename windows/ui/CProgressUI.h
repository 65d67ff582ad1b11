#pragma once

#include "windows/ui/CLabelUI.h"

namespace DuiLib {

// A bar filled in proportion to its value between min and max.
class CProgressUI : public CLabelUI {
public:
    CProgressUI();

    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool bHorizontal = true);
    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int nMin);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int nMax);
    int GetValue() const { return m_nValue; }
    // Kept within min and max.
    void SetValue(int nValue);
    void SetForeImage(LPCWSTR pStrImage);
    void SetForeColor(DWORD dwColor);

    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    int ClampValue(int nValue) const;
    // The part of the bar that is filled.
    virtual RECT GetForeRect() const;

    bool m_bHorizontal = true;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    CDuiString m_sForeImage;
    DWORD m_dwForeColor = 0;
};

}  // namespace DuiLib
