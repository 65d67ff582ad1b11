/*
 * Runs the main window's content: tabs, caption, device status, tray icon, floating preview layer
 * and the program's start and end. Init prepares settings, language, timers and threads, then Show
 * styles the controls and selects the first page. Clicks arrive through Notify and window messages
 * through HandleCustomMessage; both lead to SelectPage, the tray methods or the pages in m_pages.
 * The current page lives in CPresenterConfig, and UpdateFloatingLayer reads it there to decide
 * whether the layer may be seen. ExitApp takes everything down in a fixed order and ends the
 * process.
 */
#include "windows/app/program/CMainPageUI.h"

#include <string>

#include "core/KMBClock.h"
#include "core/KMBProtocol.h"
#include "windows/app/functions/CBlankScreenUI.h"
#include "windows/app/functions/CPresenterService.h"
#include "windows/app/functions/FloatingLayer.h"
#include "windows/app/functions/KeyboardHook.h"
#include "windows/app/functions/PresentationControl.h"
#include "windows/app/functions/Zoom_UI.h"
#include "windows/app/notices/CMessageBoxUI.h"
#include "windows/app/notices/CPresenterHelp.h"
#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/app/pages/CMainPages.h"
#include "windows/app/program/ClikoraApp.h"
#include "windows/app/program/ClikoraServices.h"
#include "windows/app/program/CrashReport.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/update/UpdateReminder.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/ProcessUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/app/util/WindowUtils.h"
#include "windows/device/CLog.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBLog.h"
#include "windows/device/ServiceManager.h"

namespace {

constexpr DWORD kTabColor = 0xFFD2D2D2;
constexpr DWORD kSelectedTabColor = 0xFF00ABFA;
constexpr int kUnderlineTop = 117;
constexpr int kUnderlineBottom = 120;
constexpr DWORD kTrayWaitMs = 200;
constexpr DWORD kExitWaitMs = 1000;
// How long shutdown waits for the message-box and blank-screen threads to leave their loops.
constexpr DWORD kModelThreadEndMs = 2000;
// WM_ON_UPDATE_FLOATING_LAYER's wParam: also put the layer on top of the display again.
constexpr WPARAM kRestackFloatingLayer = 1;

// The position in this list is the page index used by SelectPage and the stored current page.
// kPageNames and the tabTexts table in Show must keep the same order: index 1 pairs
// Bnt_SetFunction with FunctionSetPage.
constexpr const wchar_t* kTabNames[CMainPageUI::kPageCount] = {L"Bnt_SelectFunction", L"Bnt_SetFunction",
                                                               L"Bnt_Timer", L"Bnt_AboutUs", L"Bnt_Help"};
constexpr const wchar_t* kPageNames[CMainPageUI::kPageCount] = {L"FunctionSelectPage", L"FunctionSetPage",
                                                                L"TimerPage", L"AboutPage", L"HelpPage"};

}  // namespace

// Gives the left and right edges of the selected tab's underline, each slot 169 wide. Pages 2 and
// 3 share a slot, as Show hides the tab of page 2. An unknown page gets an empty span, so no
// underline is seen.
TabUnderline UnderlineForPage(int page)
{
    switch (page) {
        case 0:
            return {1, 170};
        case 1:
            return {170, 339};
        case 2:
        case 3:
            return {339, 508};
        case 4:
            return {508, 677};
        default:
            return {0, 0};
    }
}

// Charging outranks the connection: a device that charges while not connected still reads
// Charging, and a connected one reads Online only when it is not charging. Without a device
// manager the result is Offline whatever the other arguments say.
DeviceStatusText StatusForDevice(bool hasDeviceMgr, int state, bool charging)
{
    if (hasDeviceMgr && state == KMB_STATE_CONNECTED) {
        return charging ? DeviceStatusText::Charging : DeviceStatusText::Online;
    }
    return hasDeviceMgr && charging ? DeviceStatusText::Charging : DeviceStatusText::Offline;
}

