/*
 * Shows and hides the tip by size alone: SetLineSizeTip gives the window its size and posts
 * WM_POSTIL_TIP_SHOWN, which notes the time, starts the timer and fits the sample. The timer ticks
 * then compare the time and call Hide, which takes the size away and stops the timer.
 */
#include "windows/app/functions/CPostilPencilTipUI.h"

#include "core/KMBClock.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/SettingRanges.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"

void CPostilPencilTipUI::InitWindow()
{
    m_pBackground = m_pm.FindControl(L"windowbackground");
    m_pImage = m_pm.FindControl(L"Image_Label");
    ToggleToolWindowStyle(m_hWnd);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE);
    m_shownAt = KMBNowMs();
    // The timer runs only while the tip shows (from WM_POSTIL_TIP_SHOWN to Hide).
}

LRESULT CPostilPencilTipUI::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = TRUE;
    return 0;
}

bool CPostilPencilTipUI::IsShown() const
{
    RECT rc{};
    return GetWindowRect(m_hWnd, &rc) && rc.right - rc.left > 0;
}

void CPostilPencilTipUI::SetImage(const std::wstring& image)
{
    // Without the control m_image stays as it was too, so GetImage tells what was really set.
    if (!m_pImage || _wcsicmp(image.c_str(), m_image.c_str()) == 0) return;
    m_image = image;
    m_pImage->SetBkImage(image.c_str());
}

void CPostilPencilTipUI::Hide()
{
    WriteLog(KMB_LOG_INFO, "CPostilPencilTipUI::Hide");
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE);
    m_pm.KillTimer(kTimerId);
}

LRESULT CPostilPencilTipUI::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (uMsg == WM_TIMER && wParam == kTimerId) {
        // With a tick every 500 ms, one at exactly 1500 ms still keeps the tip and the next one
        // hides it.
        if (IsShown() && KMBNowMs() - m_shownAt > kShowMs) Hide();
        bHandled = TRUE;
    } else if (uMsg == WM_POSTIL_TIP_SHOWN) {
        m_shownAt = KMBNowMs();
        m_pm.SetTimer(kTimerId, kTimerMs);
        if (IsShown() && m_pImage) {
            RECT pos = m_pImage->GetPos();
            // The height of the control is the pen width; its top edge stays.
            pos.bottom = pos.top + ClampLineSize(CPresenterConfig::GetInstance()->GetLineSize());
            m_pImage->SetPos(pos);
        }
        bHandled = TRUE;
    }
    return 0;
}
