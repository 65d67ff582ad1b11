#include "windows/app/notices/ToolTip_UI.h"

#include <string>

#include "core/KMBClock.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr UINT_PTR kExpiryTimer = 1;
constexpr UINT kExpiryTickMs = 10;
constexpr uint32_t kShowMs = 2000;

struct TextKey {
    const char* section;
    const char* key;
};

// Functions 1-6, then colours 1-4.
constexpr TextKey kTextKeys[] = {
    {"funsel", "function_mouse"},       {"funsel", "function_searchlight"}, {"funsel", "function_laser"},
    {"funsel", "function_magnify"},     {"funsel", "function_postil"},      {"funsel", "function_sceenshot"},
    {"funset", "fun_set_color_red"},    {"funset", "fun_set_color_green"},  {"funset", "fun_set_color_blue"},
    {"funset", "fun_set_color_colors"},
};
constexpr int kFirstColour = 6;

uint32_t TickNow() { return static_cast<uint32_t>(KMBNowMs()); }

}  // namespace

ToolTip_UI::ToolTip_UI() = default;

void ToolTip_UI::SetWindowSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    if (m_hSelf) ApplySize();
}

void ToolTip_UI::SetFontIndex(int font)
{
    m_nFont = font;
    if (m_pText) m_pText->SetFont(font);
}

void ToolTip_UI::ApplySize()
{
    wchar_t pos[64];
    swprintf(pos, 64, L"0,0,%d,%d", m_nWidth, m_nHeight);
    if (m_pBackground) m_pBackground->SetAttribute(L"pos", pos);
    if (m_pText) m_pText->SetAttribute(L"pos", pos);
}

void ToolTip_UI::InitWindow()
{
    m_pText = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"ToolTipText"));
    m_pBackground = m_pm.FindControl(L"windowbackground");
    ApplySize();
    if (m_pText) m_pText->SetFont(m_nFont);
    m_hSelf = m_hWnd;
    // The expiry timer runs only while the tip shows: hidden, its ticks would wake the idle program.
}

LRESULT ToolTip_UI::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = TRUE;
    return 0;
}

void ToolTip_UI::Notify(DuiLib::TNotifyUI&) {}

const std::wstring& ToolTip_UI::CachedText(int index)
{
    std::wstring& text = m_texts[index];
    if (text.empty()) text = CLanguageConfig::GetString(kTextKeys[index].section, kTextKeys[index].key);
    return text;
}

void ToolTip_UI::SetLabelText(const std::wstring& text)
{
    m_strText = text;
    if (m_pText) m_pText->SetText(m_strText.c_str());
}

void ToolTip_UI::SetToolTipMode(int mode)
{
    m_dwLastTime = TickNow();
    m_nMode = mode;
    SetLabelText(mode >= 1 && mode <= 6 ? CachedText(mode - 1) : std::wstring());
    WriteLog(KMB_LOG_INFO, "ToolTip_UI::SetToolTipMode %s Dialog", WideToUtf8(m_strText).c_str());
}

void ToolTip_UI::SetToolTipColorMode(int color)
{
    m_dwLastTime = TickNow();
    m_nMode = color;
    SetLabelText(color >= 1 && color <= 4 ? CachedText(kFirstColour + color - 1) : std::wstring());
    WriteLog(KMB_LOG_INFO, "ToolTip_UI::SetToolTipColorMode %s提示窗口 mode:%d",
             WideToUtf8(m_strText).c_str(), color);
}

void ToolTip_UI::ShowWindow(bool show)
{
    if (show) {
        m_bVisible = true;
        // A notice must not take the focus from the presentation.
        CWindowWnd::ShowWindow(true, false);
        m_pm.SetTimer(kExpiryTimer, kExpiryTickMs);
    } else {
        m_pm.KillTimer(kExpiryTimer);
        CWindowWnd::ShowWindow(false);
        m_nMode = -1;
        m_bVisible = false;
    }
}

void ToolTip_UI::OnExpiryTimer()
{
    if (m_nMode == -1 || TickNow() - m_dwLastTime <= kShowMs) return;
    SetLabelText(std::wstring());
    ShowWindow(false);
}

LRESULT ToolTip_UI::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (uMsg == WM_TIMER && wParam == kExpiryTimer) {
        OnExpiryTimer();
        bHandled = TRUE;
    }
    return 0;
}
