// The update prompt on the test thread, driven with real mouse messages at its controls, against the
// update service and the package on loopback; and the reminder at start-up opening it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/LoopbackHttpServer.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/update/CUpdateVersionUI.h"
#include "windows/app/update/DownloadFile.h"
#include "windows/app/update/UpdateReminder.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/MessagePump.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

constexpr char kPromptCheckPath[] = "/MPAPI/System/CheckUpdate";
constexpr DWORD kPromptAccent = 0x00ABFA;
constexpr DWORD kPromptTrack = 0x4A4B50;

bool PromptLogHas(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Bytes a zip cannot shrink, so that the transfer has a middle to stop in.
std::string Incompressible(size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The prompt with its controls in reach of the test.
class PromptUnderTest final : public CUpdateVersionUI {
public:
    explicit PromptUnderTest(const std::wstring& folder) : CUpdateVersionUI(L"UpdataVersion.xml", folder) {}
    DuiLib::CControlUI* Control(const wchar_t* name) { return m_pm.FindControl(name); }
};

class UpdatePrompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.Ready());
        ASSERT_TRUE(server.Ready());
        m_previousUrl = CPresenterConfig::GetInstance()->GetCheckUpdateUrl();
        CPresenterConfig::GetInstance()->SetCheckUpdateUrl(
            server.WideUrl(std::string(kPromptCheckPath) +
                           "?app_version=%s&app_help_version=0&app_sys_type=0&oem_type=7&oem_sub_type=3"));
        DownloadFile::SetTrustCheck(nullptr);
        WriteBytes(folder.string("SetupVersion.txt"), "1.0.9\r\n");
        HttpReply answer;
        answer.body =
            "{\"app_version\":\"1.0.10\",\"app_download_url\":\"" + server.Url("/Presenter.zip") + "\"}";
        server.Route(kPromptCheckPath, answer);
        logs.Take();
    }
    void TearDown() override
    {
        prompt.reset();
        PumpFor(20);
        CPresenterConfig::GetInstance()->SetCheckUpdateUrl(m_previousUrl);
        CPresenterConfig::GetInstance()->SetDialogOpen(false);
        DownloadFile::SetTrustCheck(nullptr);
    }

    void Open(bool latest)
    {
        prompt = std::make_unique<PromptUnderTest>(folder.wstring() + L"\\");
        prompt->SetLatest(latest);
        hwnd = prompt->Create(nullptr, L"UpdataVersion_UI", DuiLib::UI_WNDSTYLE_DIALOG, WS_EX_TOPMOST);
        ASSERT_NE(nullptr, hwnd);
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        PumpFor(30);
    }
    DuiLib::CControlUI* Control(const wchar_t* name) { return prompt->Control(name); }
    std::wstring Text(const wchar_t* name) { return Control(name)->GetText().c_str(); }
    void Click(const wchar_t* name)
    {
        const RECT rc = Control(name)->GetPos();
        const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
        PumpFor(30);
    }
    DuiLib::CProgressUI* Bar() { return static_cast<DuiLib::CProgressUI*>(Control(L"progressBar")); }
    void Package(std::function<void()> midway = nullptr)
    {
        const std::string zip = folder.string("built.zip");
        ASSERT_TRUE(MakeArchive(zip, {{"Presenter.exe", "MZ" + Incompressible(400000)}}));
        HttpReply reply;
        reply.body = ReadBytes(zip);
        DeleteFileA(zip.c_str());
        reply.midway = std::move(midway);
        server.Route("/Presenter.zip", reply);
    }

    UnpackedResources resources;
    LoopbackHttpServer server;
    TempFolder folder;
    LogLines logs;
    std::unique_ptr<PromptUnderTest> prompt;
    HWND hwnd = nullptr;

private:
    std::wstring m_previousUrl;
};

TEST_F(UpdatePrompt, TheOfferClosesOnLaterOrTheCrossAndOnlyLaterPostpones)
{
    struct Case {
        const wchar_t* button;
        bool postponed;
    };
    for (const Case& c : {Case{L"NoBnt", true}, Case{L"closebtn", false}}) {
        SCOPED_TRACE(std::string(c.button, c.button + wcslen(c.button)));
        Open(false);
        EXPECT_TRUE(CPresenterConfig::GetInstance()->IsDialogOpen());
        EXPECT_EQ(L"New version", Text(L"NewVersionCaption"));
        EXPECT_EQ(L"Later", Text(L"NoBnt"));
        EXPECT_EQ(L"Update", Text(L"YesBnt"));
        EXPECT_TRUE(Control(L"YesBnt")->IsVisible());
        EXPECT_TRUE(Control(L"progressBar")->IsVisible());
        Click(c.button);
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(c.postponed, prompt->IsPostponed());
        EXPECT_FALSE(CPresenterConfig::GetInstance()->IsDialogOpen());
        // Nothing was fetched: only the window's own answer to nothing.
        EXPECT_TRUE(server.Targets().empty());
    }
}

TEST_F(UpdatePrompt, TheNoticeOffersOnlyCancelAcrossTheWidthWithTheInstalledVersion)
{
    Open(true);
    EXPECT_FALSE(Control(L"YesBnt")->IsVisible());
    EXPECT_FALSE(Control(L"cutOffRule2")->IsVisible());
    EXPECT_FALSE(Control(L"progressBar")->IsVisible());
    EXPECT_TRUE(Control(L"NoBnt")->IsVisible());
    EXPECT_EQ(L"Cancel", Text(L"NoBnt"));
    EXPECT_EQ(482, Control(L"NoBnt")->GetFixedWidth());
    EXPECT_EQ(L"Check for updates", Text(L"NewVersionCaption"));
    EXPECT_EQ(L"You have the newest version.", Text(L"NewVersionUpdateText"));
    EXPECT_EQ(L"Installed version: 1.0.9", Text(L"DownloadProgress"));
    EXPECT_EQ(130, Control(L"DownloadProgress")->GetPos().left);
    Click(L"NoBnt");
    EXPECT_FALSE(IsWindow(hwnd));
}

