#include "windows/app/functions/PresentationControl.h"

#include <atomic>
#include <cstring>

#include "core/KMBClock.h"
#include "windows/app/functions/AppActions.h"
#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/InputSeam.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/device/KMBLog.h"
#include "windows/device/ServiceManager.h"

namespace {

std::atomic<uint64_t> g_lastActionTime{0};
std::atomic<HWND> g_hPPTWnd{nullptr};
std::atomic<bool> g_fullScreen{false};
std::atomic<uint8_t> g_displayOnTop{0};

constexpr uint64_t kDisplayOnTopGapMs = 1000;
constexpr uint32_t kKeyPauseMs = 10;

const char* const kPPTClasses[] = {"screenClass", "QWidget", "Qt5QWindowIcon", "PPTFrameClass"};

struct WindowTexts {
    char className[256] = {};
    char title[512] = {};
};

WindowTexts TextsOf(HWND window)
{
    WindowTexts texts;
    GetClassNameA(window, texts.className, sizeof(texts.className));
    GetWindowTextA(window, texts.title, sizeof(texts.title));
    return texts;
}

// The title in the ANSI code page, lower-cased, names a presentation.
bool IsPPTTitle(const char* title)
{
    char lower[512] = {};
    strncpy(lower, title, sizeof(lower) - 1);
    CharLowerBuffA(lower, static_cast<DWORD>(strlen(lower)));
    return strstr(lower, ".ppt") != nullptr || strstr(lower, "powerpoint") != nullptr;
}

bool IsPPTClass(const char* className)
{
    for (const char* name : kPPTClasses) {
        if (strcmp(className, name) == 0) return true;
    }
    return false;
}

// Sets the full-screen flag when the window covers one monitor exactly.
void TestFullScreen(HWND window, const WindowTexts& texts, const char* who)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int count = GetMonitorCount();
    for (int i = 0; i < count; ++i) {
        MonitorRect monitor;
        GetMonitorRect(i, &monitor);
        if (rect.left == monitor.x && rect.top == monitor.y && rect.right == monitor.x + monitor.width &&
            rect.bottom == monitor.y + monitor.height) {
            g_fullScreen.store(true);
            WriteLog(KMB_LOG_DEBUG, "%s Is Full Screen classname:%s windowtext:%s top:%d, botton:%d", who,
                     texts.className, texts.title, static_cast<int>(rect.top), static_cast<int>(rect.bottom));
        } else {
            WriteLog(KMB_LOG_DEBUG, "%s Not Full Screen classname:%s windowtext:%s top:%d, botton:%d", who,
                     texts.className, texts.title, static_cast<int>(rect.top), static_cast<int>(rect.bottom));
        }
    }
}

void PressEscape() { KMBPressKey(VK_ESCAPE); }

void PressShiftF5()
{
    const KMBKeyEvent events[4] = {
        {VK_SHIFT, false, false}, {VK_F5, false, false}, {VK_SHIFT, true, false}, {VK_F5, true, false}};
    KMBGetKeySink()->Send(events, 4);
}

void StartShow()
{
    PressShiftF5();
    KMBSleepMs(kKeyPauseMs);
    PressShiftF5();
}

// Through the installed key state machine; none once the program is ending.
void ExitCurrentMode(int mode)
{
    if (IPresenterService* service = ServiceManager::GetInstance()->GetPresenterService()) {
        service->ExitCurrentMode(mode);
    }
}

}  // namespace

uint64_t GetLastActionTime() { return g_lastActionTime.load(); }
void SetLastActionTime(uint64_t ms) { g_lastActionTime.store(ms); }
HWND GetPPTWindow() { return g_hPPTWnd.load(); }
uint8_t GetDisplayOnTopFlag() { return g_displayOnTop.load(); }
void SetDisplayOnTopFlag(uint8_t flag) { g_displayOnTop.store(flag); }

bool IsPPTWindow(HWND window)
{
    if (window == nullptr) return false;
    const WindowTexts texts = TextsOf(window);
    WriteLog(KMB_LOG_DEBUG, "IsPPTWindow strClassBuff:%s strNameBuff:%s", texts.className, texts.title);
    if (!IsPPTTitle(texts.title)) return false;
    g_hPPTWnd.store(window);
    TestFullScreen(window, texts, "IsPPTWindow");
    return true;
}

BOOL CALLBACK EnumPPTWindowsProc(HWND window, LPARAM)
{
    const WindowTexts texts = TextsOf(window);
    if (IsPPTClass(texts.className) && IsPPTTitle(texts.title)) {
        WriteLog(KMB_LOG_DEBUG, "EnumPPTWindowsProc Is Find PPT");
        g_hPPTWnd.store(window);
        TestFullScreen(window, texts, "EnumPPTWindowsProc");
    }
    return TRUE;
}

bool FindPPTWindow()
{
    g_fullScreen.store(false);
    EnumWindows(EnumPPTWindowsProc, 0);
    return g_fullScreen.load();
}

