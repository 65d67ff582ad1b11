// The content of the main window: caption, tabs, page containers, tray icon and status line, the
// main-window timers and messages, and the ordered start-up and shutdown of everything else. Lives on
// the main thread; other threads reach it only by posting main-window messages.
#pragma once

#include <windows.h>

#include <string>

#include "windows/ui/UIlib.h"

// Underline of the tab of a page: left and right edge (0, 0 for an unknown page).
struct TabUnderline {
    int left;
    int right;
};
TabUnderline UnderlineForPage(int page);

// What the status line says for the device manager's state (null: none exists).
enum class DeviceStatusText { Offline, Online, Charging };
DeviceStatusText StatusForDevice(bool hasDeviceMgr, int state, bool charging);

// The start-hidden check of timer 6: true when this tick hides the window (the tick then also marks
// the check done, see CMainPageUI::OnStartHiddenTimer).
bool StartHiddenTickActs(int currentPage, bool startHiddenDone, bool windowVisible);

class CMainPageUI {
public:
    static constexpr int kPageCount = 5;

    CMainPageUI(DuiLib::CPaintManagerUI& pm, HWND mainWindow);
    virtual ~CMainPageUI();
    CMainPageUI(const CMainPageUI&) = delete;
    CMainPageUI& operator=(const CMainPageUI&) = delete;

    virtual void Release();
    virtual void Show(bool show);
    virtual void Notify(DuiLib::TNotifyUI& msg);
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    // Start-up of everything the main page starts, in order.
    void Init();
    void SelectPage(int index);
    void UpdateCaption();
    void RefreshDeviceStatus();
    void UpdateFloatingLayer();
    void HideToTray();
    // The tray menu's close entry. Ends the process.
    void ExitApp();

    std::wstring GetStatusText() const;

private:
    void FindControls();
    void ApplyStyle(DuiLib::CControlUI* control, const char* section, const char* key);
    void OnClick(DuiLib::TNotifyUI& msg);
    void OnTrayNotify(LPARAM mouseMessage);
    void OnTrayCommand(UINT command);
    void OnStartHiddenTimer();
    void StartAutoUpdateCheck();
    void InitLog();
    void StartThreads();
    void RestoreMainWindow();

    DuiLib::CPaintManagerUI& m_pm;
    HWND m_hMain;

    DuiLib::CControlUI* m_pBackground = nullptr;
    DuiLib::CLabelUI* m_pCaptionIcon = nullptr;
    DuiLib::CLabelUI* m_pCaptionName = nullptr;
    DuiLib::CLabelUI* m_pCaptionName2 = nullptr;
    DuiLib::CButtonUI* m_pMinBtn = nullptr;
    DuiLib::CButtonUI* m_pCloseBtn = nullptr;
    DuiLib::CButtonUI* m_pTabs[kPageCount] = {};
    DuiLib::CControlUI* m_pPages[kPageCount] = {};
    DuiLib::CLabelUI* m_pLineNotSelect = nullptr;
    DuiLib::CLabelUI* m_pLineSelect = nullptr;
    DuiLib::CLabelUI* m_pDemonstration = nullptr;
    DuiLib::CLabelUI* m_pMouseCenter = nullptr;
    DuiLib::CLabelUI* m_pStatusLine = nullptr;

    std::wstring m_strCharging;
    std::wstring m_strOnline;
    std::wstring m_strOffline;
    std::wstring m_strCaption;

    HANDLE m_hBlankScreenThread = nullptr;
    HANDLE m_hModelThread = nullptr;
    bool m_bStartHiddenDone = false;
    bool m_bExiting = false;
};
