/*
 * Setters store the preview values under m_lock, work out any pixel geometry there, and pass
 * copies to a lambda that OnWindow runs on the window's thread, so window and control calls happen
 * outside the lock. InitWindow finds the controls those lambdas use, and each lambda copes with a
 * missing one. ShowAt gives the window its size, Restack raises it only while it has one, and
 * SetPosition takes the size away again.
 */
#include "windows/app/functions/CFunctionSet_FloatingLayer_UI.h"

#include <utility>

#include "windows/app/settings/SettingRanges.h"
#include "windows/app/util/WindowUtils.h"

namespace {

constexpr DWORD kPanelColor = 0xFF000000;
// Opaque red as ARGB, the same colour as kFloatingLayerColorKey, whose COLORREF order keeps red in
// the low byte. If the two differed, the hole would show as paint instead of being see-through.
constexpr DWORD kHoleColor = 0xFFFF0000;
// The centre mark: 22 x 22, its top-left 10 pixels up and left of the hole's centre.
constexpr int kMarkSize = 22;
constexpr int kMarkBack = 10;

}  // namespace

CFunctionSet_FloatingLayer_UI::CFunctionSet_FloatingLayer_UI(LPCWSTR skinFile) : m_skinFile(skinFile)
{
    m_height = static_cast<int>(m_width * m_ratio);
}

void CFunctionSet_FloatingLayer_UI::OnWindow(std::function<void()> fn) { m_pm.GetLink().Call(std::move(fn)); }

void CFunctionSet_FloatingLayer_UI::InitWindow()
{
    m_pBackground = m_pm.FindControl(L"windowbackground");
    m_pHole = m_pm.FindControl(L"tanzhaodeng");
    m_pMouseCenter = m_pm.FindControl(L"Mouse_Center");
    if (m_pMouseCenter) m_pMouseCenter->SetVisible(false);
    // Pixels in the key colour vanish whatever the alpha, and the rest blend at the stored value,
    // so an alpha set before the window existed takes effect here.
    m_pm.SetLayeredAttributes(kFloatingLayerColorKey, static_cast<BYTE>(GetPreviewAlpha()),
                              LWA_COLORKEY | LWA_ALPHA);
    ToggleToolWindowStyle(m_hWnd);
    // Set last, so a thread that sees IsAlive() true knows the control pointers are filled in.
    m_alive = true;
}

LRESULT CFunctionSet_FloatingLayer_UI::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = TRUE;
    return 0;
}

void CFunctionSet_FloatingLayer_UI::SetAlpha(int alpha)
{
    {
        CLockGuard guard(m_lock);
        m_alpha = alpha;
    }
    OnWindow([this, alpha] {
        m_pm.SetLayeredAttributes(kFloatingLayerColorKey, static_cast<BYTE>(alpha), LWA_COLORKEY | LWA_ALPHA);
    });
}

void CFunctionSet_FloatingLayer_UI::SetBorderRound(float roundness)
{
    SIZE corner;
    {
        CLockGuard guard(m_lock);
        m_roundness = static_cast<float>(ClampBorderRound(roundness));
        // Each axis is scaled separately: 180 x 90 at roundness 0.5 gives a corner of 90 x 45.
        corner = {static_cast<LONG>(m_width * m_roundness), static_cast<LONG>(m_height * m_roundness)};
    }
    OnWindow([this, corner] {
        ApplyRoundness(corner);
        if (m_pBackground) m_pBackground->SetBkColor(kPanelColor);
    });
}

void CFunctionSet_FloatingLayer_UI::ApplyRoundness(SIZE corner)
{
    if (m_pHole) m_pHole->SetBorderRound(corner);
}

