#include "windows/ui/tests/TestWindow.h"

HWND TestWindow::CreateHidden(int x, int y)
{
    return Create(nullptr, L"test", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, x, y, 0, 0);
}

POINT TestWindow::CentreOf(LPCWSTR name)
{
    m_pm.UpdateLayout();
    DuiLib::CControlUI* control = m_pm.FindControl(name);
    if (!control) return {-1, -1};
    RECT rc = control->GetPos();
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void TestWindow::ClickAt(POINT pt)
{
    PostMessageW(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    PostMessageW(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    PostMessageW(m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

bool TestWindow::HasNote(const std::wstring& type, const std::wstring& sender) const
{
    for (const Note& note : notes) {
        if (note.type == type && note.sender == sender) return true;
    }
    return false;
}

int TestWindow::CountNotes(const std::wstring& type) const
{
    int count = 0;
    for (const Note& note : notes) count += note.type == type ? 1 : 0;
    return count;
}

void TestWindow::Notify(DuiLib::TNotifyUI& msg)
{
    notes.push_back({msg.sType, msg.pSender ? std::wstring(msg.pSender->GetName()) : std::wstring(),
                     msg.wParam, msg.lParam});
}

DuiLib::CControlUI* TestWindow::CreateControl(LPCWSTR pstrClass)
{
    if (std::wstring(pstrClass) == L"ThreadLabel") return new ThreadLabel;
    return nullptr;
}

LRESULT TestWindow::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled)
{
    if (uMsg >= WM_APP && uMsg < WM_APP + 100) {
        customMessages.push_back(uMsg);
        bHandled = TRUE;
    }
    return 0;
}
