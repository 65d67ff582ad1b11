#include "windows/ui/WindowImplBase.h"

#include <windowsx.h>

#include "windows/ui/CControlUI.h"
#include "windows/ui/CDialogBuilder.h"

namespace DuiLib {

namespace {

// What the handlers that only watch a message return: it goes on to the next in line.
LRESULT PassOn(BOOL& bHandled)
{
    bHandled = FALSE;
    return 0;
}

}  // namespace

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase()
{
    // The paint manager goes with this object: the window must not outlive it.
    HWND hWnd = m_hWnd;
    if (hWnd && IsWindow(hWnd)) {
        if (GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId()) {
            DestroyWindow(hWnd);
        } else {
            // Waits on the window's thread: delete a window on its own thread (post the delete there).
            CPaintManagerUI::ReportThreadRule("window object deleted off its window's thread");
            DWORD_PTR result = 0;
            SendMessageTimeoutW(hWnd, GetDestroyMessage(), 0, 0, SMTO_NORMAL, 5000, &result);
        }
    }
    DetachWindow();
}

UINT WindowImplBase::GetDestroyMessage()
{
    static const UINT message = RegisterWindowMessageW(L"DuiKitDestroyWindow");
    return message;
}

UINT WindowImplBase::GetClassStyle() const { return CS_DBLCLKS; }

void WindowImplBase::OnFinalMessage(HWND)
{
    m_pm.RemovePreMessageFilter(this);
    m_pm.RemoveNotifier(this);
}

void WindowImplBase::Notify(TNotifyUI&) {}

CControlUI* WindowImplBase::CreateControl(LPCWSTR) { return nullptr; }

LRESULT WindowImplBase::MessageHandler(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = TRUE;
    // Skinned windows draw their own frame.
    LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(WS_CAPTION);
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

    m_pm.Init(m_hWnd);
    m_pm.AddPreMessageFilter(this);
    CDialogBuilder builder;
    CDuiString skin = GetSkinFolder() + GetSkinFile();
    CControlUI* root = builder.Create(skin.c_str(), nullptr, this, &m_pm);
    if (!root) {
        CDuiString error;
        error.Format(L"duikit: cannot load skin %s: %s\n", skin.c_str(),
                     builder.GetLastErrorMessage().c_str());
        OutputDebugStringW(error.c_str());
        return -1;
    }
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    InitWindow();
    return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) { return PassOn(bHandled); }

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) { return PassOn(bHandled); }

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    if (IsIconic(m_hWnd)) bHandled = FALSE;
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&)
{
    // The client area is the whole window.
    return 0;
}

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hWnd, &pt);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const RECT caption = m_pm.GetCaptionRect();
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
        pt.y < caption.bottom) {
        m_pm.UpdateLayout();
        CControlUI* control = m_pm.FindControl(pt);
        // The caption drags the window, except over controls that take clicks.
        if (!control || control->GetControlFlags() == 0) return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) { return PassOn(bHandled); }

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& bHandled) { return PassOn(bHandled); }

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) { return PassOn(bHandled); }

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) { return PassOn(bHandled); }

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& bHandled) { return PassOn(bHandled); }

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled) { return PassOn(bHandled); }

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& bHandled) { return PassOn(bHandled); }

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) { return PassOn(bHandled); }

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT lRes = 0;
    if (uMsg == CPaintManagerUI::GetInvokeMessage()) {
        m_pm.MessageHandler(uMsg, wParam, lParam, lRes);
        return lRes;
    }
    if (uMsg == GetDestroyMessage()) {
        DestroyWindow(m_hWnd);
        return 0;
    }
    using Handler = LRESULT (WindowImplBase::*)(UINT, WPARAM, LPARAM, BOOL&);
    static constexpr struct {
        UINT message;
        Handler handler;
    } kHandlers[] = {
        {WM_CREATE, &WindowImplBase::OnCreate},         {WM_CLOSE, &WindowImplBase::OnClose},
        {WM_DESTROY, &WindowImplBase::OnDestroy},       {WM_NCACTIVATE, &WindowImplBase::OnNcActivate},
        {WM_NCCALCSIZE, &WindowImplBase::OnNcCalcSize}, {WM_NCPAINT, &WindowImplBase::OnNcPaint},
        {WM_NCHITTEST, &WindowImplBase::OnNcHitTest},   {WM_SIZE, &WindowImplBase::OnSize},
        {WM_KEYDOWN, &WindowImplBase::OnKeyDown},       {WM_KILLFOCUS, &WindowImplBase::OnKillFocus},
        {WM_SETFOCUS, &WindowImplBase::OnSetFocus},     {WM_LBUTTONDOWN, &WindowImplBase::OnLButtonDown},
        {WM_LBUTTONUP, &WindowImplBase::OnLButtonUp},   {WM_MOUSEMOVE, &WindowImplBase::OnMouseMove},
    };
    BOOL bHandled = FALSE;
    for (const auto& entry : kHandlers) {
        if (entry.message != uMsg) continue;
        bHandled = TRUE;
        lRes = (this->*entry.handler)(uMsg, wParam, lParam, bHandled);
        break;
    }
    if (bHandled) return lRes;
    lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) return lRes;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace DuiLib
