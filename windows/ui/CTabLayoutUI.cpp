/*
 * Keeps one child visible by index and hides the others. m_iCurSel has to name the same child
 * while children come and go, so AddAt and RemoveAt shift it, and -1 means none is selected.
 * SelectItem is where a switch happens: it rewrites the visibility of the children and asks for a
 * new layout.
 */
#include "windows/ui/CTabLayoutUI.h"

#include <cwchar>

namespace DuiLib {

LPCWSTR CTabLayoutUI::GetClass() const { return L"TabLayoutUI"; }

void* CTabLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"TabLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl) return false;
    if (PostAddAt(pControl, iIndex)) return true;
    if (!CContainerUI::AddAt(pControl, iIndex)) return false;
    if (m_iCurSel < 0 && pControl->IsVisible()) {
        m_iCurSel = GetItemIndex(pControl);
    } else {
        // A child put in at or before the current one pushes it along: inserting at 0 moves
        // current 1 to 2.
        if (m_iCurSel >= iIndex) ++m_iCurSel;
        pControl->SetVisible(false);
    }
    // A selectedid of 2 read while the layout is empty selects nothing yet; it takes effect here
    // once the third child arrives.
    if (m_iInitSel >= 0 && GetItemIndex(pControl) == m_iInitSel) SelectItem(m_iInitSel);
    return true;
}

bool CTabLayoutUI::RemoveAt(int iIndex)
{
    if (RunOnOwner([this, iIndex] { RemoveAt(iIndex); })) return true;
    if (!CContainerUI::RemoveAt(iIndex)) return false;
    if (iIndex == m_iCurSel) {
        // Cleared first, so that it stays -1 when the last child has gone.
        m_iCurSel = -1;
        if (GetCount() > 0) SelectItem(0);
    } else if (iIndex < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll()
{
    if (RunOnOwner([this] { RemoveAll(); })) return;
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int iIndex)
{
    // True here means only that the call was handed over, not that the index is valid.
    if (RunOnOwner([this, iIndex] { SelectItem(iIndex); })) return true;
    if (iIndex < 0 || iIndex >= GetCount()) return false;
    m_iCurSel = iIndex;
    for (int i = 0; i < GetCount(); ++i) m_items[i]->SetVisible(i == iIndex);
    NeedUpdate();
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* pControl) { return SelectItem(GetItemIndex(pControl)); }

void CTabLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (pstrName && pstrValue && std::wcscmp(pstrName, L"selectedid") == 0) {
        m_iInitSel = _wtoi(pstrValue);
        SelectItem(m_iInitSel);
    } else {
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }
}

}  // namespace DuiLib
