/*
 * Ties a C++ object to a window handle and routes the window's messages to it. Create passes the
 * object to CreateWindowExW, __WndProc stores it in the window's user data at WM_NCCREATE, and
 * later messages find it there and go to HandleMessage. WM_NCDESTROY cuts the tie and ends with
 * OnFinalMessage. ShowModal runs its own message loop and gets its result from __WndProc through
 * m_pModalResult.
 */
#include "windows/ui/CWindowWnd.h"

#include "windows/ui/CPaintManagerUI.h"

namespace DuiLib {

namespace {

// Other threads' changes to the window are posted (the async forms), never waited for.
bool OnOtherThread(HWND hWnd) { return GetWindowThreadProcessId(hWnd, nullptr) != GetCurrentThreadId(); }

}  // namespace

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() { DetachWindow(); }

void CWindowWnd::DetachWindow()
{
    // The window may outlive the object; with the user data cleared, its later messages go to
    // DefWindowProcW instead of a dead pointer.
    if (m_hWnd && IsWindow(m_hWnd)) SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    m_hWnd = nullptr;
}

UINT CWindowWnd::GetClassStyle() const { return 0; }

bool CWindowWnd::RegisterWindowClass()
{
    HINSTANCE hInst = CPaintManagerUI::GetInstance();
    WNDCLASSEXW wc{};
    if (GetClassInfoExW(hInst, GetWindowClassName(), &wc)) return true;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.style = GetClassStyle();
    wc.lpfnWndProc = CWindowWnd::__WndProc;
    wc.hInstance = hInst;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = GetWindowClassName();
    ATOM atom = RegisterClassExW(&wc);
    // Another thread may register the class after the check above, which is just as good.
    return atom != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc,
                        HMENU hMenu)
{
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left,
                  rc.bottom - rc.top, hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y,
                        int cx, int cy, HMENU hMenu)
{
    if (!RegisterWindowClass()) return nullptr;
    HWND hWnd = CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent,
                                hMenu, CPaintManagerUI::GetInstance(), this);
    if (!hWnd) m_hWnd = nullptr;
    // __WndProc has set m_hWnd during CreateWindowExW, so HandleMessage can already use it for the
    // creation messages.
    return m_hWnd;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    if (!m_hWnd) return;
    const int command = bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE;
    if (OnOtherThread(m_hWnd)) {
        ShowWindowAsync(m_hWnd, command);
    } else {
        ::ShowWindow(m_hWnd, command);
    }
}

UINT CWindowWnd::ShowModal()
{
    HWND hWnd = m_hWnd;
    if (!hWnd || !IsWindow(hWnd)) return 0;
    UINT result = 0;
    // __WndProc writes the WM_CLOSE parameter through this pointer into the local result. A window
    // destroyed without WM_CLOSE leaves it 0.
    m_pModalResult = &result;
    HWND hOwner = GetWindow(hWnd, GW_OWNER);
    ::ShowWindow(hWnd, SW_SHOWNORMAL);
    // Disabling the owner is what makes the window modal; it is enabled again after the loop.
    if (hOwner) EnableWindow(hOwner, FALSE);
    MSG msg{};
    bool quit = false;
    // The object may be deleted with its window: only locals are used once the loop runs.
    while (IsWindow(hWnd)) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            break;
        }
        if (got == -1) break;
        // The paint manager sees each message first, and one it takes is not dispatched.
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The loop can also end on WM_QUIT or an error with the window still there; the pointer must
    // not outlast the local it points to. If the window is gone, the object may be too, so the
    // member is not read.
    if (IsWindow(hWnd) && m_pModalResult == &result) m_pModalResult = nullptr;
    if (hOwner) {
        EnableWindow(hOwner, TRUE);
        SetFocus(hOwner);
    }
    // This loop took the WM_QUIT out of the queue; posting it again lets the outer loop end as
    // well.
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

void CWindowWnd::Close(UINT nRet)
{
    // The result travels as the WM_CLOSE parameter. Posting returns at once, so the window still
    // exists after this call.
    if (m_hWnd) PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(nRet), 0);
}

