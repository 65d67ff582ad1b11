/*
 * Owns a list of child controls and passes layout, manager, lookup, hit tests and painting down to
 * them. Changes to the list or the spacing end in NeedUpdate; the children get their rectangles
 * when SetPos runs. SetPos lays children over one another in the inner rectangle, while
 * SetStackedPos puts them in a row or column. Off the window's thread the mutators post themselves
 * through RunOnOwner, and a result of true then means posted, not done.
 */
#include "windows/ui/CContainerUI.h"

#include <cwchar>
#include <memory>

#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/CRenderEngine.h"

namespace DuiLib {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI()
{
    // Each child takes itself off its manager in its own destructor.
    for (CControlUI* item : m_items) delete item;
}

LPCWSTR CContainerUI::GetClass() const { return L"ContainerUI"; }

void* CContainerUI::GetInterface(LPCWSTR pstrName)
{
    // The void pointer holds a CContainerUI*, so it has to be cast back to exactly that type.
    if (pstrName && std::wcscmp(pstrName, L"Container") == 0) return this;
    return CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const
{
    if (iIndex < 0 || iIndex >= GetCount()) return nullptr;
    return m_items[iIndex];
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_items[i] == pControl) return i;
    }
    return -1;
}

// Goes through the virtual AddAt, so a class that overrides AddAt covers appending too.
bool CContainerUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

bool CContainerUI::PostAddAt(CControlUI* pControl, int iIndex)
{
    // False means the caller is on the right thread, still owns pControl and has to add it itself.
    if (IsOwnerThread()) return false;
    struct Pending {
        explicit Pending(CControlUI* p) : control(p) {}
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
        ~Pending() { delete control; }
        CControlUI* control;
    };
    // std::function needs a copyable closure. The shared pointer lets the copies share one
    // Pending, so the control is deleted at most once.
    auto pending = std::make_shared<Pending>(pControl);
    RunOnOwner([this, pending, iIndex] {
        // Success hands the control to the container. If AddAt refuses, the pointer stays and
        // ~Pending deletes the control with the last copy of the closure.
        if (AddAt(pending->control, iIndex)) pending->control = nullptr;
    });
    return true;
}

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl) return false;
    if (PostAddAt(pControl, iIndex)) return true;
    // An index equal to the count appends: with three children, 0 to 3 are accepted. After a
    // refusal on this thread the control still belongs to the caller.
    if (iIndex < 0 || iIndex > GetCount()) return false;
    m_items.insert(m_items.begin() + iIndex, pControl);
    // A child added before the container has a manager gets a null one; SetManager passes the real
    // one down later.
    pControl->SetManager(m_pManager, this, m_pManager != nullptr);
    NeedUpdate();
    return true;
}

void CContainerUI::DeleteItem(CControlUI* pControl)
{
    // The manager has to hear of the control while the pointer is still valid.
    if (m_pManager) m_pManager->ReapObjects(pControl);
    delete pControl;
}

bool CContainerUI::Remove(CControlUI* pControl)
{
    // The posted call looks the pointer up again without following it. If it has left the list by
    // then, the index is -1 and RemoveAt refuses.
    if (RunOnOwner([this, pControl] { Remove(pControl); })) return true;
    return RemoveAt(GetItemIndex(pControl));
}

