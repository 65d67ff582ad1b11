#pragma once

#include "windows/ui/CProgressUI.h"

namespace DuiLib {

// A progress bar with a thumb the user drags: "movevaluechanged" while the value changes under the
// mouse, "valuechanged" when the button is let go (and for wheel and arrow keys). SetValue sends nothing.
class CSliderUI : public CProgressUI {
public:
    CSliderUI();

    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;
    UINT GetControlFlags() const override;

    int GetChangeStep() const { return m_nStep; }
    void SetChangeStep(int step);
    SIZE GetThumbSize() const { return m_szThumb; }
    void SetThumbSize(SIZE szXY);
    RECT GetThumbRect() const;
    void SetThumbImage(LPCWSTR pStrImage);
    void SetThumbHotImage(LPCWSTR pStrImage);
    void SetThumbPushedImage(LPCWSTR pStrImage);

    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    RECT GetForeRect() const override;
    int ValueFromPoint(POINT pt) const;
    void ChangeValue(int nValue, LPCWSTR notifyType, bool bAlwaysNotify);

    int m_nStep = 1;
    SIZE m_szThumb = {10, 10};
    UINT m_uButtonState = 0;
    CDuiString m_sThumbImage;
    CDuiString m_sThumbHotImage;
    CDuiString m_sThumbPushedImage;
};

}  // namespace DuiLib
