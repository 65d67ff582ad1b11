/*
 * Answers interface queries by name and lays out children by handing SetPos to the base's
 * SetStackedPos with true as the last argument.
 */
#include "windows/ui/CHorizontalLayoutUI.h"

#include <cwchar>

namespace DuiLib {

LPCWSTR CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"HorizontalLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) { SetStackedPos(rc, bNeedInvalidate, true); }

}  // namespace DuiLib
