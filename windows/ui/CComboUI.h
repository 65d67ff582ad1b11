/*
 * Holds a combo box's selection, its button state and the looks of its list. CComboWnd reads these
 * back through the getters while it measures, paints and hit-tests, so the pop-up keeps no copy of
 * the entries or colours. The combo and the pop-up point at each other, and the pop-up clears the
 * combo's pointer when its window goes. Both sides name an entry by its index in the container,
 * hidden entries included.
 */
#pragma once

#include "windows/ui/CContainerUI.h"

namespace DuiLib {

class CComboWnd;

// A drop-down list. Its children (CListLabelElementUI) are the entries; they are shown in a pop-up
// list (CComboWnd) when the combo is clicked. Choosing an entry sends "itemselect" (wParam: new index,
// lParam: previous index).
class CComboUI : public CContainerUI {
public:
    CComboUI();
    ~CComboUI() override;

    LPCWSTR GetClass() const override;
    void* GetInterface(LPCWSTR pstrName) override;
    UINT GetControlFlags() const override;

    // The text of the selected entry.
    CDuiString GetText() const override;
    int GetCurSel() const { return m_iCurSel; }
    // The pop-up calls this after its own window is destroyed, so m_pDropWnd is already null by
    // then.
    bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true);
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;
    // Opens the list.
    bool Activate() override;
    void CloseDropDown();
    HWND GetDropWindow() const;

    // A cx of 0 or less gives the list the combo's width; a cy above 0 caps its height.
    SIZE GetDropBoxSize() const { return m_szDropBox; }
    void SetDropBoxSize(SIZE szDropBox);
    void SetNormalImage(LPCWSTR pStrImage);
    void SetHotImage(LPCWSTR pStrImage);
    void SetPushedImage(LPCWSTR pStrImage);
    void SetDisabledImage(LPCWSTR pStrImage);
    void SetTextColor(DWORD dwColor);
    void SetFont(int index);

    // Looks of the entries in the list.
    DWORD GetItemTextColor() const { return m_dwItemTextColor; }
    DWORD GetItemBkColor() const { return m_dwItemBkColor; }
    DWORD GetItemSelectedTextColor() const { return m_dwItemSelectedTextColor; }
    DWORD GetItemSelectedBkColor() const { return m_dwItemSelectedBkColor; }
    DWORD GetItemHotTextColor() const { return m_dwItemHotTextColor; }
    DWORD GetItemHotBkColor() const { return m_dwItemHotBkColor; }
    int GetItemFont() const { return m_iItemFont; }
    RECT GetItemTextPadding() const { return m_rcItemTextPadding; }
    int GetItemHeight(int iIndex) const;

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    CControlUI* FindControlAt(POINT pt) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

private:
    // Lets the pop-up reset m_pDropWnd from OnFinalMessage.
    friend class CComboWnd;

    CComboWnd* m_pDropWnd = nullptr;
    // -1 means no selection. Being an index and not a pointer, it depends on the order of the
    // children.
    int m_iCurSel = -1;
    UINT m_uButtonState = 0;
    SIZE m_szDropBox = {0, 150};
    CDuiString m_sNormalImage;
    CDuiString m_sHotImage;
    CDuiString m_sPushedImage;
    CDuiString m_sDisabledImage;
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
    RECT m_rcTextPadding = {4, 0, 4, 0};
    DWORD m_dwItemTextColor = 0xFF000000;
    // The pop-up forces full alpha on this colour for the list's ground, but uses it unchanged
    // behind the single entries.
    DWORD m_dwItemBkColor = 0xFFFFFFFF;
    DWORD m_dwItemSelectedTextColor = 0xFF000000;
    DWORD m_dwItemSelectedBkColor = 0xFFC1E3FF;
    DWORD m_dwItemHotTextColor = 0xFF000000;
    DWORD m_dwItemHotBkColor = 0xFFE9F5FF;
    int m_iItemFont = -1;
    RECT m_rcItemTextPadding = {4, 0, 4, 0};
    int m_nItemHeight = 24;
};

}  // namespace DuiLib
