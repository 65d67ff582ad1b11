/*
 * Shows a short text in a top-most box and takes it away once its time is up. CreateModelThread
 * owns the window and registers it in a locked slot; ShowShared and CloseShared find it there and
 * post their work to its thread. ShowMessage stamps the time and opens the box, and a 50 ms timer
 * compares that stamp with the display time. Hiding means shrinking to zero size, so the window
 * and its timer stay alive for the next text.
 */
#include "windows/app/CMessageBoxUI.h"

#include <memory>
#include <mutex>
#include <string>

#include "core/KMBClock.h"
#include "windows/app/MonitorUtils.h"
#include "windows/app/WindowUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr UINT_PTR kHideTimer = 1;
constexpr UINT kHideTickMs = 50;
constexpr int kBoxWidth = 400;
constexpr int kBoxHeight = 200;
// The label's text area is 350 pixels wide: a longer text wraps and reads better from the left.
constexpr int kCentredBelow = 351;

struct SharedBox {
    std::mutex lock;
    CMessageBoxUI* box = nullptr;
};

SharedBox& Shared()
{
    static SharedBox shared;
    return shared;
}

}  // namespace

CMessageBoxUI::CMessageBoxUI() : m_lastTime(KMBNowMs()) {}

// A width of 350 gives center, 351 gives left.
LPCWSTR CMessageBoxUI::AlignForWidth(int width) { return width < kCentredBelow ? L"center" : L"left"; }

void CMessageBoxUI::InitWindow()
{
    m_pLabel = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"Messasge_Label"));
    m_pBackground = m_pm.FindControl(L"windowbackground");
    ToggleToolWindowStyle(m_hWnd);
    SetTimer(m_hWnd, kHideTimer, kHideTickMs, nullptr);
    ShrinkWindow();
}

void CMessageBoxUI::Notify(DuiLib::TNotifyUI&) {}

void CMessageBoxUI::ShrinkWindow()
{
    m_pm.Invoke([this] {
        if (m_hWnd) SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE);
    });
}

void CMessageBoxUI::ShowMessage(LPCWSTR text, int displayMs)
{
    // The copy turns a null text into an empty one; the lambda borrows it by reference, so it
    // relies on Invoke finishing before this returns.
    const std::wstring message = text ? text : L"";
    m_pm.Invoke([&] {
        if (!m_pLabel || !m_hWnd) return;
        m_nShowTime = displayMs;
        m_lastTime = KMBNowMs();
        m_bHidden = false;
        m_pLabel->SetText(message.c_str());

        SIZE extent{};
        HDC dc = m_pm.GetPaintDC();
        HGDIOBJ oldFont = SelectObject(dc, m_pm.GetFont(0));
        GetTextExtentPoint32W(dc, message.c_str(), static_cast<int>(message.size()), &extent);
        SelectObject(dc, oldFont);
        m_pLabel->SetAttribute(L"align", AlignForWidth(extent.cx));

        MonitorRect monitor;
        GetMonitorRect(GetCursorMonitorIndex(), &monitor);
        // On a 1920 by 1080 monitor at x 1920 and y 0, left is 1920 + 960 - 200 = 2680 and top is
        // 540 - 100 = 440.
        const int left = monitor.x + monitor.width / 2 - kBoxWidth / 2;
        const int top = monitor.y + monitor.height / 2 - kBoxHeight / 2;
        SetWindowPos(m_hWnd, HWND_TOPMOST, left, top, kBoxWidth, kBoxHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    });
}

void CMessageBoxUI::OnHideTimer()
{
    if (m_bHidden) return;
    const int64_t elapsed = static_cast<int64_t>(KMBNowMs() - m_lastTime);
    // Strictly more than the display time has to pass: with 2000 ms, a tick at exactly 2000 leaves
    // the box up and the next one hides it.
    if (elapsed <= m_nShowTime) return;
    ShrinkWindow();
    m_bHidden = true;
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
    m_pm.Invoke([this] {
        if (m_hWnd) KillTimer(m_hWnd, kHideTimer);
    });
    Close();
}

bool CMessageBoxUI::WithShared(const std::function<void(CMessageBoxUI&)>& fn)
{
    SharedBox& shared = Shared();
    // The mutex is not recursive, so fn must not call back into WithShared, PostToShared or
    // SetShared.
    std::lock_guard<std::mutex> guard(shared.lock);
    if (!shared.box) return false;
    if (fn) fn(*shared.box);
    return true;
}

bool CMessageBoxUI::PostToShared(std::function<void(CMessageBoxUI&)> fn)
{
    // Queued rather than run here: the lock is held, and waiting for the window's thread would
    // hang if that thread were itself waiting in SetShared.
    return WithShared([&fn](CMessageBoxUI& box) {
        CMessageBoxUI* target = &box;
        // Dropped with the window: the object goes only after its window.
        box.m_pm.Post([target, fn = std::move(fn)] {
            if (fn) fn(*target);
        });
    });
}

bool CMessageBoxUI::ShowShared(LPCWSTR text, int displayMs)
{
    std::wstring message = text ? text : L"";
    return PostToShared([message, displayMs](CMessageBoxUI& box) { box.ShowMessage(message.c_str(), displayMs); });
}

bool CMessageBoxUI::CloseShared()
{
    return PostToShared([](CMessageBoxUI& box) { box.CloseBox(); });
}

bool CMessageBoxUI::HasShared() { return WithShared(nullptr); }

void CMessageBoxUI::SetShared(CMessageBoxUI* box)
{
    SharedBox& shared = Shared();
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.box = box;
}

DWORD WINAPI CreateModelThread(LPVOID)
{
    try {
        auto box = std::make_unique<CMessageBoxUI>();
        if (box->Create(nullptr, L"", WS_POPUP, 0)) {
            // Shared only after Create succeeds, so other threads find a box that has its window.
            CMessageBoxUI::SetShared(box.get());
            // Forgotten before the window object goes, whatever ends the loop.
            struct Unshare {
                // Declared after box, so destroyed before it, also when an exception unwinds;
                // SetShared waits for the lock and so for a WithShared call still in progress.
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