// A tick that comes on page 4 or while the window is invisible does not use up the automatic
// hiding; a later tick can still do it.
bool StartHiddenTickActs(int currentPage, bool startHiddenDone, bool windowVisible)
{
    return currentPage != 4 && !startHiddenDone && windowVisible;
}

CMainPageUI::CMainPageUI(DuiLib::CPaintManagerUI& pm, HWND mainWindow) : m_pm(pm), m_hMain(mainWindow)
{
    // The paint manager must have built the skin by now, since the control pointers are looked up
    // once and kept.
    FindControls();
    m_pages = std::make_unique<CMainPages>(&m_pm);
}

CMainPageUI::~CMainPageUI() = default;

void CMainPageUI::FindControls()
{
    // The pointers belong to the paint manager and are not freed here. A name the skin lacks gives
    // null, which is why later uses test them. The casts are unchecked, so a control's type in the
    // skin has to match its member.
    m_pBackground = m_pm.FindControl(L"windowbackground");
    m_pCaptionIcon = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"CaptionICON"));
    m_pCaptionName = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"CaptionName"));
    m_pCaptionName2 = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"CaptionName2"));
    m_pMinBtn = static_cast<DuiLib::CButtonUI*>(m_pm.FindControl(L"minbtn"));
    m_pCloseBtn = static_cast<DuiLib::CButtonUI*>(m_pm.FindControl(L"closebtn"));
    for (int i = 0; i < kPageCount; ++i) {
        m_pTabs[i] = static_cast<DuiLib::CButtonUI*>(m_pm.FindControl(kTabNames[i]));
        m_pPages[i] = m_pm.FindControl(kPageNames[i]);
    }
    m_pLineNotSelect = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"Line_NotSelect"));
    m_pLineSelect = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"Line_Select"));
    m_pDemonstration = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"FunSet_demonstration"));
    m_pMouseCenter = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"FunSet_Mouse_Center"));
    m_pStatusLine = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"ElectricQuantity_TipText"));
}

void CMainPageUI::ApplyStyle(DuiLib::CControlUI* control, const char* section, const char* key)
{
    // A missing control or an empty list changes nothing. Lists applied to the same control one
    // after another add up, and the later one wins where both set an attribute.
    if (control == nullptr) return;
    const std::wstring list = CLanguageConfig::GetString(section, key);
    if (!list.empty()) control->ApplyAttributeList(list.c_str());
}

void CMainPageUI::Init()
{
    // Defaults, language and saved settings come first because the steps below read them: the
    // update check, the log setup and the status texts.
    InitConfigDefaults();
    CLanguageConfig::Init();
    CPresenterConfig::GetInstance()->Load();
    InstallCrashReport();
    SetTimer(m_hMain, kStatusTimer, kStatusTimerMs, nullptr);
    SetTimer(m_hMain, kStartHiddenTimer, kStartHiddenTimerMs, nullptr);
    InitKMBControler();
    if (ToolTip_Fun* tip = ToolTip_Fun::GetInstance()) tip->Create(m_hMain);
    WriteLog(KMB_LOG_INFO, "CLanguageConfig::Init language:%d", static_cast<int>(GetUserDefaultLCID()));
    StartAutoUpdateCheck();
    SetHookDll();
    InitLog();
    StartThreads();

    // Has to stay ahead of Show, which sets this flag to true on a first run; resetting it
    // afterwards would let the timer hide the window on that run.
    m_bStartHiddenDone = false;
    // Kept as members because the status timer writes one of them into the status line at every
    // tick.
    m_strCharging = CLanguageConfig::GetString("other", "app_status_charging");
    m_strOnline = CLanguageConfig::GetString("other", "app_status_online");
    m_strOffline = CLanguageConfig::GetString("other", "app_status_offline");

    CreateFloatingLayer(m_hMain);
    CollapseFloatingLayer(m_hMain);
    CreateZoomWindow();
}