bool CContainerUI::RemoveAt(int iIndex)
{
    if (RunOnOwner([this, iIndex] { RemoveAt(iIndex); })) return true;
    if (iIndex < 0 || iIndex >= GetCount()) return false;
    CControlUI* item = m_items[iIndex];
    // Taken out of the list before deletion, so that code reached while it is destroyed cannot
    // find it among the children.
    m_items.erase(m_items.begin() + iIndex);
    DeleteItem(item);
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll()
{
    if (RunOnOwner([this] { RemoveAll(); })) return;
    std::vector<CControlUI*> items;
    // Emptying m_items first keeps half-deleted children out of reach while the loop runs.
    items.swap(m_items);
    for (CControlUI* item : items) DeleteItem(item);
    NeedUpdate();
}

void CContainerUI::SetInset(RECT rcInset)
{
    if (RunOnOwner([this, rcInset] { SetInset(rcInset); })) return;
    m_rcInset = rcInset;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int iPadding)
{
    if (RunOnOwner([this, iPadding] { SetChildPadding(iPadding); })) return;
    m_iChildPadding = iPadding;
    NeedUpdate();
}

RECT CContainerUI::GetInnerRect() const
{
    RECT rc = m_rcItem;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    // Insets larger than the control give an empty rectangle, not an inverted one: width 10 with 8
    // on both sides yields left 8 and right 2, and right becomes 8.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

void CContainerUI::SetFloatPos(CControlUI* pControl)
{
    // The child's SetPos turns the result back into the same offset, so repeated layouts do not
    // drift: parent left 100 plus offset 20 gives 120, and 120 less 100 is stored as 20.
    SIZE xy = pControl->GetFixedXY();
    RECT rc = {m_rcItem.left + xy.cx, m_rcItem.top + xy.cy, m_rcItem.left + xy.cx + pControl->GetFixedWidth(),
               m_rcItem.top + xy.cy + pControl->GetFixedHeight()};
    pControl->SetPos(rc, false);
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    if (RunOnOwner([this, rc, bNeedInvalidate] { SetPos(rc, bNeedInvalidate); })) return;
    CControlUI::SetPos(rc, bNeedInvalidate);
    const RECT inner = GetInnerRect();
    for (CControlUI* item : m_items) {
        // A hidden child takes no part and keeps its old rectangle.
        if (!item->IsVisible()) continue;
        if (item->IsFloat()) {
            SetFloatPos(item);
            continue;
        }
        RECT padding = item->GetPadding();
        RECT child = {inner.left + padding.left, inner.top + padding.top, inner.right - padding.right,
                      inner.bottom - padding.bottom};
        SIZE fixed = item->EstimateSize({child.right - child.left, child.bottom - child.top});
        // A size of 0 keeps the stretched edge. In an inner width of 0 to 200 with padding 10 on
        // both sides, a child spans 10 to 190, or 10 to 60 if its width is 50.
        if (fixed.cx > 0) child.right = child.left + fixed.cx;
        if (fixed.cy > 0) child.bottom = child.top + fixed.cy;
        item->SetPos(child, false);
    }
}

void CContainerUI::SetStackedPos(RECT rc, bool bNeedInvalidate, bool bHorizontal)
{
    // Posts the virtual SetPos and not this function, so a stacking layout has to call this from
    // its own SetPos override and supply the axis there.
    if (RunOnOwner([this, rc, bNeedInvalidate] { SetPos(rc, bNeedInvalidate); })) return;
    CControlUI::SetPos(rc, bNeedInvalidate);
    // "along" is the axis the children follow each other on, "across" the other one.
    LONG RECT::*const alongStart = bHorizontal ? &RECT::left : &RECT::top;
    // Pointers to members let the same loops serve both directions: for a row, child.*alongStart
    // is child.left and size.*along is size.cx.
    LONG RECT::*const alongEnd = bHorizontal ? &RECT::right : &RECT::bottom;
    LONG RECT::*const acrossStart = bHorizontal ? &RECT::top : &RECT::left;
    LONG RECT::*const acrossEnd = bHorizontal ? &RECT::bottom : &RECT::right;
    LONG SIZE::*const along = bHorizontal ? &SIZE::cx : &SIZE::cy;
    LONG SIZE::*const across = bHorizontal ? &SIZE::cy : &SIZE::cx;

    const RECT inner = GetInnerRect();
    const SIZE available = {inner.right - inner.left, inner.bottom - inner.top};

    // The first pass adds up sizes, padding and gaps and counts the children without a size. The
    // second pass asks EstimateSize again with the same room, so the answers must match or the
    // shares will not add up.
    int used = 0;
    int autoCount = 0;
    int count = 0;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible() || item->IsFloat()) continue;
        SIZE size = item->EstimateSize(available);
        RECT padding = item->GetPadding();
        used += padding.*alongStart + padding.*alongEnd + (size.*along > 0 ? size.*along : 0);
        if (size.*along <= 0) ++autoCount;
        ++count;
    }
    if (count > 1) used += (count - 1) * m_iChildPadding;
    // When the sized children already overfill the room, the others get 0; the sized ones are not
    // shrunk and run past the inner edge.
    const int rest = available.*along - used > 0 ? available.*along - used : 0;
    int autoLeft = autoCount;
    int restLeft = rest;

    int next = inner.*alongStart;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) continue;
        if (item->IsFloat()) {
            SetFloatPos(item);
            continue;
        }
        SIZE size = item->EstimateSize(available);
        RECT padding = item->GetPadding();
        int extent = size.*along;
        if (extent <= 0) {
            // The last unsized child takes what is left, so rounding leaves no gap. With 301
            // pixels, one child of 100, two unsized ones and gaps of 10, rest is 181 and the
            // shares are 90 and 91.
            extent = autoLeft > 1 ? rest / autoCount : restLeft;
            restLeft -= extent;
            --autoLeft;
        }
        RECT child;
        child.*acrossStart = inner.*acrossStart + padding.*acrossStart;
        child.*acrossEnd =
            size.*across > 0 ? child.*acrossStart + size.*across : inner.*acrossEnd - padding.*acrossEnd;
        child.*alongStart = next + padding.*alongStart;
        child.*alongEnd = child.*alongStart + extent;
        item->SetPos(child, false);
        next = child.*alongEnd + padding.*alongEnd + m_iChildPadding;
    }
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    CControlUI::SetManager(pManager, pParent, bInit);
    for (CControlUI* item : m_items) item->SetManager(pManager, this, bInit);
}

