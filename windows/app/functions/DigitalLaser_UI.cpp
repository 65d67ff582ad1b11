/*
 * Draws the laser dot as a colour-keyed top-most window whose picture name is built from the
 * configured colour and scale. Show reloads the settings, swaps the picture if needed and places
 * the window; StartMoves and the timer ticks then only shift it. m_out ties these together: while
 * it is false, moves are refused and a new size is stored without being placed. Show, Hide and a
 * resize while the dot is out drop the waiting move first, so an older point cannot override the
 * new position.
 */
#include "windows/app/functions/DigitalLaser_UI.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr int kMaxScale = 10;
constexpr UINT_PTR kMoveTimerId = 0x1A5E;

}  // namespace

std::wstring DigitalLaserImage(int colour, int scale)
{
    const wchar_t* prefix = colour == 1   ? L"file='button\\FunctionSet\\DigitalLaser\\red"
                            : colour == 2 ? L"file='button\\FunctionSet\\DigitalLaser\\green"
                                          : L"file='button\\FunctionSet\\DigitalLaser\\blue";
    wchar_t text[128];
    swprintf(text, sizeof(text) / sizeof(text[0]), L"%ls@%dx.png'", prefix, scale);
    return text;
}

// Integer division rounds down: width 70 gives 2, a width under 28 gives 0, and 280 or more gives
// 10.
int DigitalLaserScale(int width) { return std::clamp(width / kDigitalLaserUnit, 0, kMaxScale); }

DigitalLaser_UI::DigitalLaser_UI(StopFunctionCallback stopFunction)
    : m_stopFunction(std::move(stopFunction)), m_moves(kMoveTimerId)
{
}

void DigitalLaser_UI::InitWindow()
{
    WriteLog(KMB_LOG_INFO, "DigitalLaser_UI::InitWindow begin");
    m_pBackground = m_pm.FindControl(L"windowbackground");
    // Must come before SetPicture, which builds the picture name from the colour and scale read
    // here.
    LoadSettings();
    // The background outside the disc is keyed out; no colour of the pictures is magenta.
    m_pm.SetLayeredAttributes(kDigitalLaserColorKey, 255, LWA_COLORKEY);
    SetPicture();
    Hide();
    ToggleToolWindowStyle(m_hWnd);
    WriteLog(KMB_LOG_INFO, "DigitalLaser_UI::InitWindow end");
}

LRESULT DigitalLaser_UI::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Marked as handled, so default processing, which would destroy the window, does not run.
    bHandled = TRUE;
    return 0;
}

void DigitalLaser_UI::LoadSettings()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_width = config->GetDigitalLaserWidth();
    m_height = config->GetDigitalLaserHeight();
    m_scale = config->GetDigitalLaserScale();
    m_colour = config->GetDigitalLaserColor();
    m_saveStatu = config->GetDigitalLaserSaveStatu();
}

void DigitalLaser_UI::SetPicture()
{
    m_image = DigitalLaserImage(m_colour, m_scale);
    // The name is kept in m_image even when the layout has no background control to show it.
    if (m_pBackground) m_pBackground->SetBkImage(m_image.c_str());
}

void DigitalLaser_UI::Place(POINT centre, UINT flags)
{
    // The offset uses the stored size even with SWP_NOSIZE, so a move stays centred: centre 500
    // and width 28 give a left edge of 486. SWP_NOACTIVATE leaves the keyboard focus with the
    // program being presented.
    SetWindowPos(m_hWnd, HWND_TOPMOST, centre.x - m_width / 2, centre.y - m_height / 2, m_width, m_height,
                 SWP_NOACTIVATE | flags);
}

void DigitalLaser_UI::Show(POINT point)
{
    WriteLog(KMB_LOG_INFO, "DigitalLaser_UI::Show x:%d y:%d", static_cast<int>(point.x),
             static_cast<int>(point.y));
    // Kept before LoadSettings overwrites them, as the test below needs the old values.
    const int colour = m_colour;
    const int scale = m_scale;
    LoadSettings();
    // A colour chosen on the settings page or with the colour key since the last show.
    if (colour != m_colour || scale != m_scale) SetPicture();
    DropPendingMove();
    m_out = true;
    Place(point, SWP_SHOWWINDOW);
    m_pm.Invalidate();
}

void DigitalLaser_UI::Hide()
{
    WriteLog(KMB_LOG_INFO, "DigitalLaser_UI::Hide");
    DropPendingMove();
    // A move posted earlier but handled after this is refused by StartMoves, so it cannot shift
    // the shrunken window.
    m_out = false;
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void DigitalLaser_UI::SetWidthAndHeight(int width, int height, int x, int y)
{
    WriteLog(KMB_LOG_INFO, "DigitalLaser_UI::SetWidthAndHeight nWidth:%d nHeight:%d", width, height);
    m_scale = DigitalLaserScale(width);
    // Show reads the size from the config again, so these values outlast the next Show only if the
    // config holds them too.
    m_width = width;
    m_height = height;
    SetPicture();
    // A hidden dot takes the new size at its next show; placing it now would bring it out.
    if (!m_out) return;
    DropPendingMove();
    Place({x, y}, SWP_SHOWWINDOW);
    m_pm.Invalidate();
}

void DigitalLaser_UI::StartMoves(const std::shared_ptr<PendingMove>& moves)
{
    POINT point;
    if (!m_out) {
        MoveTick::Refuse(*moves);
        return;
    }
    // The picture moves with the window; nothing needs painting again.
    if (m_moves.Start(m_hWnd, moves, &point)) Place(point, SWP_NOSIZE | SWP_NOZORDER);
}

void DigitalLaser_UI::DropPendingMove() { m_moves.Drop(); }

void DigitalLaser_UI::Notify(DuiLib::TNotifyUI&) {}

LRESULT DigitalLaser_UI::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (uMsg == WM_RBUTTONUP) {
        WriteLog(KMB_LOG_INFO, "DigitalLaser_UI::HandleCustomMessage WM_RBUTTONUP StopFunction()");
        // bHandled stays FALSE here, so the click also goes on to the normal processing.
        if (m_stopFunction) m_stopFunction(1);
    } else {
        bool moved = false;
        POINT point;
        if (m_moves.IsTick(m_hWnd, uMsg, wParam, &moved, &point)) {
            // A tick can arrive after Hide, hence the test of m_out; the tick is consumed either
            // way.
            if (moved && m_out) Place(point, SWP_NOSIZE | SWP_NOZORDER);
            bHandled = TRUE;
        }
    }
    return 0;
}