int OnPPT()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    if (config->IsHelpPageShown() || config->IsPPTActionDone()) return 0;
    WriteLog(KMB_LOG_INFO, "OnPPT In PPT Begin");
    g_hPPTWnd.store(nullptr);
    IsPPTWindow(GetForegroundWindow());
    if (HWND found = g_hPPTWnd.load()) {
        SetFocus(found);
        SetActiveWindow(found);
        SetForegroundWindow(found);
    } else {
        WriteLog(KMB_LOG_INFO, "OnPPT In PPT g_hPPTWnd Null End");
    }
    g_hPPTWnd.store(nullptr);

    const int monitors = GetMonitorCount();
    if (FindPPTWindow()) {
        WriteLog(KMB_LOG_INFO, "OnPPT Out FullScreen Begin");
        config->SetPPTActionDone(true);
        PressEscape();
        KMBSleepMs(kKeyPauseMs);
        PressEscape();
        WriteLog(KMB_LOG_INFO, "OnPPT Out FullScreen End");
    } else {
        if (monitors < 2) {
            WriteLog(KMB_LOG_INFO, "OnPPT In FullScreen Not Extended Screen");
            config->SetPPTActionDone(true);
            StartShow();
        } else {
            WriteLog(KMB_LOG_INFO, "OnPPT In FullScreen Extended Screen");
            StartShow();
            config->SetPPTActionDone(true);
        }
        WriteLog(KMB_LOG_INFO, "OnPPT In PPT End");
    }
    SetLastActionTime(KMBNowMs());
    return 0;
}

uint64_t DisplayOnTop()
{
    const uint64_t now = KMBNowMs();
    if (now - GetLastActionTime() < kDisplayOnTopGapMs) return now;
    WriteLog(KMB_LOG_INFO, "DisplayOnTop()");
    ExitCurrentMode(1);
    HWND main = GetMainWindowHandle();
    if (main != nullptr && !IsWindowVisible(main)) {
        ExitCurrentMode(1);
        // Posted to the main window's thread: the key threads never wait on it.
        ShowWindowAsync(main, SW_SHOW);
        const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS;
        SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, keep);
        SetWindowPos(main, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
        SetForegroundWindow(main);
    }
    SetDisplayOnTopFlag(1);
    SetLastActionTime(KMBNowMs());
    return KMBNowMs();
}

bool HideMainWindow()
{
    if (CPresenterConfig::GetInstance()->IsDialogOpen()) return false;
    HWND main = GetMainWindowHandle();
    if (main == nullptr || !IsWindowVisible(main)) return true;
    ShowWindowAsync(main, SW_HIDE);
    GetAppActions()->CollapseFloatingLayer();
    return true;
}

void ActivateForegroundWindow()
{
    HWND foreground = GetForegroundWindow();
    if (foreground == nullptr) return;
    const DWORD self = GetCurrentThreadId();
    const DWORD owner = GetWindowThreadProcessId(foreground, nullptr);
    const bool attach = owner != 0 && owner != self;
    if (attach) AttachThreadInput(self, owner, TRUE);
    SetActiveWindow(foreground);
    SetFocus(foreground);
    if (attach) AttachThreadInput(self, owner, FALSE);
}

void GotoDesktop()
{
    WriteLog(KMB_LOG_INFO, "CPresenterService::GotoDesktop begin");
    // Null only once the program is ending.
    if (ToolTip_Fun* tip = ToolTip_Fun::GetInstance()) tip->Hide();
    ExitCurrentMode(1);

    HWND foreground = GetForegroundWindow();
    if (foreground != nullptr) {
        RECT windowRect{};
        GetWindowRect(foreground, &windowRect);
        char className[256] = {};
        GetClassNameA(foreground, className, sizeof(className));
        POINT cursor{};
        KMBGetCursor()->GetPos(&cursor);
        MonitorRect monitor;
        GetMonitorRect(GetMonitorIndexAt(cursor.x, cursor.y), &monitor);
        if (windowRect.top == monitor.y && windowRect.bottom == monitor.y + monitor.height &&
            strcmp(className, "Progman") != 0 && strcmp(className, "WorkerW") != 0) {
            WriteLog(KMB_LOG_INFO, "CPresenterService::GotoDesktop strClassBuff:%s", className);
            // Posted: the window belongs to another thread, perhaps our own main thread.
            ShowWindowAsync(foreground, SW_MINIMIZE);
        }
    }

    const KMBKeyEvent down[2] = {{VK_LWIN, false, true}, {'M', false, false}};
    const KMBKeyEvent up[2] = {{VK_LWIN, true, true}, {'M', true, false}};
    KMBGetKeySink()->Send(down, 2);
    KMBGetKeySink()->Send(up, 2);
    WriteLog(KMB_LOG_INFO, "CPresenterService::GotoDesktop end");
}