void CMainPageUI::StartAutoUpdateCheck()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    // Runs within Init, before Show clears the first-run flag, so a first run starts no reminder
    // even when update checks are on.
    if (!config->GetIsCheckUpdate() || config->GetIsFirstRun()) {
        WriteLog(KMB_LOG_INFO, "Main_UI::InitWindow() Not Auto Update");
        return;
    }
    StartUpdateReminder(m_pm.GetLink());
}

void CMainPageUI::InitLog()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    InitLogFile(GetModuleDirAnsi().c_str(), config->GetLogDeleteDay(), config->GetLogLevel(),
                static_cast<int>(GetUserDefaultLCID()));
    LogDamagedFunctionTexts();
}

void CMainPageUI::StartThreads()
{
    // Both handles are kept for ExitApp, which waits for the threads and closes the handles. A
    // thread that could not be created leaves null, and ExitApp skips it.
    m_hBlankScreenThread = CreateThread(nullptr, 0, CreateBlankScreenThread, nullptr, 0, nullptr);
    m_hModelThread = CreateThread(nullptr, 0, CreateModelThread, nullptr, 0, nullptr);
}

void CMainPageUI::Release()
{
    if (m_pages) m_pages->Release();
}

void CMainPageUI::Show(bool show)
{
    // Hiding is not done here: false returns at once, and HideToTray hides the whole window
    // instead.
    if (!show) return;
    ApplyStyle(m_pBackground, "main_style", "main_windowbackground");
    ApplyStyle(m_pCaptionIcon, "main_style", "main_CaptionICON");
    ApplyStyle(m_pCaptionName, "main_style", "main_CaptionName");
    ApplyStyle(m_pMinBtn, "main_style", "main_minbtn");
    ApplyStyle(m_pCloseBtn, "main_style", "main_closebtn");
    ApplyStyle(m_pTabs[0], "main_style", "main_Bnt_SelectFunction");
    ApplyStyle(m_pTabs[1], "main_style", "main_Bnt_SetFunction");
    ApplyStyle(m_pTabs[2], "main_style", "main_Bnt_Timer");
    // Hidden after its style is applied, so that an attribute in the list cannot make the tab
    // visible again. The help tab below is treated the same way.
    if (m_pTabs[2]) m_pTabs[2]->SetVisible(false);
    ApplyStyle(m_pTabs[3], "main_style", "main_Bnt_AboutUs_Pelmaruk");
    ApplyStyle(m_pTabs[4], "main_style", "main_Bnt_Help_Pelmaruk");
    ApplyStyle(m_pTabs[4], "main_style", "main_Bnt_Help");
    if (m_pTabs[4]) m_pTabs[4]->SetVisible(false);
    ApplyStyle(m_pLineNotSelect, "main_style", "main_Line_NotSelect");
    ApplyStyle(m_pLineSelect, "main_style", "main_Line_Select");
    ApplyStyle(m_pStatusLine, "main_style", "main_ElectricQuantity_TipText");
    ApplyStyle(m_pDemonstration, "funset_searchlight_style", "funset_searchlight_style_demonstration");
    ApplyStyle(m_pMouseCenter, "funset_searchlight_style",
               "funset_searchlight_style_demonstration_mouse_center");
    // Clears the picture and text the styles may just have set. UpdateCaption below fills them
    // again if a known kind of device is present.
    if (m_pCaptionIcon) m_pCaptionIcon->SetBkImage(L"");
    if (m_pCaptionName) m_pCaptionName->SetText(L"");

    SelectPage(1);
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    // The flag is cleared and saved into the settings object here, after Init has already used it
    // to decide on the update check.
    if (config->GetIsFirstRun()) {
        config->SetIsFirstRun(false, true);
        // A first run is never hidden automatically.
        m_bStartHiddenDone = true;
    }
    UpdateCaption();
    if (m_pMinBtn) m_pMinBtn->SetToolTip(CLanguageConfig::GetString("funsel", "app_min_button").c_str());
    if (m_pCloseBtn)
        m_pCloseBtn->SetToolTip(CLanguageConfig::GetString("funsel", "app_close_button").c_str());
    const char* tabTexts[kPageCount][2] = {{"funsel", "function_choose_menu"},
                                           {"funset", "function_setting_menu"},
                                           {"timer", "timer_menu"},
                                           {"about", "about_menu"},
                                           {"help", "help_menu"}};
    for (int i = 0; i < kPageCount; ++i) {
        if (m_pTabs[i])
            m_pTabs[i]->SetText(CLanguageConfig::GetString(tabTexts[i][0], tabTexts[i][1]).c_str());
    }
}

