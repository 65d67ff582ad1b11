#include "windows/app/functions/CBlankScreenUI.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/CriticalSection.h"
#include "core/KMBClock.h"
#include "windows/app/functions/PresentationControl.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/ImageUtils.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr DWORD kWindowStyle = 0x96C80000;
constexpr UINT kCursorTickMs = 10;
constexpr UINT kSlideTickMs = 30;

constexpr DWORD kColors[] = {0xFF000000, 0xFFFFFFFF, 0xFFDF2116, 0xFFDF8A3B, 0xFF0A17BA,
                             0xFF3178DF, 0xFFF323C7, 0xFF50A6BE, 0xFF7D7360, 0xFFCCFF00};

// The blank screen's one lock: the window pointer, and the flags and rectangles that the key threads
// write and the window's timers read. Recursive, so the free functions can call the window's methods
// while they hold the pointer.
struct SharedBlankScreen {
    CriticalSection lock;
    CBlankScreenUI* window = nullptr;
    DuiLib::CWindowLink link;
};

SharedBlankScreen& Shared()
{
    static SharedBlankScreen shared;
    return shared;
}

CriticalSection& BlankScreenLock() { return Shared().lock; }

}  // namespace

bool GetBlankScreenColor(int index, DWORD* color)
{
    if (index < 1 || index > static_cast<int>(std::size(kColors))) return false;
    if (color) *color = kColors[index - 1];
    return true;
}

CBlankScreenUI::CBlankScreenUI() = default;

void CBlankScreenUI::InitWindow()
{
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE);
    {
        CLockGuard guard(BlankScreenLock());
        m_bShown = false;
    }
    m_pBackground = m_pm.FindControl(L"windowbackground");
    ToggleToolWindowStyle(m_hWnd);
    // A camera's picture takes a while to decode: done here, waiting, rather than when the key comes.
    m_pm.Post([this] { PreparePicture(); });
    // The timers run from a showing until the cover has slid away again: the window waits hidden
    // nearly all the time, and ticks there would only wake the idle program.
}

void CBlankScreenUI::Notify(DuiLib::TNotifyUI&) {}

void CBlankScreenUI::ShowBlankScreen(const MonitorRect& rect)
{
    WriteLog(KMB_LOG_INFO, "CBlankScreenUI::ShowBlankScreen botton:%d right:%d", rect.height, rect.width);
    {
        CLockGuard guard(BlankScreenLock());
        m_bShown = true;
        m_bSlideUp = false;
        m_rcScreen = rect;
        m_rcWindow = rect;
        m_rcWindow.height = 0;
    }
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const int variant = config->IsMouseDevice() ? 1 : 0;
    const int type = config->GetSelectType(variant);
    const int index = config->GetSelectIndex(variant);
    std::wstring picture;
    if (type == 0) picture = config->GetImageUrl(index, variant);
    m_pm.GetLink().Call([this, type, index, picture = std::move(picture), rect] {
        SizeBackground(rect.width, rect.height);
        ApplyBackground(type, index, picture);
        m_pm.SetTimer(kBlankScreenCursorTimer, kCursorTickMs);
        m_pm.SetTimer(kBlankScreenSlideTimer, kSlideTickMs);
    });
}

void CBlankScreenUI::ApplyBackground(int type, int index, const std::wstring& picture)
{
    if (!m_pBackground) return;
    if (type == 1) {
        m_pBackground->SetBkImage(L"");
        DWORD color = 0;
        if (GetBlankScreenColor(index, &color)) m_pBackground->SetBkColor(color);
    } else if (type == 0) {
        m_pBackground->SetBkImage(StoredPictureImage(picture).c_str());
    }
}

void CBlankScreenUI::SizeBackground(int width, int height)
{
    if (!m_pBackground) return;
    if (m_pBackground->GetFixedWidth() != width) m_pBackground->SetFixedWidth(width);
    if (m_pBackground->GetFixedHeight() != height) m_pBackground->SetFixedHeight(height);
}

