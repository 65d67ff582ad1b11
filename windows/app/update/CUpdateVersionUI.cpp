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
constexpr uint32_t kDownloadWaitStepMs = 1000;
// A work thread that has posted its last step only returns: the next "Update" waits for that.
constexpr uint32_t kWorkEndMs = 2000;

std::atomic<int> g_liveWork{0};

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

struct CUpdateVersionUI::Work {
    explicit Work(std::unique_ptr<DownloadFile> file) : download(std::move(file)) { g_liveWork.fetch_add(1); }
    ~Work()
    {
        // A transfer cannot be cut short: its thread ends with it, and installs nothing once cancelled.
        download->Cancel();
        while (!download->WaitForDownload(kDownloadWaitStepMs)) {
        }
        download.reset();
        g_liveWork.fetch_sub(1);
    }
    std::unique_ptr<DownloadFile> download;
    // The window closed: nothing more is shown, and a package that comes is not installed.
    std::atomic<bool> closed{false};
};

int CUpdateVersionUI::LiveWork() { return g_liveWork.load(); }

CUpdateVersionUI::CUpdateVersionUI(LPCWSTR skinFile, std::wstring programFolder)
    : m_skinFile(skinFile), m_programFolder(std::move(programFolder))
{
}

CUpdateVersionUI::~CUpdateVersionUI()
{
    if (m_work) {
        m_work->closed = true;
        m_work->download->Cancel();
    }
    m_worker.RequestStop();
    // The window's thread never waits on the network: a thread still in a request or a transfer keeps the
    // work and ends with it.
    if (!m_worker.Join(0)) m_worker.LetRun();
    m_work.reset();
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

    m_work =
        std::make_shared<Work>(m_programFolder.empty() ? std::make_unique<DownloadFile>()
                                                       : std::make_unique<DownloadFile>(m_programFolder));

    if (!m_bLatest) return;
    if (m_pYesBnt) m_pYesBnt->SetVisible(false);
    if (m_pCutOffRule2) m_pCutOffRule2->SetVisible(false);
    if (m_pProgressBar) m_pProgressBar->SetVisible(false);
    SetUpdateText(m_pNoBnt, "update_alert_cancel");
    if (m_pNoBnt) m_pNoBnt->SetFixedWidth(kNoticeButtonWidth);
    SetUpdateText(m_pCaption, "update_updating_button_title");
    SetUpdateText(m_pUpdateText, "update_alert_message_version_newest");
    wchar_t version[kMessageMax] = {};
    if (m_pDownloadProgress && m_work->download->ReadSetupVersion(version, kMessageMax)) {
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
    // An earlier attempt's thread has posted its last step and is ending.
    if (!m_worker.Join(kWorkEndMs)) return;
    if (m_pYesBnt) m_pYesBnt->SetEnabled(false);
    SetUpdateText(m_pNoBnt, "update_alert_cancel");
    SetUpdateText(m_pUpdateText, "update_alert_message_new_version");
    ShowProgress(0);
    std::shared_ptr<Work> work = m_work;
    const DuiLib::CWindowLink link = m_link;
    m_worker.Start("UpdateProgress",
                   [work, link, this](KMBThread& self) { RunWork(self, work, link, this); });
}

void CUpdateVersionUI::CancelAndClose()
{
    if (m_work) {
        m_work->closed = true;
        m_work->download->Cancel();
    }
    m_worker.RequestStop();
    Close(1);
}

void CUpdateVersionUI::RunWork(KMBThread& self, const std::shared_ptr<Work>& work,
                               const DuiLib::CWindowLink& link, CUpdateVersionUI* prompt)
{
    DownloadFile& file = *work->download;
    // Fills the download address; the newest version may have been installed meanwhile.
    const bool latest = file.IsLatestVersion();
    if (work->closed) return;
    if (latest) {
        link.Post([prompt] { prompt->CancelAndClose(); });
        return;
    }
    if (!file.StartDownload()) {
        link.Post([prompt] { prompt->ShowFailed(); });
        return;
    }
    // Closed while the download started: its stop flag was cleared by the start.
    if (work->closed) file.Cancel();
    // Failure first: an error page's bytes may have moved the percentage.
    while (!work->closed) {
        if (file.HasEnded()) {
            // The download's thread is done: wait for it to return before the next attempt may start one.
            file.WaitForDownload(kWorkEndMs);
            const DownloadFile::Outcome outcome = file.GetOutcome();
            if (outcome == DownloadFile::Outcome::DownloadFailed) {
                WriteLog(KMB_LOG_ERROR, "UpdataVersion_UI::ProgressThread download failed, progress:%d",
                         file.GetProgress());
                link.Post([prompt] { prompt->ShowFailed(); });
            } else {
                link.Post([prompt, outcome] { prompt->ShowOutcome(static_cast<int>(outcome)); });
            }
            return;
        }
        const int percent = file.GetProgress();
        link.Post([prompt, percent] { prompt->ShowProgress(percent); });
        self.WaitStopFor(kProgressStepMs);
    }
    // Closed during the transfer: this thread, not the window's, waits for it to end.
    while (!file.WaitForDownload(kDownloadWaitStepMs)) {
    }
}

void CUpdateVersionUI::ShowProgress(int percent)
{
    if (m_pDownloadProgress) m_pDownloadProgress->SetText(ProgressText(percent).c_str());
    if (m_pProgressBar) m_pProgressBar->SetValue(percent < 0 ? 0 : percent);
}

void CUpdateVersionUI::ShowFailed()
{
    if (m_pDownloadProgress) m_pDownloadProgress->SetText(L"");
    if (m_pProgressBar) m_pProgressBar->SetValue(0);
    // The user may try again, or leave.
    if (m_pYesBnt) m_pYesBnt->SetEnabled(true);
}

void CUpdateVersionUI::ShowOutcome(int outcome)
{
    if (outcome == static_cast<int>(DownloadFile::Outcome::Started)) {
        // The installer runs and the program leaves (the download's thread asked the main window).
        ShowProgress(100);
        Close(1);
        return;
    }
    // A package that was refused or could not start: the program stays as it was, and says so.
    WriteLog(KMB_LOG_ERROR, "UpdataVersion_UI the package was not installed:%d", outcome);
    ShowFailed();
    SetUpdateText(m_pUpdateText, "update_alert_message_not_installed");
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
