/*
 * Shows a timed text box from a thread of its own. CreateModelThread creates the box, publishes
 * its pointer and link together under one lock, and runs the modal loop; callers elsewhere copy
 * the pair and post work through the link. ShowMessage sets the text, centres the box and starts a
 * tick, and OnHideTimer shrinks the box to nothing once the display time has passed. CloseBox
 * destroys the window, which ends the loop and so the thread.
 */
#include "windows/app/notices/CMessageBoxUI.h"

#include <memory>
#include <mutex>
#include <string>

#include "core/KMBClock.h"
#include "core/KMBSync.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr UINT_PTR kHideTimer = 1;
constexpr UINT kHideTickMs = 50;
constexpr int kBoxWidth = 400;
constexpr int kBoxHeight = 200;
// The label's text area is 350 pixels wide: a longer text wraps and reads better from the left.
constexpr int kCentredBelow = 351;

// The box is only ever used on its own thread; other threads keep the link and post through it.
struct SharedBox {
    KMBMutex lock;
    CMessageBoxUI* box = nullptr;
    DuiLib::CWindowLink link;
};

SharedBox& Shared()
{
    static SharedBox shared;
    return shared;
}

}  // namespace

CMessageBoxUI::CMessageBoxUI() : m_lastTime(KMBNowMs()) {}

LPCWSTR CMessageBoxUI::AlignForWidth(int width) { return width < kCentredBelow ? L"center" : L"left"; }

void CMessageBoxUI::InitWindow()
{
    m_pLabel = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"Messasge_Label"));
    m_pBackground = m_pm.FindControl(L"windowbackground");
    ToggleToolWindowStyle(m_hWnd);
    // The hide timer runs from a message until the box hides again, not while it waits shrunk.
    ShrinkWindow();
}

LRESULT CMessageBoxUI::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = TRUE;
    return 0;
}

void CMessageBoxUI::Notify(DuiLib::TNotifyUI&) {}

// Runs fn before returning when already on the window's thread; from elsewhere it is queued, so
// the caller must not count on the effect yet.
void CMessageBoxUI::OnOwnThread(std::function<void()> fn)
{
    if (m_pm.IsOwnerThread()) {
        fn();
    } else {
        m_pm.Post(std::move(fn));
    }
}

void CMessageBoxUI::ShrinkWindow()
{
    OnOwnThread([this] {
        if (m_hWnd) SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE);
    });
}

void CMessageBoxUI::ShowMessage(LPCWSTR text, int displayMs)
{
    // Copied because the work may run after the caller's text is gone; null becomes an empty text.
    std::wstring message = text ? text : L"";
    OnOwnThread([this, message = std::move(message), displayMs] {
        if (!m_pLabel || !m_hWnd) return;
        m_nShowTime = displayMs;
        // A new message during an old one restarts the count, so it gets its full time.
        m_lastTime = KMBNowMs();
        m_bHidden = false;
        m_pLabel->SetText(message.c_str());

        SIZE extent{};
        HDC dc = m_pm.GetPaintDC();
        HGDIOBJ oldFont = SelectObject(dc, m_pm.GetFont(0));
        // The width of the text as a single line, which decides the alignment: 350 pixels is
        // centred, 351 goes left.
        GetTextExtentPoint32W(dc, message.c_str(), static_cast<int>(message.size()), &extent);
        SelectObject(dc, oldFont);
        m_pLabel->SetAttribute(L"align", AlignForWidth(extent.cx));

        MonitorRect monitor;
        GetMonitorRect(GetCursorMonitorIndex(), &monitor);
        // On a 1920 x 1080 monitor at 0,0 this gives left 960 - 200 = 760 and top 540 - 100 = 440;
        // monitor.x and monitor.y shift that to the other monitors.
        const int left = monitor.x + monitor.width / 2 - kBoxWidth / 2;
        const int top = monitor.y + monitor.height / 2 - kBoxHeight / 2;
        SetWindowPos(m_hWnd, HWND_TOPMOST, left, top, kBoxWidth, kBoxHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        m_pm.SetTimer(kHideTimer, kHideTickMs);
    });
}

void CMessageBoxUI::OnHideTimer()
{
    // A WM_TIMER already queued survives KillTimer, so a late tick can arrive after hiding and
    // must do nothing.
    if (m_bHidden) return;
    const int64_t elapsed = static_cast<int64_t>(KMBNowMs() - m_lastTime);
    // Hides on the first tick strictly past the time: with 2000 ms to show, a tick at 2000 leaves
    // the box up and one at 2050 hides it.
    if (elapsed <= m_nShowTime) return;
    ShrinkWindow();
    m_bHidden = true;
    m_pm.KillTimer(kHideTimer);
    WriteLog(KMB_LOG_INFO, "CMessageBoxUI::HandleCustomMessage Hide ntime:%d", static_cast<int>(elapsed));
}

LRESULT CMessageBoxUI::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (uMsg == WM_TIMER && wParam == kHideTimer) {
        OnHideTimer();
        bHandled = TRUE;
    }
    return 0;
}

