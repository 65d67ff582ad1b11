/*
 * A label that also answers to the interface names "ListLabelElement" and "ListItem"; other names
 * go on to the label's own lookup.
 */
#include "windows/ui/CListLabelElementUI.h"

#include <cwchar>

namespace DuiLib {

LPCWSTR CListLabelElementUI::GetClass() const { return L"ListLabelElementUI"; }

void* CListLabelElementUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName &&
        (std::wcscmp(pstrName, L"ListLabelElement") == 0 || std::wcscmp(pstrName, L"ListItem") == 0)) {
        return this;
    }
    return CLabelUI::GetInterface(pstrName);
}

}  // namespace DuiLib
