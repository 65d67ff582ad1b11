#include "windows/app/update/CUpdateVersionUI.h"

#include <cwchar>
#include <mutex>

#include "core/KMBClock.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/update/DownloadFile.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr uint32_t kProgressStepMs = 50;
constexpr int kNoticeButtonWidth = 482;
constexpr int kNoticeTextWidth = 400;
constexpr int kPromptEnglish = 2;
constexpr size_t kMessageMax = 256;
// A started download ends by itself once the transfer has; the package is small.
constexpr uint32_t kDownloadEndMs = 60000;

void SetUpdateText(DuiLib::CControlUI* control, const char* key)
{
    if (control) control->SetText(CLanguageConfig::GetString("update", key).c_str());
}

}  // namespace

std::wstring CUpdateVersionUI::ProgressText(int percent)
{
    if (percent < 0) return std::wstring();
    wchar_t text[16];
    std::swprintf(text, 16, L"%d%%", percent);
    return text;
}

CUpdateVersionUI::CUpdateVersionUI(LPCWSTR skinFile, std::wstring programFolder)
    : m_skinFile(skinFile), m_programFolder(std::move(programFolder))
{
}

CUpdateVersionUI::~CUpdateVersionUI()
{
    {
        std::lock_guard<KMBMutex> guard(m_lock);
        m_bStopped = true;
    }
    if (!m_progress.Join(KMBThread::kDestroyJoinMs)) m_progress.Detach();
    // A completed package is still being checked and started: let that finish rather than stop it.
    if (m_download && !m_download->IsStopped() && m_download->GetProgress() > 99)
        m_download->WaitForDownload(kDownloadEndMs);
    m_download.reset();
}

void CUpdateVersionUI::InitWindow()
{
    CenterWindowOnFirstMonitor(m_hWnd);
    CPresenterConfig::GetInstance()->SetDialogOpen(true);
    m_link = m_pm.GetLink();

    m_pBackground = m_pm.FindControl(L"windowbackground");
    m_pNoBnt = static_cast<DuiLib::CButtonUI*>(m_pm.FindControl(L"NoBnt"));
    m_pYesBnt = static_cast<DuiLib::CButtonUI*>(m_pm.FindControl(L"YesBnt"));
    m_pCaption = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"NewVersionCaption"));
    m_pUpdateText = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"NewVersionUpdateText"));
    m_pCutOffRule1 = m_pm.FindControl(L"cutOffRule1");
    m_pCutOffRule2 = m_pm.FindControl(L"cutOffRule2");
    DuiLib::CControlUI* bar = m_pm.FindControl(L"progressBar");
    m_pProgressBar = bar ? static_cast<DuiLib::CProgressUI*>(bar->GetInterface(L"Progress")) : nullptr;
    m_pDownloadProgress = static_cast<DuiLib::CLabelUI*>(m_pm.FindControl(L"DownloadProgress"));

    SetUpdateText(m_pNoBnt, "update_alert_later");
    SetUpdateText(m_pYesBnt, "update_alert_sure");
    SetUpdateText(m_pCaption, "update_alert_title");
    SetUpdateText(m_pUpdateText, "update_alert_message_new_version");

    m_download = m_programFolder.empty() ? std::make_unique<DownloadFile>()
                                         : std::make_unique<DownloadFile>(m_programFolder);

    if (!m_bLatest) return;
    if (m_pYesBnt) m_pYesBnt->SetVisible(false);
    if (m_pCutOffRule2) m_pCutOffRule2->SetVisible(false);
    if (m_pProgressBar) m_pProgressBar->SetVisible(false);
    SetUpdateText(m_pNoBnt, "update_alert_cancel");
    if (m_pNoBnt) m_pNoBnt->SetFixedWidth(kNoticeButtonWidth);
    SetUpdateText(m_pCaption, "update_updating_button_title");
    SetUpdateText(m_pUpdateText, "update_alert_message_version_newest");
    wchar_t version[kMessageMax] = {};
    if (m_pDownloadProgress && m_download->ReadSetupVersion(version, kMessageMax)) {
        const std::wstring format = CLanguageConfig::GetString("update", "update_alert_message");
        std::wstring text = FillPlaceholder(format, version);
        if (text.size() >= kMessageMax) text.resize(kMessageMax - 1);
        m_pDownloadProgress->SetText(text.c_str());
        const int left = CLanguageConfig::GetLanguage() == kPromptEnglish ? 130 : 170;
        m_pDownloadProgress->SetPos(RECT{left, 60, 200, 200});
        m_pDownloadProgress->SetFixedWidth(kNoticeTextWidth);
    }
}