void CBlankScreenUI::PreparePicture()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const int variant = config->IsMouseDevice() ? 1 : 0;
    if (!m_pBackground || config->GetSelectType(variant) != 0) return;
    const std::wstring image =
        StoredPictureImage(config->GetImageUrl(config->GetSelectIndex(variant), variant));
    DuiLib::TDrawInfoUI info;
    if (!DuiLib::CRenderEngine::ParseImageString(image.c_str(), info)) return;
    MonitorRect display;
    int width = 0;
    int height = 0;
    GetExtendedMonitorRect(&display, &width, &height);
    m_pm.GetScaledImage(info.sFile.c_str(), {display.width, display.height});
}

void CBlankScreenUI::Hide()
{
    {
        CLockGuard guard(BlankScreenLock());
        m_bShown = false;
        m_bSlideUp = true;
    }
    // The cursor was hidden on the window's thread, so it is shown there again.
    m_pm.GetLink().Call([this] {
        RestoreCursor();
        // A showing that came after this hide started the timer again after this call.
        if (!IsShown()) m_pm.KillTimer(kBlankScreenCursorTimer);
    });
}

bool CBlankScreenUI::IsShown()
{
    CLockGuard guard(BlankScreenLock());
    return m_bShown;
}

void CBlankScreenUI::OnCursorTimer()
{
    // Hidden once per showing: hiding on every tick would push the count ever lower.
    if (!IsShown() || m_bCursorHidden) return;
    while (ShowCursor(FALSE) >= 0) {
    }
    m_bCursorHidden = true;
}

void CBlankScreenUI::RestoreCursor()
{
    if (!m_bCursorHidden) return;
    while (ShowCursor(TRUE) < 0) {
    }
    m_bCursorHidden = false;
}

void CBlankScreenUI::OnSlideTimer()
{
    {
        // Hidden and slid away, the slide is over until the next showing starts it again.
        CLockGuard guard(BlankScreenLock());
        if (!m_bShown && (!m_bSlideUp || m_rcWindow.height <= 0)) {
            m_pm.KillTimer(kBlankScreenSlideTimer);
            return;
        }
    }
    MonitorRect display;
    int displayWidth = 0;
    int displayHeight = 0;
    GetExtendedMonitorRect(&display, &displayWidth, &displayHeight);

    // A display that changed its size while covered: the picture follows it.
    SizeBackground(display.width, display.height);
    MonitorRect place;
    bool down = false;
    bool slidAway = false;
    {
        CLockGuard guard(BlankScreenLock());
        m_rcScreen.width = display.width;
        m_rcScreen.height = display.height;
        if (m_bShown && !m_bSlideUp && m_rcWindow.height < m_rcScreen.height) {
            m_rcWindow.height = std::min(m_rcWindow.height + kBlankScreenSlideStep, m_rcScreen.height);
            down = true;
        } else if (!m_bShown && m_bSlideUp && m_rcWindow.height > 0) {
            m_rcWindow.height = std::max(m_rcWindow.height - kBlankScreenSlideStep, 0);
            slidAway = m_rcWindow.height == 0;
        } else {
            return;
        }
        place = {m_rcScreen.x, m_rcScreen.y, m_rcScreen.width, m_rcWindow.height};
    }
    SetWindowPos(m_hWnd, HWND_TOPMOST, place.x, place.y, place.width, place.height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (slidAway) m_pm.KillTimer(kBlankScreenSlideTimer);
    if (down) {
        WriteLog(KMB_LOG_DEBUG,
                 "CBlankScreenUI::HandleCustomMessage1 left：%d m_rcScreen.top：%d  m_rcScreen.right：%d "
                 "m_rcScreen.bottom:%d",
                 place.x, place.y, place.width, place.height);
    } else {
        WriteLog(KMB_LOG_INFO,
                 "CBlankScreenUI::HandleCustomMessage2 left：%d m_rcScreen.top：%d  m_rcScreen.right：%d "
                 "m_rcScreen.bottom:%d",
                 place.x, place.y, place.width, place.height);
    }
}

LRESULT CBlankScreenUI::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (uMsg != WM_TIMER) return 0;
    if (wParam == kBlankScreenCursorTimer) {
        OnCursorTimer();
        bHandled = TRUE;
    } else if (wParam == kBlankScreenSlideTimer) {
        OnSlideTimer();
        bHandled = TRUE;
    }
    return 0;
}

