/*
 * Owns the one tool-tip window and lets other threads drive it. Create builds it hidden in the
 * corner; mode and colour changes then run on the window's thread through Invoke, showing it first
 * if needed. Those calls and Hide check for the window twice, before Invoke and again inside the
 * step, because it can go in between. Close stops the expiry timer of a visible tip and deletes
 * the window, and DeleteInstance does that before dropping the object itself.
 */
#include "windows/app/ToolTip_Fun.h"

#include <mutex>
#include <utility>

#include "windows/app/MonitorUtils.h"
#include "windows/app/ToolTip_UI.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr DWORD kToolTipStyle = 0x96C80000;
constexpr UINT_PTR kExpiryTimer = 1;

std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

ToolTip_Fun*& InstanceSlot()
{
    static ToolTip_Fun* instance = nullptr;
    return instance;
}

// Top-right corner of the last display.
POINT CornerFor(int width)
{
    MonitorRect last;
    int lastWidth = 0;
    int lastHeight = 0;
    GetExtendedMonitorRect(&last, &lastWidth, &lastHeight);
    // With the last display at x 1920, 1920 wide, and a tip of 570, x is 1920 + 1920 - 570 = 3270.
    return {last.x + last.width - width, last.y};
}

// Exists before the entry runs, like the program's other singletons.
ToolTip_Fun* const g_toolTipAtStart = ToolTip_Fun::GetInstance();

}  // namespace

ToolTip_Fun* ToolTip_Fun::GetInstance()
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    ToolTip_Fun*& instance = InstanceSlot();
    if (!instance) instance = new ToolTip_Fun;
    return instance;
}

void ToolTip_Fun::DeleteInstance()
{
    ToolTip_Fun* instance = nullptr;
    {
        std::lock_guard<std::mutex> guard(InstanceLock());
        // Only one caller gets the pointer; closing happens outside the lock, so a window thread
        // calling GetInstance is not held up meanwhile.
        std::swap(instance, InstanceSlot());
    }
    if (!instance) return;
    instance->Close();
    delete instance;
}

ToolTip_Fun::~ToolTip_Fun() = default;

void ToolTip_Fun::ChooseLayout(int* width, int* height, int* font)
{
    // The wide layout doubles the other in both directions.
    if (IsWideDesktop()) {
        *width = 570;
        *height = 250;
        *font = 3;
    } else {
        *width = 285;
        *height = 125;
        *font = 2;
    }
}

bool ToolTip_Fun::HasWindow() const { return m_pToolTip && m_pToolTip->GetHWND(); }

void ToolTip_Fun::Create(HWND parent)
{
    m_hParent = parent;
    int width = 0;
    int height = 0;
    int font = 0;
    ChooseLayout(&width, &height, &font);
    auto* window = new ToolTip_UI;
    window->SetWindowSize(width, height);
    window->SetFontIndex(font);
    const POINT corner = CornerFor(width);
    if (!window->Create(parent, L"", kToolTipStyle, 0, corner.x, corner.y, width, height)) {
        // On failure m_pToolTip is left as it was.
        delete window;
        return;
    }
    SetWindowPos(window->GetHWND(), HWND_TOPMOST, corner.x, corner.y, width, height, SWP_NOACTIVATE);
    window->ShowWindow(false);
    // Published last, once the window is placed and hidden.
    m_pToolTip = window;
    m_nClosed = 0;
}

void ToolTip_Fun::SetToolTipMode(int mode)
{
    WriteLog(KMB_LOG_INFO, "SetToolTipMode begin mode:%d", mode);
    if (!HasWindow()) return;
    ToolTip_UI* window = m_pToolTip;
    // One step on the window's thread, so the expiry timer never runs between showing and the new text.
    window->m_pm.Invoke([&] {
        HWND hWnd = window->GetHWND();
        if (!hWnd) return;
        int width = 0;
        int height = 0;
        int font = 0;
        // Worked out afresh for each mode, as the displays may have changed since Create.
        ChooseLayout(&width, &height, &font);
        window->SetWindowSize(width, height);
        window->SetFontIndex(font);
        const POINT corner = CornerFor(width);
        SetWindowPos(hWnd, HWND_TOPMOST, corner.x, corner.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        m_nMode = mode;
        if (!window->IsVisible()) window->ShowWindow(true);
        window->SetToolTipMode(mode);
    });
}

void ToolTip_Fun::SetToolTipColorMode(int color)
{
    if (!HasWindow()) return;
    ToolTip_UI* window = m_pToolTip;
    window->m_pm.Invoke([&] {
        if (!window->GetHWND()) return;
        if (!window->IsVisible()) window->ShowWindow(true);
        window->SetToolTipColorMode(color);
    });
}

void ToolTip_Fun::Hide()
{
    if (!HasWindow()) return;
    ToolTip_UI* window = m_pToolTip;
    window->m_pm.Invoke([&] {
        if (window->GetHWND()) window->ShowWindow(false);
    });
}

void ToolTip_Fun::Close()
{
    m_nClosed = 1;
    ToolTip_UI* window = m_pToolTip;
    if (!window) return;
    bool visible = false;
    window->m_pm.Invoke([&] {
        HWND hWnd = window->GetHWND();
        // Written through the reference capture, so Invoke has to finish before it is read below.
        visible = hWnd && window->IsVisible();
        if (visible) KillTimer(hWnd, kExpiryTimer);
    });
    if (visible) window->Close();
    // Cleared before the delete, so HasWindow says no and a second Close returns early.
    m_pToolTip = nullptr;
    delete window;
}
