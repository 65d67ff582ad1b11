#pragma once

#include "windows/ui/CWindowWnd.h"

namespace DuiLib {

class CComboUI;

// The pop-up list of a combo box. It holds the mouse capture while open: a click on an entry selects
// it, a click anywhere else closes the list. Deletes itself when its window is gone.
class CComboWnd : public CWindowWnd {
public:
    explicit CComboWnd(CComboUI* pOwner);
    bool Open();
    void Detach() { m_pOwner = nullptr; }

protected:
    LPCWSTR GetWindowClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    int ItemAt(POINT pt) const;
    int ContentHeight() const;
    void Paint(HDC hDC);
    void Scroll(int delta);

    CComboUI* m_pOwner;
    int m_iHot = -1;
    int m_iFirst = 0;  // first entry shown
};

}  // namespace DuiLib