void CMainPageUI::SelectPage(int index)
{
    // Every page is hidden and every tab uncoloured before one is chosen, so choosing the current
    // page again hides it and then shows and fills it afresh.
    for (int i = 0; i < kPageCount; ++i) {
        if (m_pTabs[i]) {
            m_pTabs[i]->SetTextColor(kTabColor);
            m_pTabs[i]->SetHotTextColor(kTabColor);
        }
        if (m_pPages[i]) m_pPages[i]->SetVisible(false);
        m_pages->Show(i, false);
    }
    // Stored before the page is shown and before the layer message is posted, as
    // UpdateFloatingLayer reads it. An index outside the range is stored too, with no page shown
    // and an empty underline.
    CPresenterConfig::GetInstance()->SetCurrentPage(index);
    if (index >= 0 && index < kPageCount) {
        if (m_pTabs[index]) {
            m_pTabs[index]->SetTextColor(kSelectedTabColor);
            m_pTabs[index]->SetHotTextColor(kSelectedTabColor);
        }
        if (m_pPages[index]) m_pPages[index]->SetVisible(true);
        m_pages->Show(index, true);
    }
    if (m_pLineSelect) {
        const TabUnderline line = UnderlineForPage(index);
        // Builds "left,top,right,bottom" for the skin: page 1 gives "170,117,339,120".
        const std::wstring pos = std::to_wstring(line.left) + L"," + std::to_wstring(kUnderlineTop) + L"," +
                                 std::to_wstring(line.right) + L"," + std::to_wstring(kUnderlineBottom);
        m_pLineSelect->SetAttribute(L"pos", pos.c_str());
    }
    // Posted rather than called, so the layer is worked out after this call has returned and the
    // new page is in place.
    PostMessageW(m_hMain, WM_ON_UPDATE_FLOATING_LAYER, 0, 0);
}

void CMainPageUI::Notify(DuiLib::TNotifyUI& msg)
{
    // A tab click changes the current page first, so the page read next is the new one and
    // receives this same notification. On any page but 1 each notification also collapses the
    // layer.
    if (msg.sType == L"click") OnClick(msg);
    const int page = CPresenterConfig::GetInstance()->GetCurrentPage();
    if (page != 1) CollapseFloatingLayer(m_hMain);
    m_pages->OnClick(page, msg);
}

void CMainPageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    if (msg.pSender == nullptr) return;
    const DuiLib::CDuiString name = msg.pSender->GetName();
    for (int i = 0; i < kPageCount; ++i) {
        // A tab's name decides alone and ends the search; names that are neither tabs nor the two
        // caption buttons are left to the page that Notify calls next.
        if (name == kTabNames[i]) {
            SelectPage(i);
            return;
        }
    }
    if (name == L"minbtn" || name == L"closebtn") HideToTray();
}

void CMainPageUI::HideToTray()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    // Leaves the help page for page 1 before hiding, so the window does not come back on help when
    // it is restored from the tray.
    if (config->IsHelpPageShown()) {
        SelectPage(1);
        CPresenterHelp::GetInstance()->Clear();
        CPresenterHelp::GetInstance()->SetFlag(true);
    }
    ShowWindow(m_hMain, SW_HIDE);
}