CControlUI* CContainerUI::FindControlByName(LPCWSTR pstrName)
{
    // The control itself comes first, then the children depth first, so with duplicate names the
    // first in that order wins. Visibility plays no part.
    if (CControlUI* self = CControlUI::FindControlByName(pstrName)) return self;
    for (CControlUI* item : m_items) {
        if (CControlUI* found = item->FindControlByName(pstrName)) return found;
    }
    return nullptr;
}

CControlUI* CContainerUI::FindControlAt(POINT pt)
{
    // The container's bounds are tested before the children, so a floating child that sticks out
    // cannot be hit there, just as DoPaint clips it.
    if (!m_bVisible || !PtInRect(&m_rcItem, pt)) return nullptr;
    if (m_bMouseChildEnabled) {
        // Later children are painted on top, so they are hit first.
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            if (CControlUI* found = (*it)->FindControlAt(pt)) return found;
        }
    }
    // A container closed to the mouse still lets its children be hit; it merely does not answer
    // for itself.
    return m_bMouseEnabled ? this : nullptr;
}

void CContainerUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue) return;
    if (std::wcscmp(pstrName, L"inset") == 0) {
        RECT rc;
        CRenderEngine::ParseRect(pstrValue, rc);
        SetInset(rc);
    } else if (std::wcscmp(pstrName, L"childpadding") == 0) {
        SetChildPadding(_wtoi(pstrValue));
    } else if (std::wcscmp(pstrName, L"mousechild") == 0) {
        SetMouseChildEnabled(CRenderEngine::ParseBool(pstrValue));
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    RECT rcTemp;
    if (!IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return;
    // This draws the container's border as well, so children can cover it.
    CControlUI::DoPaint(hDC, rcPaint);
    // Children are clipped to the container.
    int saved = SaveDC(hDC);
    IntersectClipRect(hDC, rcTemp.left, rcTemp.top, rcTemp.right, rcTemp.bottom);
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) continue;
        RECT itemPos = item->GetPos();
        RECT rcChild;
        if (!IntersectRect(&rcChild, &rcTemp, &itemPos)) continue;
        item->DoPaint(hDC, rcTemp);
    }
    // Undoes the narrowed clip region, which would otherwise also cut off siblings painted later
    // on the same device context.
    RestoreDC(hDC, saved);
}

}  // namespace DuiLib