void CMessageBoxUI::CloseBox()
{
    OnOwnThread([this] {
        if (!m_hWnd) return;
        m_pm.KillTimer(kHideTimer);
        // Not Close: the window refuses a close. Its modal loop ends with it.
        DestroyWindow(m_hWnd);
    });
}

bool CMessageBoxUI::PostToShared(std::function<void(CMessageBoxUI&)> fn)
{
    if (!fn) return false;
    CMessageBoxUI* box = nullptr;
    DuiLib::CWindowLink link;
    {
        // Only the copying is done under the lock; posting happens after it is released.
        SharedBox& shared = Shared();
        std::lock_guard<KMBMutex> guard(shared.lock);
        box = shared.box;
        link = shared.link;
    }
    // The pointer is used only on the box's thread, and only while its window lives.
    return box && link.Post([box, fn = std::move(fn)] { fn(*box); });
}

bool CMessageBoxUI::ShowShared(LPCWSTR text, int displayMs)
{
    return PostToShared([message = std::wstring(text ? text : L""), displayMs](CMessageBoxUI& box) {
        box.ShowMessage(message.c_str(), displayMs);
    });
}

bool CMessageBoxUI::CloseShared()
{
    return PostToShared([](CMessageBoxUI& box) { box.CloseBox(); });
}

bool CMessageBoxUI::HasShared()
{
    SharedBox& shared = Shared();
    std::lock_guard<KMBMutex> guard(shared.lock);
    return shared.box != nullptr;
}

bool CMessageBoxUI::InvokeSharedForTest(const std::function<void(CMessageBoxUI&)>& fn)
{
    CMessageBoxUI* box = nullptr;
    DuiLib::CWindowLink link;
    {
        SharedBox& shared = Shared();
        std::lock_guard<KMBMutex> guard(shared.lock);
        box = shared.box;
        link = shared.link;
    }
    // Capturing by reference works only because the call waits until fn has run.
    return box && fn && link.InvokeForTest([&] { fn(*box); });
}

void CMessageBoxUI::SetShared(CMessageBoxUI* box)
{
    SharedBox& shared = Shared();
    std::lock_guard<KMBMutex> guard(shared.lock);
    // Pointer and link change under one lock, so a reader never pairs a box with another box's
    // link.
    shared.box = box;
    shared.link = box ? box->m_pm.GetLink() : DuiLib::CWindowLink();
}

DWORD WINAPI CreateModelThread(LPVOID)
{
    // An exception that left a thread procedure would end the whole process.
    try {
        auto box = std::make_unique<CMessageBoxUI>();
        if (box->Create(nullptr, L"", WS_POPUP, 0)) {
            CMessageBoxUI::SetShared(box.get());
            // Forgotten before the window object goes, whatever ends the loop.
            struct Unshare {
                ~Unshare() { CMessageBoxUI::SetShared(nullptr); }
            } unshare;
            box->ShowModal();
        }
    } catch (...) {
        WriteLog(KMB_LOG_ERROR, "CMainPageUI::CreateModelThread Exception");
    }
    WriteLog(KMB_LOG_INFO, "CMainPageUI::CreateModelThread Exit");
    return 0;
}
