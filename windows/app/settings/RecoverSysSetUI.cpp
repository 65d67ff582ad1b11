#include "windows/app/settings/RecoverSysSetUI.h"

#include <string>

#include "core/KMBClock.h"
#include "core/KMBProtocol.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr uint32_t kDeleteSettleMs = 50;
constexpr uint32_t kCloseDelayMs = 100;
// Custom-key actions after a reset: the presenter's and the mouse kinds'.
constexpr int kPresenterResetAction = 1;
constexpr int kMouseResetAction = 11;

void SetResetText(DuiLib::CControlUI* control, const char* key)
{
    if (control) control->SetText(CLanguageConfig::GetString("reset", key).c_str());
}

}  // namespace

RecoverSysSetUI::RecoverSysSetUI(LPCWSTR skinFile) : m_skinFile(skinFile) {}

void RecoverSysSetUI::InitWindow()
{
    CenterWindow();
    // The main window must not hide itself while the question is open.
    CPresenterConfig::GetInstance()->SetDialogOpen(true);
    m_pBackground = m_pm.FindControl(L"windowbackground");
    m_pNoBnt = static_cast<DuiLib::CButtonUI*>(m_pm.FindControl(L"NoBnt"));
    m_pYesBnt = static_cast<DuiLib::CButtonUI*>(m_pm.FindControl(L"YesBnt"));
    m_pTipText = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"TipText"));
    SetResetText(m_pTipText, "fun_set_reset_alert_message1");
    SetResetText(m_pYesBnt, "fun_set_reset_alert_sure");
    SetResetText(m_pNoBnt, "fun_set_reset_alert_cancel");
}

void RecoverSysSetUI::Notify(DuiLib::TNotifyUI& msg)
{
    if (msg.sType != L"click" || msg.pSender == nullptr) return;
    const DuiLib::CDuiString name = msg.pSender->GetName();
    if (name == L"closebtn" || name == L"NoBnt") {
        CPresenterConfig::GetInstance()->SetDialogOpen(false);
        Close(1);
    } else if (name == L"YesBnt") {
        ResetConfig();
        WriteIsFirstRun(0);
        m_bConfirmed = true;
        // The dialog-open flag stays set until the settings are reloaded.
        if (HWND main = GetMainWindowHandle()) PostMessageW(main, WM_ON_SETTINGS_RESTORED, 0, 0);
        KMBSleepMs(kCloseDelayMs);
        Close(1);
    }
}

LRESULT RecoverSysSetUI::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // However the window ends (Alt+F4 and the system menu included), an unconfirmed question must not
    // keep the main window from hiding. A confirmed one leaves the flag to the reload.
    if (!m_bConfirmed) CPresenterConfig::GetInstance()->SetDialogOpen(false);
    bHandled = FALSE;
    return 0;
}

int RecoverSysSetUI::ResetConfig()
{
    const std::wstring folder = GetModuleDir() + L"\\";
    const std::wstring factory = folder + L"InitConfig.ini";
    const std::wstring config = folder + L"Config.ini";
    if (GetFileAttributesW(factory.c_str()) == INVALID_FILE_ATTRIBUTES) return 1;
    DeleteFileW(config.c_str());
    KMBSleepMs(kDeleteSettleMs);
    if (!CopyFileW(factory.c_str(), config.c_str(), TRUE)) {
        WriteLog(KMB_LOG_ERROR, "RecoverSysSetUI::ResetConfig CopyFile Error:%d", static_cast<int>(GetLastError()));
    }
    return 1;
}

void SendPointerSpeed(int speed, const SensitivitySender& send)
{
    // A hand-edited or damaged MouseDPI would give the presenter a DPI below 0.
    speed = speed < kPointerSpeedMin ? kPointerSpeedMin : speed > kPointerSpeedMax ? kPointerSpeedMax : speed;
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    if (config->IsMouseDevice()) {
        const KMBSensitivity sensitivity = KMBMouseSensitivity(speed);
        if (send) send(sensitivity.dpi, sensitivity.rate);
        WriteLog(KMB_LOG_INFO,
                 "CSettingPageUI::OnValueChange SendSensitivityCmdFunc KMB_WIRLESS_MOUSE|KMB_WIRED_MOUSE DPI:%d Rate:%d",
                 sensitivity.dpi, sensitivity.rate);
    } else if (config->IsPresenterDevice()) {
        const KMBSensitivity sensitivity = KMBPresenterSensitivity(speed);
        if (send) send(sensitivity.dpi, sensitivity.rate);
        WriteLog(KMB_LOG_INFO, "CSettingPageUI::OnValueChange SendSensitivityCmdFunc KMB_PRESENTER DPI:%d Rate:%d",
                 sensitivity.dpi, sensitivity.rate);
    }
}

void ApplyFactoryReset(const SensitivitySender& send)
{
    InitConfigDefaults();
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    config->Load();
    SendPointerSpeed(config->GetMouseDPI(), send);
    config->SetCustomKey(kPresenterResetAction, true, 0);
    config->SetCustomKey(kMouseResetAction, true, 1);
}

bool RunFactoryReset(HWND parent, const SensitivitySender& send)
{
    RecoverSysSetUI* window = new RecoverSysSetUI(L"RecoverSysSetUI.xml");
    if (!window->Create(parent, L"RecoverSysSetUI", DuiLib::UI_WNDSTYLE_DIALOG, 0)) {
        delete window;
        return false;
    }
    window->CenterWindow();
    window->ShowModal();
    const bool confirmed = window->IsConfirmed();
    delete window;
    if (!confirmed) return false;
    ApplyFactoryReset(send);
    return true;
}