void CMainPageUI::RefreshDeviceStatus()
{
    DeviceMgr* devices = ServiceManager::GetInstance()->GetDeviceMgr();
    const bool has = devices != nullptr;
    // The null test guards each call on the manager; without one the state counts as disconnected
    // and charging as false.
    const DeviceStatusText status = StatusForDevice(has, has ? devices->GetState() : KMB_STATE_DISCONNECTED,
                                                    has && devices->GetCharging() != 0);
    if (m_pStatusLine)
        m_pStatusLine->SetText(status == DeviceStatusText::Charging ? m_strCharging.c_str()
                               : status == DeviceStatusText::Online ? m_strOnline.c_str()
                                                                    : m_strOffline.c_str());
}

std::wstring CMainPageUI::GetStatusText() const
{
    return m_pStatusLine ? std::wstring(m_pStatusLine->GetText().c_str()) : std::wstring();
}

void CMainPageUI::OnStartHiddenTimer()
{
    const int page = CPresenterConfig::GetInstance()->GetCurrentPage();
    if (!StartHiddenTickActs(page, m_bStartHiddenDone, IsWindowVisible(m_hMain) != FALSE)) return;
    // The flag is set whether or not the window was hidden, so the start setting is consulted once
    // and a window the user reopens later stays open.
    if (IsStartHidden()) HideMainWindow();
    m_bStartHiddenDone = true;
}

void CMainPageUI::UpdateCaption()
{
    DeviceMgr* devices = ServiceManager::GetInstance()->GetDeviceMgr();
    // No manager gives -1, which is meant to match no device kind and so takes the branch that
    // blanks the caption and returns before the tray icon is touched.
    const int kind = devices ? devices->GetDevType() : -1;
    if (kind == KMB_WIRLESS_MOUSE || kind == KMB_WIRED_MOUSE) {
        ApplyStyle(m_pCaptionIcon, "main_style", "main_CaptionICON_mouse");
        m_strCaption = CLanguageConfig::GetString("funsel", "app_name_mouse");
    } else if (kind == KMB_PRESENTER) {
        ApplyStyle(m_pCaptionIcon, "main_style", "main_CaptionICON_presenter");
        m_strCaption = CLanguageConfig::GetString("funsel", "app_name");
    } else {
        if (m_pCaptionIcon) m_pCaptionIcon->SetBkImage(L"");
        if (m_pCaptionName) m_pCaptionName->SetText(L"");
        return;
    }
    if (m_pCaptionName) m_pCaptionName->SetText(m_strCaption.c_str());
    if (m_pCaptionName2) m_pCaptionName2->SetText(m_strCaption.c_str());
    // Adding serves the first device, when no icon exists yet; modifying serves later ones, when
    // the icon is there and its text has to change.
    TrayIconAdd(m_hMain, m_strCaption.c_str(), kTrayIconId);
    TrayIconModify(m_hMain, m_strCaption.c_str(), kTrayIconId);
}

void CMainPageUI::UpdateFloatingLayer()
{
    // The layer is drawn only for sub-pages 0 and 2 of page 1, with the main window visible and
    // enabled and no dialog open. Any other state collapses it, so callers may ask for an update
    // at any time without checking first.
    if (!HasFloatingLayer()) return;
    const int subPage = m_pages->GetFunctionSetSubPage();
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    // A modal window of the program (the update prompt, a question, a message box) disables the main
    // window: the preview, re-stacked above every window that is not topmost, would cover it.
    if (config->GetCurrentPage() != 1 || (subPage != 0 && subPage != 2) || !IsWindowVisible(m_hMain) ||
        !IsWindowEnabled(m_hMain) || config->IsDialogOpen()) {
        CollapseFloatingLayer(m_hMain);
        return;
    }
    ShapeFloatingLayer(m_hMain, subPage, m_pMouseCenter);
}

void CMainPageUI::RestoreMainWindow()
{
    SetActiveWindow(m_hMain);
    SetForegroundWindow(m_hMain);
    SetFocus(m_hMain);
    // A window hidden to the tray is not iconic: the system restore alone would leave it hidden.
    ShowWindow(m_hMain, SW_RESTORE);
}