void CWindowWnd::CenterWindow()
{
    if (!m_hWnd) return;
    RECT rcWindow;
    GetWindowRect(m_hWnd, &rcWindow);
    RECT rcArea;
    HWND hOwner = GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
    // A hidden or minimised owner gives no useful place to centre on, so the monitor's work area
    // serves instead.
    if (hOwner && IsWindowVisible(hOwner) && !IsIconic(hOwner)) {
        GetWindowRect(hOwner, &rcArea);
    } else {
        rcArea = info.rcWork;
    }
    const int w = rcWindow.right - rcWindow.left;
    const int h = rcWindow.bottom - rcWindow.top;
    int x = (rcArea.left + rcArea.right - w) / 2;
    int y = (rcArea.top + rcArea.bottom - h) / 2;
    // Keep it on the monitor.
    if (x + w > info.rcWork.right) x = info.rcWork.right - w;
    if (y + h > info.rcWork.bottom) y = info.rcWork.bottom - h;
    // Left and top are checked last, so a window larger than the work area keeps its top left
    // corner in view: 1200 wide on 0 to 1000, x goes from -100 to -200 and then to 0.
    if (x < info.rcWork.left) x = info.rcWork.left;
    if (y < info.rcWork.top) y = info.rcWork.top;
    const UINT async = OnOtherThread(m_hWnd) ? SWP_ASYNCWINDOWPOS : 0;
    SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | async);
}

void CWindowWnd::SetIcon(UINT nRes)
{
    if (!m_hWnd) return;
    HINSTANCE hInst = CPaintManagerUI::GetInstance();
    auto load = [&](int cx, int cy) {
        return static_cast<HICON>(
            LoadImageW(hInst, MAKEINTRESOURCEW(nRes), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
    };
    HICON big = load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    HICON small = load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    const bool post = OnOtherThread(m_hWnd);
    auto set = [&](WPARAM which, HICON icon) {
        // An icon that fails to load leaves the window's current one in place.
        if (!icon) return;
        if (post) {
            PostMessageW(m_hWnd, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
        } else {
            SendMessageW(m_hWnd, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
        }
    };
    set(ICON_BIG, big);
    set(ICON_SMALL, small);
}

void CWindowWnd::ResizeClient(int cx, int cy)
{
    if (!m_hWnd) return;
    RECT rc;
    if (!GetClientRect(m_hWnd, &rc)) return;
    // The client area starts at 0,0, so right and bottom are its width and height; -1 keeps the
    // present size.
    if (cx != -1) rc.right = cx;
    if (cy != -1) rc.bottom = cy;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
    // Grows the rectangle outwards by the frame, so left and top can turn negative and the size
    // must be taken as a difference: -8 to 308 is 316 wide.
    AdjustWindowRectEx(&rc, style, GetMenu(m_hWnd) != nullptr, exStyle);
    const UINT async = OnOtherThread(m_hWnd) ? SWP_ASYNCWINDOWPOS : 0;
    SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE | async);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CALLBACK CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* self = nullptr;
    if (uMsg == WM_NCCREATE) {
        auto* create = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        self = static_cast<CWindowWnd*>(create->lpCreateParams);
        self->m_hWnd = hWnd;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    }
    // Messages that come before WM_NCCREATE, or after the tie is cut, have no object and get the
    // default handling.
    if (!self) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    if (uMsg == WM_CLOSE && self->m_pModalResult) *self->m_pModalResult = static_cast<UINT>(wParam);
    if (uMsg == WM_NCDESTROY) {
        // Handled while m_hWnd is still valid, as HandleMessage passes it on to DefWindowProcW.
        LRESULT lRes = self->HandleMessage(uMsg, wParam, lParam);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        // Destroyed from a message sent by another thread, the modal loop sits in GetMessage: wake it.
        if (self->m_pModalResult) PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
        self->m_hWnd = nullptr;
        self->m_pModalResult = nullptr;
        // Has to stay the last use of self, since an override may delete the object; the value
        // returned is a local.
        self->OnFinalMessage(hWnd);
        return lRes;
    }
    return self->HandleMessage(uMsg, wParam, lParam);
}

}  // namespace DuiLib
