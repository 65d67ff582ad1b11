/*
 * Manages one tooltip window in the top-right corner of the last display. Create makes it hidden
 * and stores a link to its thread; the mode, colour and hide calls go through that link, so they
 * read m_pToolTip on the window's thread. These calls do nothing once Close has cleared the
 * pointer. DeleteInstance detaches the singleton first and then has it closed and deleted.
 */
#include "windows/app/notices/ToolTip_Fun.h"

#include <mutex>
#include <utility>

#include "core/KMBSingleton.h"
#include "core/KMBSync.h"
#include "windows/app/notices/ToolTip_UI.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr DWORD kToolTipStyle = 0x96C80000;
constexpr UINT_PTR kExpiryTimer = 1;

// Top-right corner of the last display.
POINT CornerFor(int width)
{
    MonitorRect last;
    int lastWidth = 0;
    int lastHeight = 0;
    GetExtendedMonitorRect(&last, &lastWidth, &lastHeight);
    // For a display at x 1920 that is 1920 wide and a tip 570 wide, x is 1920 + 1920 - 570 = 3270.
    return {last.x + last.width - width, last.y};
}

}  // namespace

ToolTip_Fun* ToolTip_Fun::GetInstance() { return KMBSingleton<ToolTip_Fun>::GetInstance(); }

void ToolTip_Fun::DeleteInstance()
{
    ToolTip_Fun* instance = KMBSingleton<ToolTip_Fun>::Detach();
    if (!instance) return;
    // The instance goes on the window's thread, after the work already posted there that uses it.
    const DuiLib::CWindowLink link = instance->Link();
    // Once the post is accepted the queued work owns the instance, so this thread must return
    // without touching it.
    if (!link.IsWindowThread() && link.Post([instance] {
            instance->Close();
            delete instance;
        }))
        return;
    instance->Close();
    delete instance;
}

ToolTip_Fun::~ToolTip_Fun() = default;

void ToolTip_Fun::ChooseLayout(int* width, int* height, int* font)
{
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

// Returns a copy, so callers use the link without holding the lock while Create or Close replaces
// it.
DuiLib::CWindowLink ToolTip_Fun::Link() const
{
    std::lock_guard<KMBMutex> guard(m_linkLock);
    return m_link;
}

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
        delete window;
        return;
    }
    SetWindowPos(window->GetHWND(), HWND_TOPMOST, corner.x, corner.y, width, height, SWP_NOACTIVATE);
    // Stays hidden until a mode or colour is set.
    window->ShowWindow(false);
    m_pToolTip = window;
    {
        std::lock_guard<KMBMutex> guard(m_linkLock);
        m_link = window->m_pm.GetLink();
    }
    m_nClosed = 0;
}

void ToolTip_Fun::SetToolTipMode(int mode)
{
    WriteLog(KMB_LOG_INFO, "SetToolTipMode begin mode:%d", mode);
    // One step on the window's thread, so the expiry timer never runs between showing and the new text.
    Link().Call([this, mode] {
        ToolTip_UI* window = m_pToolTip;
        if (!window || !window->GetHWND()) return;
        int width = 0;
        int height = 0;
        int font = 0;
        // Worked out again each time, as the desktop may have changed since Create.
        ChooseLayout(&width, &height, &font);
        window->SetWindowSize(width, height);
        window->SetFontIndex(font);
        const POINT corner = CornerFor(width);
        SetWindowPos(window->GetHWND(), HWND_TOPMOST, corner.x, corner.y, width, height,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
        m_nMode = mode;
        if (!window->IsVisible()) window->ShowWindow(true);
        window->SetToolTipMode(mode);
    });
}

void ToolTip_Fun::SetToolTipColorMode(int color)
{
    Link().Call([this, color] {
        ToolTip_UI* window = m_pToolTip;
        if (!window || !window->GetHWND()) return;
        if (!window->IsVisible()) window->ShowWindow(true);
        window->SetToolTipColorMode(color);
    });
}

void ToolTip_Fun::Hide()
{
    Link().Call([this] {
        if (m_pToolTip && m_pToolTip->GetHWND()) m_pToolTip->ShowWindow(false);
    });
}

void ToolTip_Fun::Close()
{
    // Set at once on the calling thread, even when the window itself goes later through the post.
    m_nClosed = 1;
    const DuiLib::CWindowLink link = Link();
    // From another thread Close posts itself and returns; the second run, on the window's thread,
    // does the work.
    if (!link.IsWindowThread()) {
        link.Post([this] { Close(); });
        return;
    }
    ToolTip_UI* window = m_pToolTip;
    // Cleared before the window is destroyed, so work that runs later finds null and does nothing.
    m_pToolTip = nullptr;
    {
        std::lock_guard<KMBMutex> guard(m_linkLock);
        m_link = DuiLib::CWindowLink();
    }
    if (!window) return;
    HWND hWnd = window->GetHWND();
    if (hWnd && window->IsVisible()) {
        KillTimer(hWnd, kExpiryTimer);
        DestroyWindow(hWnd);
    }
    delete window;
}