// The real download over loopback, held in its middle for the picture: the bar is filled as far as the
// percentage says; let go, it reaches 100 %, the window closes by itself, and the package, whose
// installer is not signed, is refused and deleted.
TEST_F(UpdatePrompt, ProgressFollowsTheDownloadToTheEndAndAnUnsignedPackageIsRefused)
{
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> midway{false};
    Package([&] {
        midway = true;
        WaitForSingleObject(release, 20000);
    });
    Open(false);
    Click(L"YesBnt");
    EXPECT_FALSE(Control(L"YesBnt")->IsEnabled());
    EXPECT_EQ(L"Cancel", Text(L"NoBnt"));
    ASSERT_TRUE(PumpUntil([&] { return midway && Bar()->GetValue() > 0; }, 20000));
    PumpFor(300);
    const int value = Bar()->GetValue();
    EXPECT_LT(value, 100);
    EXPECT_EQ(std::to_wstring(value) + L"%", Text(L"DownloadProgress"));

    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(100);
    ScreenCapture screen;
    ASSERT_TRUE(screen.FromWindow(hwnd));
    EXPECT_TRUE(SavePageScreenshot(screen, L"update_prompt_progress"));
    const RECT bar = Bar()->GetPos();
    const int filledTo = bar.left + (bar.right - bar.left) * value / 100;
    const int middle = (bar.top + bar.bottom) / 2;
    if (filledTo - bar.left > 4) {
        EXPECT_TRUE(ColourNear(kPromptAccent, screen.At(filledTo - 3, middle)))
            << std::hex << screen.At(filledTo - 3, middle);
    }
    EXPECT_TRUE(ColourNear(kPromptTrack, screen.At(filledTo + 3, middle)))
        << std::hex << screen.At(filledTo + 3, middle);

    SetEvent(release);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 20000)) << "the prompt stays open";
    // Its end waits for the package's check.
    prompt.reset();
    CloseHandle(release);
    const std::vector<std::string> lines = logs.Take();
    EXPECT_TRUE(PromptLogHas(lines, "signature does not verify, not started"));
    EXPECT_FALSE(PromptLogHas(lines, "更新成功"));
    EXPECT_FALSE(FileExists(folder.string("Presenter.zip")));
}

TEST_F(UpdatePrompt, AFailedDownloadShowsNoPercentageAndOffersUpdateAgain)
{
    // No package on the server: the download ends with 404.
    Open(false);
    Click(L"YesBnt");
    const bool wayOn = PumpUntil([&] { return IsWindow(hwnd) && Control(L"YesBnt")->IsEnabled(); }, 20000);
    const std::vector<std::string> lines = logs.Take();
    std::string said;
    for (const std::string& line : lines) said += line + "\n";
    ASSERT_TRUE(wayOn) << "no way on; the prompt " << (IsWindow(hwnd) ? "is open" : "closed") << "\n" << said;
    EXPECT_EQ(L"", Text(L"DownloadProgress"));
    EXPECT_EQ(0, Bar()->GetValue());
    EXPECT_TRUE(PromptLogHas(lines, "download failed")) << said;

    // Offered again, it fetches again.
    Package();
    Click(L"YesBnt");
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 20000));
}

// The reminder at start-up: a newer version and no date stored, so the prompt shows; "later" stores
// the next date.
TEST_F(UpdatePrompt, TheReminderShowsThePromptAndLaterStoresTheNextDate)
{
    DeleteFileA(ConfigPath().c_str());
    InitConfigDefaults();
    CPresenterConfig::GetInstance()->Load();
    CPresenterConfig::GetInstance()->SetCheckUpdateUrl(
        server.WideUrl(std::string(kPromptCheckPath) +
                       "?app_version=%s&app_help_version=0&app_sys_type=0&oem_type=7&oem_sub_type=3"));
    const std::wstring programFolder = folder.wstring() + L"\\";
    std::atomic<int> outcome{-1};
    std::thread reminder([&] {
        DownloadFile checker(programFolder);
        outcome = static_cast<int>(CheckUpdateVersion(checker, [&](HWND parent) {
            return RunUpdateVersionPrompt(parent, false, nullptr, programFolder);
        }));
    });
    HWND shown = nullptr;
    EXPECT_TRUE(
        PumpUntil([&] { return (shown = FindWindowW(L"UpdataVersion_UI", nullptr)) != nullptr; }, 10000));
    if (shown) {
        // "Later" as the skin places it, from outside the prompt's thread as a user would.
        const LPARAM at = MAKELPARAM(135, 258);
        PostMessageW(shown, WM_MOUSEMOVE, 0, at);
        PostMessageW(shown, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(shown, WM_LBUTTONUP, 0, at);
    }
    // Whatever went wrong above, the prompt must not outlive the test.
    if (!PumpUntil([&] { return outcome.load() != -1; }, 10000)) {
        if (HWND left = FindWindowW(L"UpdataVersion_UI", nullptr)) PostMessageW(left, WM_CLOSE, 0, 0);
    }
    reminder.join();
    EXPECT_EQ(static_cast<int>(ReminderOutcome::Postponed), outcome.load());
    EXPECT_NE("", ReadConfigText(ConfigKey::UpdateDate));
    DeleteFileA(ConfigPath().c_str());
}

}  // namespace
