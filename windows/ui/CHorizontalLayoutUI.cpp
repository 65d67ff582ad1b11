#include "windows/ui/CHorizontalLayoutUI.h"

#include <cwchar>

namespace DuiLib {

LPCWSTR CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"HorizontalLayout") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate)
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
        used += padding.left + padding.right + (size.cx > 0 ? size.cx : 0);
        if (size.cx <= 0) ++autoCount;
        ++count;
    }
    if (count > 1) used += (count - 1) * m_iChildPadding;
    const int rest = available.cx - used > 0 ? available.cx - used : 0;
    int autoLeft = autoCount;
    int restLeft = rest;

    int x = inner.left;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) continue;
        if (item->IsFloat()) {
            SetFloatPos(item);
            continue;
        }
        SIZE size = item->EstimateSize(available);
        RECT padding = item->GetPadding();
        int width = size.cx;
        if (width <= 0) {
            width = autoLeft > 1 ? rest / autoCount : restLeft;
            restLeft -= width;
            --autoLeft;
        }
        RECT child;
        child.top = inner.top + padding.top;
        child.bottom = size.cy > 0 ? child.top + size.cy : inner.bottom - padding.bottom;
        child.left = x + padding.left;
        child.right = child.left + width;
        item->SetPos(child, false);
        x = child.right + padding.right + m_iChildPadding;
    }
}

}  // namespace DuiLib