void CUpdateVersionUI::Notify(DuiLib::TNotifyUI& msg)
{
    if (msg.sType != L"click" || msg.pSender == nullptr) return;
    const DuiLib::CDuiString name = msg.pSender->GetName();
    if (name == L"closebtn") {
        WriteLog(KMB_LOG_INFO, "UpdataVersion_UI::Notify 关闭版本更新窗口");
        CancelAndClose();
    } else if (name == L"NoBnt") {
        WriteLog(KMB_LOG_INFO, "UpdataVersion_UI::Notify 取消更新");
        CancelAndClose();
        m_bPostponed = true;
    } else if (name == L"YesBnt") {
        WriteLog(KMB_LOG_INFO, "UpdataVersion_UI::Notify 开始更新");
        StartUpdate();
    }
}

LRESULT CUpdateVersionUI::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // A menu click (kMenuClickMessage) included: the prompt has no menu, and its parameter is not read,
    // since anything may post that number.
    bHandled = FALSE;
    return 0;
}

LRESULT CUpdateVersionUI::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // However the window ends, the main window may hide itself again.
    CPresenterConfig::GetInstance()->SetDialogOpen(false);
    return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void CUpdateVersionUI::StartUpdate()
{
    // Fills the download address; the newest version may have been installed meanwhile.
    if (m_download->IsLatestVersion()) {
        CancelAndClose();
        return;
    }
    // A failed download ended its thread: StartDownload joins it before the next.
    m_download->StartDownload();
    {
        std::lock_guard<KMBMutex> guard(m_lock);
        m_bStopped = false;
    }
    m_progress.Start("UpdateProgress", [this](KMBThread&) { ProgressLoop(); });
    if (m_pYesBnt) m_pYesBnt->SetEnabled(false);
    SetUpdateText(m_pNoBnt, "update_alert_cancel");
}

void CUpdateVersionUI::CancelAndClose()
{
    {
        std::lock_guard<KMBMutex> guard(m_lock);
        m_bStopped = true;
        if (m_download) m_download->Cancel();
    }
    Close(1);
}

bool CUpdateVersionUI::IsStopped()
{
    std::lock_guard<KMBMutex> guard(m_lock);
    return m_bStopped;
}

void CUpdateVersionUI::ProgressLoop()
{
    while (!IsStopped()) {
        const int percent = m_download->GetProgress();
        if (percent > 99) {
            m_link.Post([this, percent] { ShowComplete(percent); });
            return;
        }
        if (percent < 0 || m_download->HasFailed()) {
            WriteLog(KMB_LOG_ERROR, "UpdataVersion_UI::ProgressThread download failed, progress:%d", percent);
            {
                std::lock_guard<KMBMutex> guard(m_lock);
                m_bStopped = true;
            }
            m_link.Post([this] { ShowFailed(); });
            return;
        }
        m_link.Post([this, percent] { ShowProgress(percent); });
        KMBSleepMs(kProgressStepMs);
    }
}

void CUpdateVersionUI::ShowProgress(int percent)
{
    if (m_pDownloadProgress) m_pDownloadProgress->SetText(ProgressText(percent).c_str());
    if (m_pProgressBar) m_pProgressBar->SetValue(percent);
}

void CUpdateVersionUI::ShowComplete(int percent)
{
    SetUpdateText(m_pNoBnt, "update_alert_cancel");
    ShowProgress(percent);
    // The installer replaces the program; its icon must not linger in the tray.
    if (HWND main = GetMainWindowHandle()) PostMessageW(main, WM_ON_TRAY_DLETE, 0, 0);
    if (!IsStopped()) Close(1);
}

void CUpdateVersionUI::ShowFailed()
{
    if (m_pDownloadProgress) m_pDownloadProgress->SetText(L"");
    if (m_pProgressBar) m_pProgressBar->SetValue(0);
    // The user may try again, or leave.
    if (m_pYesBnt) m_pYesBnt->SetEnabled(true);
}

bool RunUpdateVersionPrompt(HWND parent, bool latest, std::atomic<HWND>* open,
                            const std::wstring& programFolder)
{
    auto* prompt = new CUpdateVersionUI(L"UpdataVersion.xml", programFolder);
    prompt->SetLatest(latest);
    HWND window = prompt->Create(parent, L"UpdataVersion_UI", DuiLib::UI_WNDSTYLE_DIALOG, 0);
    if (window == nullptr) {
        WriteLog(KMB_LOG_ERROR, "RunUpdateVersionPrompt the prompt's window was not created");
        delete prompt;
        return false;
    }
    if (open) open->store(window);
    prompt->CenterWindow();
    prompt->ShowModal();
    if (open) open->store(nullptr);
    const bool postponed = prompt->IsPostponed();
    delete prompt;
    return postponed;
}