LRESULT CBlankScreenUI::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Alt+F4 on the cover: it goes as a key would take it, but the window and its thread stay for the
    // next press. Only DeleteBlankScreen ends them.
    bHandled = TRUE;
    HideBlankScreen();
    return 0;
}

void CBlankScreenUI::SetShared(CBlankScreenUI* window)
{
    SharedBlankScreen& shared = Shared();
    CLockGuard guard(shared.lock);
    shared.window = window;
    shared.link = window ? window->m_pm.GetLink() : DuiLib::CWindowLink();
}

bool CBlankScreenUI::HasShared()
{
    SharedBlankScreen& shared = Shared();
    CLockGuard guard(shared.lock);
    return shared.window != nullptr;
}

bool CBlankScreenUI::PostToShared(std::function<void(CBlankScreenUI&)> fn)
{
    if (!fn) return false;
    CBlankScreenUI* window = nullptr;
    DuiLib::CWindowLink link;
    {
        SharedBlankScreen& shared = Shared();
        CLockGuard guard(shared.lock);
        window = shared.window;
        link = shared.link;
    }
    return window && link.Post([window, fn = std::move(fn)] { fn(*window); });
}

bool CBlankScreenUI::InvokeSharedForTest(const std::function<void(CBlankScreenUI&)>& fn)
{
    CBlankScreenUI* window = nullptr;
    DuiLib::CWindowLink link;
    {
        SharedBlankScreen& shared = Shared();
        CLockGuard guard(shared.lock);
        window = shared.window;
        link = shared.link;
    }
    return window && fn && link.InvokeForTest([&] { fn(*window); });
}

DWORD WINAPI CreateBlankScreenThread(LPVOID)
{
    if (!CBlankScreenUI::HasShared()) {
        SetLastActionTime(KMBNowMs());
        WriteLog(KMB_LOG_INFO, "CreateBlankScreenThread() Begin");
        auto window = std::make_unique<CBlankScreenUI>();
        if (window->Create(nullptr, L"", kWindowStyle, 0, 0, 0, 0, 0)) {
            CBlankScreenUI::SetShared(window.get());
            // Forgotten before the window object goes, whatever ends the loop.
            struct Unshare {
                ~Unshare() { CBlankScreenUI::SetShared(nullptr); }
            } unshare;
            window->ShowModal();
        }
    }
    WriteLog(KMB_LOG_INFO, "CreateBlankScreenThread() End");
    return 0;
}

void ShowBlankScreen()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    SharedBlankScreen& shared = Shared();
    CLockGuard guard(shared.lock);
    CBlankScreenUI* window = shared.window;
    if (!window || config->IsCustomActionDone()) return;
    MonitorRect rect;
    int width = 0;
    int height = 0;
    GetExtendedMonitorRect(&rect, &width, &height);
    if (window->IsShown()) {
        WriteLog(KMB_LOG_INFO, "ShowBlankScreen() Hide BlankScreen");
        window->Hide();
    } else {
        WriteLog(KMB_LOG_INFO, "ShowBlankScreen() Show BlankScreen");
        window->ShowBlankScreen(rect);
    }
    config->SetCustomActionDone(true);
}

void HideBlankScreen()
{
    SharedBlankScreen& shared = Shared();
    CLockGuard guard(shared.lock);
    CBlankScreenUI* window = shared.window;
    if (!window || !window->IsShown()) return;
    WriteLog(KMB_LOG_INFO, "HideBlankScreen() Hide BlankScreen");
    CPresenterConfig::GetInstance()->SetCustomActionDone(true);
    window->Hide();
    SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, 0);
}

void PrepareBlankScreenPicture()
{
    CBlankScreenUI::PostToShared([](CBlankScreenUI& window) { window.PreparePicture(); });
}

void DeleteBlankScreen()
{
    WriteLog(KMB_LOG_INFO, "DeleteBlankScreen");
    SharedBlankScreen& shared = Shared();
    CLockGuard guard(shared.lock);
    // Posted, so the window's thread is never waited for here; destroyed, as a close only hides it.
    shared.link.Post([window = shared.window] { DestroyWindow(window->GetHWND()); });
}
