/*
 * Adds a lasting selected state to a button, either as a free toggle or as one of an exclusive
 * group. Activate decides the new state and Selected applies it, clears the rest of the group and
 * sends the notification. The manager holds the group lists by name, so SetManager, SetGroup and
 * the destructor must keep the option's entry there in step with m_sGroupName. The paint methods
 * put the selected look first and fall back to the button's.
 */
#include "windows/ui/COptionUI.h"

#include <cwchar>

#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/CRenderEngine.h"

namespace DuiLib {

COptionUI::COptionUI() = default;

COptionUI::~COptionUI()
{
    // The manager's list holds bare pointers, so the option must leave it before it is gone.
    if (!m_sGroupName.empty() && m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
}

LPCWSTR COptionUI::GetClass() const { return L"OptionUI"; }

void* COptionUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Option") == 0) return this;
    return CButtonUI::GetInterface(pstrName);
}

void COptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    CButtonUI::SetManager(pManager, pParent, bInit);
    // A group named before the option had a manager could not be registered in SetGroup; it is
    // registered here.
    if (bInit && pManager && !m_sGroupName.empty()) pManager->AddOptionGroup(m_sGroupName.c_str(), this);
}

void COptionUI::SetGroup(LPCWSTR pStrGroupName)
{
    // The copy is captured by value because the caller's string may be gone when the call runs
    // later.
    CDuiString group(pStrGroupName);
    if (RunOnOwner([this, group] { SetGroup(group.c_str()); })) return;
    if (m_sGroupName == group) return;
    // Leaving must come before the name is overwritten, since the old name is the key of the old
    // list.
    if (!m_sGroupName.empty() && m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
    m_sGroupName = group;
    if (!m_sGroupName.empty() && m_pManager) m_pManager->AddOptionGroup(m_sGroupName.c_str(), this);
    // Applies the unchanged state again: a selected option that joins a group clears the others
    // there, without notifications.
    Selected(m_bSelected, false);
}

void COptionUI::Selected(bool bSelected, bool bTriggerEvent)
{
    if (RunOnOwner([this, bSelected, bTriggerEvent] { Selected(bSelected, bTriggerEvent); })) return;
    const bool changed = m_bSelected != bSelected;
    m_bSelected = bSelected;
    if (m_bSelected) {
        m_uButtonState |= UISTATE_SELECTED;
    } else {
        m_uButtonState &= ~UISTATE_SELECTED;
    }
    Invalidate();
    // Clearing another option does not enter this branch, as its state is then false, so the
    // recursion ends after one level.
    if (m_bSelected && m_pManager && !m_sGroupName.empty()) {
        if (const std::vector<CControlUI*>* group = m_pManager->GetOptionGroup(m_sGroupName.c_str())) {
            // Handlers called from the loop may change the group, which would upset a walk over
            // the live list. The cast below relies on each group member being a COptionUI.
            std::vector<CControlUI*> others = *group;
            for (CControlUI* other : others) {
                if (other != this) static_cast<COptionUI*>(other)->Selected(false, bTriggerEvent);
            }
        }
    }
    // Sent after the others were cleared: if A is selected and B is clicked, A reports first, then
    // B. An option already in the wanted state sends nothing.
    if (changed && bTriggerEvent && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
}

bool COptionUI::Activate()
{
    if (!CButtonUI::Activate()) return false;
    // In a group a second click keeps the option selected; without a group each click toggles it.
    if (!m_sGroupName.empty()) {
        Selected(true);
    } else {
        Selected(!m_bSelected);
    }
    return true;
}

void COptionUI::SetSelectedImage(LPCWSTR pStrImage) { SetImageString(m_sSelectedImage, pStrImage); }

void COptionUI::SetSelectedHotImage(LPCWSTR pStrImage) { SetImageString(m_sSelectedHotImage, pStrImage); }

void COptionUI::SetSelectedTextColor(DWORD dwTextColor)
{
    SetAndInvalidate(m_dwSelectedTextColor, dwTextColor);
}

void COptionUI::SetSelectedBkColor(DWORD dwBkColor) { SetAndInvalidate(m_dwSelectedBkColor, dwBkColor); }

void COptionUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue || RunAttributeOnOwner(pstrName, pstrValue)) return;
    const std::wstring name = pstrName;
    DWORD color = 0;
    if (name == L"group") {
        SetGroup(pstrValue);
    } else if (name == L"selected") {
        Selected(CRenderEngine::ParseBool(pstrValue), false);
    } else if (name == L"selectedimage") {
        SetSelectedImage(pstrValue);
    } else if (name == L"selectedhotimage") {
        SetSelectedHotImage(pstrValue);
    } else if (name == L"selectedtextcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) SetSelectedTextColor(color);
    } else if (name == L"selectedbkcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) SetSelectedBkColor(color);
    } else {
        CButtonUI::SetAttribute(pstrName, pstrValue);
    }
}

void COptionUI::PaintStatusImage(HDC hDC)
{
    if (m_bSelected) {
        // The colour goes down first, under the images. The hot image is tried before the plain
        // selected one, and the button's own images serve when neither draws.
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwSelectedBkColor, m_cxyBorderRound);
        if ((m_uButtonState & UISTATE_HOT) && DrawImage(hDC, m_sSelectedHotImage.c_str())) return;
        if (DrawImage(hDC, m_sSelectedImage.c_str())) return;
    }
    CButtonUI::PaintStatusImage(hDC);
}

void COptionUI::PaintText(HDC hDC)
{
    // A selected colour of 0 means unset; then, or when disabled, the button's text painting takes
    // over.
    if (m_bSelected && m_dwSelectedTextColor && IsEnabled() && !m_sText.empty()) {
        DrawLabelText(hDC, m_sText.c_str(), m_dwSelectedTextColor);
        return;
    }
    CButtonUI::PaintText(hDC);
}

}  // namespace DuiLib
