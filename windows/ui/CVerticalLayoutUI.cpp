#include "windows/ui/CVerticalLayoutUI.h"

#include <cwchar>

namespace DuiLib {

LPCWSTR CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"VerticalLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    if (RunOnOwner([this, rc, bNeedInvalidate] { SetPos(rc, bNeedInvalidate); })) return;
    CControlUI::SetPos(rc, bNeedInvalidate);
    const RECT inner = GetInnerRect();
    const SIZE available = {inner.right - inner.left, inner.bottom - inner.top};

    int used = 0;
    int autoCount = 0;
    int count = 0;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible() || item->IsFloat()) continue;
        SIZE size = item->EstimateSize(available);
        RECT padding = item->GetPadding();
        used += padding.top + padding.bottom + (size.cy > 0 ? size.cy : 0);
        if (size.cy <= 0) ++autoCount;
        ++count;
    }
    if (count > 1) used += (count - 1) * m_iChildPadding;
    const int rest = available.cy - used > 0 ? available.cy - used : 0;
    int autoLeft = autoCount;
    int restLeft = rest;

    int y = inner.top;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) continue;
        if (item->IsFloat()) {
            SetFloatPos(item);
            continue;
        }
        SIZE size = item->EstimateSize(available);
        RECT padding = item->GetPadding();
        int height = size.cy;
        if (height <= 0) {
            height = autoLeft > 1 ? rest / autoCount : restLeft;
            restLeft -= height;
            --autoLeft;
        }
        RECT child;
        child.left = inner.left + padding.left;
        child.right = size.cx > 0 ? child.left + size.cx : inner.right - padding.right;
        child.top = y + padding.top;
        child.bottom = child.top + height;
        item->SetPos(child, false);
        y = child.bottom + padding.bottom + m_iChildPadding;
    }
}

}  // namespace DuiLib
