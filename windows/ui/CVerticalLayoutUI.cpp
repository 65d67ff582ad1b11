/*
 * Names the vertical container and leaves placing its children to the shared SetStackedPos.
 */
#include "windows/ui/CVerticalLayoutUI.h"

#include <cwchar>

namespace DuiLib {

LPCWSTR CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"VerticalLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

// The last argument picks the direction: false stacks from top to bottom.
void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) { SetStackedPos(rc, bNeedInvalidate, false); }

}  // namespace DuiLib
