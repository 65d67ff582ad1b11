#include "windows/app/pages/CAboutPageUI.h"

#include "windows/app/pages/CDuilibBinder.h"
#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/update/CUpdateVersionUI.h"
#include "windows/app/update/DownloadFile.h"
#include "windows/app/util/MainWindow.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr wchar_t kUpdateButton[] = L"AboutUs_Ver_Update_Bnt1";
constexpr wchar_t kAutorunButton[] = L"AboutUs_Autorun_Bnt";
constexpr size_t kAboutVersionMax = 256;
constexpr uint32_t kJoinStepMs = 10;

// The attribute list key: "about_style_" and the control's name without "AboutUs_".
std::string AboutStyleKey(const wchar_t* control)
{
    return StyleKey("about_style", std::wstring(control).substr(8));
}

}  // namespace

struct CAboutPageUI::CheckState {
    std::atomic<HWND> prompt{nullptr};
    std::atomic<bool> ending{false};
};

namespace {

// Waits for the check while closing its prompt whenever one is open, and answering what other threads
// send this one, so that neither waits on the other.
bool JoinCheck(KMBThread& thread, CAboutPageUI::CheckState& state, uint32_t limitMs)
{
    for (uint32_t waited = 0; waited < limitMs; waited += kJoinStepMs) {
        if (HWND prompt = state.prompt.exchange(nullptr)) PostMessageW(prompt, WM_CLOSE, 1, 0);
        if (thread.Join(kJoinStepMs)) return true;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return thread.Join(0);
}

}  // namespace

CAboutPageUI::CAboutPageUI() : m_state(std::make_shared<CheckState>()) {}

CAboutPageUI::~CAboutPageUI() { EndManualCheck(); }

void CAboutPageUI::Release() { EndManualCheck(); }

std::wstring CAboutPageUI::VersionText()
{
    wchar_t version[kAboutVersionMax] = {};
    DownloadFile file;
    if (!file.ReadSetupVersion(version, kAboutVersionMax)) return std::wstring();
    return L"V" + std::wstring(version);
}

void CAboutPageUI::Show(bool show)
{
    if (show) CPresenterConfig::GetInstance()->SetCurrentPage(kPageIndex);
    // Only the version and the contact lines are ever shown.
    m_versionTitle.Init(L"AboutUs_Ver_Info_Text1", "about_style",
                        AboutStyleKey(L"AboutUs_Ver_Info_Text1").c_str(), show);
    m_version.Init(L"AboutUs_Ver_Info_Text2", "about_style", AboutStyleKey(L"AboutUs_Ver_Info_Text2").c_str(),
                   show);
    m_updateButton.Init(kUpdateButton, "about_style", AboutStyleKey(kUpdateButton).c_str(), false);
    m_updateText.Init(L"AboutUs_Ver_Update_Text", "about_style",
                      AboutStyleKey(L"AboutUs_Ver_Update_Text").c_str(), false);
    m_autorunText.Init(L"AboutUs_Autorun_Text", "about_style", AboutStyleKey(L"AboutUs_Autorun_Text").c_str(),
                       false);
    m_autorunButton.Init(kAutorunButton, "about_style", AboutStyleKey(kAutorunButton).c_str(), false);
    m_contactText.Init(L"AboutUs_contactWay_Text", "about_style",
                       AboutStyleKey(L"AboutUs_contactWay_Text").c_str(), show);
    m_contactButton.Init(L"AboutUs_contactWay_Bnt", "about_style",
                         AboutStyleKey(L"AboutUs_contactWay_Bnt").c_str(), show);
    if (!show) return;

    m_version.SetTextDirect(VersionText());
    m_autorunButton.SetNormalImage(SwitchImage(CPresenterConfig::GetInstance()->GetIsCheckUpdate()));
    m_versionTitle.SetText("about", "about_version_title");
    m_updateButton.SetText("about", "about_updating_button_title");
    m_autorunText.SetText("about", "about_updating_auto_title");
    m_contactText.SetText("about", "about_contact_us_title");
}

void CAboutPageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    if (msg.sType != L"click" || msg.pSender == nullptr) return;
    const DuiLib::CDuiString name = msg.pSender->GetName();
    if (name == kUpdateButton) {
        StartManualCheck();
    } else if (name == kAutorunButton) {
        CPresenterConfig* config = CPresenterConfig::GetInstance();
        const bool on = !config->GetIsCheckUpdate();
        m_autorunButton.SetNormalImage(SwitchImage(on));
        config->SetIsCheckUpdate(on, true);
    }
}

void CAboutPageUI::StartManualCheck()
{
    DuiLib::CPaintManagerUI* pm = GetMainPaintManager();
    if (pm == nullptr || m_check.Running()) return;
    m_updateButton.SetEnabled(false);
    const DuiLib::CWindowLink link = pm->GetLink();
    std::shared_ptr<CheckState> state = m_state;
    state->ending = false;
    // The thread only asks the service. The prompt is the main window's: made on its thread, owned by it
    // and so in front of it. The button comes back through the window's thread, where it is looked up
    // again, so a page or window gone meanwhile is never touched.
    const bool started = m_check.Start("AboutUpdateCheck", [link, state](KMBThread&) {
        auto giveBack = [] {
            DuiLib::CPaintManagerUI* owner = GetMainPaintManager();
            DuiLib::CControlUI* button = owner ? owner->FindControl(kUpdateButton) : nullptr;
            if (button) button->SetEnabled(true);
        };
        DownloadFile checker;
        const bool latest = checker.IsLatestVersion();
        if (state->ending) return;
        link.Post([link, state, latest, giveBack] {
            if (!state->ending) RunUpdateVersionPrompt(GetMainWindowHandle(), latest, &state->prompt);
            link.Post(giveBack);
        });
    });
    if (!started) m_updateButton.SetEnabled(true);
}

void CAboutPageUI::EndManualCheck()
{
    m_state->ending = true;
    // A prompt open over the main window (this thread runs its modal loop further up) closes in its turn.
    if (HWND prompt = m_state->prompt.exchange(nullptr)) PostMessageW(prompt, WM_CLOSE, 1, 0);
    if (!m_check.Running() && m_check.Join(0)) return;
    if (!JoinCheck(m_check, *m_state, kCheckJoinMs)) {
        WriteLog(KMB_LOG_ERROR, "CAboutPageUI the update check did not end, let go");
        m_check.Detach();
    }
}
