/*
 * Gives a label word wrapping and the interface name "Text".
 */
#include "windows/ui/CTextUI.h"

#include <cwchar>

namespace DuiLib {

// Replaces the label's style whole; DT_WORDBREAK alone means left and top aligned.
CTextUI::CTextUI() { m_uTextStyle = DT_WORDBREAK; }

LPCWSTR CTextUI::GetClass() const { return L"TextUI"; }

void* CTextUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Text") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

}  // namespace DuiLib