POINT CFunctionSet_FloatingLayer_UI::SetAspectRatio(float ratio)
{
    RECT hole;
    SIZE corner;
    POINT centre;
    {
        CLockGuard guard(m_lock);
        m_ratio = static_cast<float>(ClampAspectRatio(ratio));
        // The width stays fixed and the height follows the ratio. At 0.5 the height is 90, the
        // hole spans 207,20 to 387,110 and its centre is 297,65. The corner depends on the height,
        // so it is worked out again too.
        m_height = static_cast<int>(m_width * m_ratio);
        hole = {kFloatingLayerHoleAt.x, kFloatingLayerHoleAt.y, kFloatingLayerHoleAt.x + m_width,
                kFloatingLayerHoleAt.y + m_height};
        corner = {static_cast<LONG>(m_width * m_roundness), static_cast<LONG>(m_height * m_roundness)};
        centre = {m_width / 2 + kFloatingLayerHoleAt.x, m_height / 2 + kFloatingLayerHoleAt.y};
    }
    OnWindow([this, hole, corner] {
        if (m_pHole) m_pHole->SetPos(hole);
        ApplyRoundness(corner);
    });
    return centre;
}

void CFunctionSet_FloatingLayer_UI::ShowMouseCenter(bool show)
{
    OnWindow([this, show] {
        if (!m_pMouseCenter) return;
        if (m_pHole) {
            // Taken from the control, not the stored values, so the mark matches the hole as laid
            // out. A hole centred at 297,65 puts it at 287,55 to 309,77. SetAspectRatio does not
            // move the mark, so a visible one needs another call here after a ratio change.
            const RECT hole = m_pHole->GetPos();
            const int x = (hole.left + hole.right) / 2 - kMarkBack;
            const int y = (hole.top + hole.bottom) / 2 - kMarkBack;
            m_pMouseCenter->SetPos({x, y, x + kMarkSize, y + kMarkSize});
        }
        m_pMouseCenter->SetVisible(show);
    });
}

void CFunctionSet_FloatingLayer_UI::ShowAt(POINT point)
{
    OnWindow([this, point] {
        SetWindowPos(m_hWnd, HWND_TOP, point.x + kFloatingLayerOffset.x, point.y + kFloatingLayerOffset.y,
                     kFloatingLayerSize.cx, kFloatingLayerSize.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        if (m_pHole) m_pHole->SetBkColor(kHoleColor);
    });
}

void CFunctionSet_FloatingLayer_UI::Restack()
{
    OnWindow([this] {
        RECT rc{};
        // After SetPosition the window still counts as visible but has no width, hence the size
        // test.
        if (!IsWindowVisible(m_hWnd) || !GetWindowRect(m_hWnd, &rc) || rc.right - rc.left <= 0) return;
        // Under Wine a click raises the owner on the display while the system's order keeps the layer
        // on top, so a move to the top changes nothing there: a move through the topmost band does,
        // and the display follows. Above a topmost owner the layer stays topmost.
        constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
        const HWND owner = GetWindow(m_hWnd, GW_OWNER);
        const bool ownerTopmost = owner && (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST);
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, kKeep);
        // Leaving the topmost band puts the layer above the ordinary windows. Without an owner it
        // takes this path too.
        if (!ownerTopmost) SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
    });
}

void CFunctionSet_FloatingLayer_UI::SetPosition(POINT point)
{
    OnWindow([this, point] {
        // Out of sight changes nothing in the order of the windows.
        SetWindowPos(m_hWnd, nullptr, point.x + kFloatingLayerOffset.x, point.y + kFloatingLayerOffset.y, 0,
                     0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    });
}

int CFunctionSet_FloatingLayer_UI::GetPreviewWidth()
{
    CLockGuard guard(m_lock);
    return m_width;
}

int CFunctionSet_FloatingLayer_UI::GetPreviewHeight()
{
    CLockGuard guard(m_lock);
    return m_height;
}

int CFunctionSet_FloatingLayer_UI::GetPreviewAlpha()
{
    CLockGuard guard(m_lock);
    return m_alpha;
}

float CFunctionSet_FloatingLayer_UI::GetPreviewRoundness()
{
    CLockGuard guard(m_lock);
    return m_roundness;
}

LRESULT CFunctionSet_FloatingLayer_UI::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    return 0;
}