void CMainPageUI::OnTrayNotify(LPARAM mouseMessage)
{
    if (mouseMessage == WM_LBUTTONDOWN) {
        // A running presentation mode is left before the main window comes forward; the short
        // sleep then blocks this thread for 200 ms before the restore.
        if (CPresenterService* service = CPresenterService::GetInstance()) service->ExitCurrentMode();
        KMBSleepMs(kTrayWaitMs);
        RestoreMainWindow();
        PostMessageW(m_hMain, WM_ON_UPDATE_FLOATING_LAYER, 0, 0);
    } else if (mouseMessage == WM_RBUTTONDOWN) {
        if (CPresenterService* service = CPresenterService::GetInstance()) service->ExitCurrentMode();
        SetActiveWindow(m_hMain);
        // A popup menu opened by a window that is not in the foreground does not close when the
        // user clicks elsewhere.
        SetForegroundWindow(m_hMain);
        SetFocus(m_hMain);
        HMENU menu = CreatePopupMenu();
        if (menu == nullptr) return;
        AppendMenuW(menu, MF_STRING, ID_TRAY_SETTING,
                    CLanguageConfig::GetString("other", "tray_setting").c_str());
        AppendMenuW(menu, MF_STRING, ID_TRAY_CLOSE,
                    CLanguageConfig::GetString("other", "tray_close").c_str());
        POINT cursor{};
        GetCursorPos(&cursor);
        // With TPM_RETURNCMD the chosen entry is returned instead of being sent as a command; 0
        // means that the menu was dismissed.
        const UINT command = static_cast<UINT>(TrackPopupMenu(
            menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hMain, nullptr));
        DestroyMenu(menu);
        // The choice runs after the menu's own loop has ended.
        if (command != 0) PostMessageW(m_hMain, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
}

void CMainPageUI::OnTrayCommand(UINT command)
{
    if (command == ID_TRAY_SETTING) {
        KMBSleepMs(kTrayWaitMs);
        ShowWindow(m_hMain, SW_RESTORE);
        // Selecting the stored page again refills its controls, which may show older values after
        // the time in the tray.
        SelectPage(CPresenterConfig::GetInstance()->GetCurrentPage());
    } else if (command == ID_TRAY_CLOSE) {
        ExitApp();
    }
}

LRESULT CMainPageUI::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // Messages count as handled unless a case says otherwise. The activation, enabling and show
    // cases only observe, so they set FALSE and the window's usual processing still takes place.
    bHandled = TRUE;
    switch (uMsg) {
        case WM_TIMER:
            if (wParam == kStatusTimer) {
                RefreshDeviceStatus();
            } else if (wParam == kStartHiddenTimer) {
                OnStartHiddenTimer();
            } else {
                bHandled = FALSE;
            }
            return 0;
        case WM_COMMAND:
            // Only the two tray entries are taken; other commands pass on unhandled.
            if (LOWORD(wParam) != ID_TRAY_SETTING && LOWORD(wParam) != ID_TRAY_CLOSE) {
                bHandled = FALSE;
                return 0;
            }
            OnTrayCommand(LOWORD(wParam));
            return 0;
        case WM_ON_TRAY_NOTIFY:
            OnTrayNotify(lParam);
            return 0;
        case WM_ON_SETTINGS_RESTORED:
            m_pages->ReloadSettings();
            return 0;
        case WM_ON_SHOW_FIRST_PAGE:
            SelectPage(1);
            CPresenterHelp::GetInstance()->Clear();
            CPresenterHelp::GetInstance()->SetFlag(false);
            return 0;
        case WM_ON_DEVICE_CONNECTED: {
            UpdateCaption();
            // The function list adapts to the device kind (hot-key row for a mouse, reset for a presenter).
            BOOL pageHandled = FALSE;
            // The page gets its own flag, so its answer cannot change the result reported for this
            // message.
            m_pages->HandleCustomMessage(CMainPages::kFunctionSelect, uMsg, wParam, lParam, pageHandled);
            return 0;
        }
        case WM_ON_PLACE_FLOATING_LAYER:
            CollapseFloatingLayer(m_hMain);
            return 0;
        case WM_ON_TRAY_DLETE:
            TrayIconDelete();
            WriteLog(KMB_LOG_INFO, "CMainPageUI::HandleCustomMessage WM_ON_TRAY_DLETE");
            return 0;
        case WM_ON_UPDATE_FLOATING_LAYER:
            UpdateFloatingLayer();
            // Restacking follows the update, so the layer already has its new shape or is
            // collapsed when its place in the window order changes.
            if (wParam == kRestackFloatingLayer) RestackFloatingLayer();
            return 0;
        case WM_ACTIVATE:
            // The activation raises this window; the layer follows once that is done.
            if (LOWORD(wParam) != WA_INACTIVE) {
                PostMessageW(m_hMain, WM_ON_UPDATE_FLOATING_LAYER, kRestackFloatingLayer, 0);
            }
            bHandled = FALSE;
            return 0;
        case WM_ENABLE:
            // A modal window opens over the main window or has closed: the preview goes, or comes back
            // above the main window.
            if (wParam == FALSE) {
                CollapseFloatingLayer(m_hMain);
            } else {
                PostMessageW(m_hMain, WM_ON_UPDATE_FLOATING_LAYER, kRestackFloatingLayer, 0);
            }
            bHandled = FALSE;
            return 0;
        case WM_SHOWWINDOW:
            // An owned window stays on screen when its owner hides: the layer goes with the main window,
            // however it was hidden.
            if (wParam == FALSE) CollapseFloatingLayer(m_hMain);
            bHandled = FALSE;
            return 0;
        default:
            bHandled = FALSE;
            return 0;
    }
}

void CMainPageUI::ExitApp()
{
    // Messages dispatched while shutdown waits must not start it again.
    if (m_bExiting) return;
    // Set before the first teardown step. The flag is never cleared, as this function ends the
    // process instead of returning.
    m_bExiting = true;
    CloseSingleInstanceMutex();
    UninstallCrashReport();
    // The timer's countdown sends to the remote: it ends while the link still runs.
    if (m_pages) m_pages->ReleaseTimer();
    // Input first: no report may reach the key state machine, the functions or the tool tip once any
    // of them starts to go.
    const bool inputStopped = StopClikoraInput();
    DeleteBlankScreen();
    CloseFloatingLayer();
    CloseCutomFunion();
    // Reloads the system cursors, undoing any replaced by a function, and the next call raises the
    // cursor's display count by one.
    SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, SPIF_SENDCHANGE);
    ShowCursor(TRUE);
    // A device message still queued, dispatched while shutdown waits below, must not bring it back.
    TrayIconDeleteForGood();
    DeleteClikoraServices(inputStopped);
    Release();
    // Waits only if a shared box was there to close and its thread was created. Together with the
    // blank-screen wait and the final sleep, these waits last at most 2000 + 2000 + 1000 ms, or 5
    // seconds.
    if (CMessageBoxUI::CloseShared() && m_hModelThread != nullptr) {
        WaitForSingleObject(m_hModelThread, kModelThreadEndMs);
    }
    CloseZoomWindow();
    if (m_hModelThread != nullptr) CloseHandle(m_hModelThread);
    m_hModelThread = nullptr;
    if (m_hBlankScreenThread != nullptr) {
        // Its end is logged; the log writer goes last.
        WaitForSingleObject(m_hBlankScreenThread, kModelThreadEndMs);
        CloseHandle(m_hBlankScreenThread);
    }
    m_hBlankScreenThread = nullptr;
    KMBSleepMs(kExitWaitMs);
    // Stopped after the waits, so that the threads and services ending above can still write their
    // last lines.
    StopClikoraLog();
    // Ends the process without unwinding the stack or returning to the message loop, so cleanup
    // that matters has to be done explicitly above and not left to destructors.
    ExitProcess(0);
}
