// The update prompt on the test thread, driven with real mouse messages at its controls, against the
// update service and the package on loopback; and the reminder at start-up opening it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "windows/app/program/CMainControl.h"
#include "windows/app/program/CMainPageUI.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/LoopbackHttpServer.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/PlainWindow.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/update/CUpdateVersionUI.h"
#include "windows/app/update/DownloadFile.h"
#include "windows/app/update/UpdateReminder.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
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

// The main window as the prompt's road sees it: records the tray icon's removal and the shutdown request.
class RecordingMain : public StandInMainWindow {
public:
    RecordingMain() : StandInMainWindow(L"UpdatePromptTestMain", Proc)
    {
        s_trayDeletes = 0;
        s_closeRequests = 0;
    }
    static int TrayDeletes() { return s_trayDeletes; }
    static int CloseRequests() { return s_closeRequests; }

private:
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_ON_TRAY_DLETE) ++s_trayDeletes;
        if (msg == WM_COMMAND && LOWORD(wp) == ID_TRAY_CLOSE) ++s_closeRequests;
        return DefWindowProcW(w, msg, wp, lp);
    }
    static inline int s_trayDeletes = 0;
    static inline int s_closeRequests = 0;
};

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
        // A closed prompt's work thread ends with its request or transfer, never on the window's thread.
        EXPECT_TRUE(PumpUntil([] { return CUpdateVersionUI::LiveWork() == 0; }, 30000));
        PumpFor(20);
        CPresenterConfig::GetInstance()->SetCheckUpdateUrl(m_previousUrl);
        CPresenterConfig::GetInstance()->SetDialogOpen(false);
        DownloadFile::SetTrustCheck(nullptr);
        DownloadFile::SetPackageLimit(0);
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
    // After a failed attempt the prompt stays open and "Update" may be clicked again.
    bool AwaitUpdateOfferedAgain()
    {
        return PumpUntil([&] { return IsWindow(hwnd) && Control(L"YesBnt")->IsEnabled(); }, 20000);
    }
    void ExpectFailedWithoutPercentage(bool offeredAgain, const std::string& said)
    {
        ASSERT_TRUE(offeredAgain) << "no way on; the prompt " << (IsWindow(hwnd) ? "is open" : "closed")
                                  << "\n"
                                  << said;
        EXPECT_EQ(L"", Text(L"DownloadProgress"));
        EXPECT_EQ(0, Bar()->GetValue());
    }
    static std::string Said(const std::vector<std::string>& lines)
    {
        std::string said;
        for (const std::string& line : lines) said += line + "\n";
        return said;
    }
    // The prompt as drawn now, saved under name; false when it could not be taken.
    bool Picture(ScreenCapture* screen, const wchar_t* name)
    {
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpFor(100);
        if (!screen->FromWindow(hwnd)) return false;
        EXPECT_TRUE(SavePageScreenshot(*screen, name));
        return true;
    }
    // missing: bytes of its declared length that never come.
    void Package(std::function<void()> midway = nullptr, size_t missing = 0)
    {
        const std::string zip = folder.string("built.zip");
        ASSERT_TRUE(MakeArchive(zip, {{"Presenter.exe", "MZ" + Incompressible(400000)}}));
        HttpReply reply;
        reply.body = ReadBytes(zip);
        DeleteFileA(zip.c_str());
        reply.midway = std::move(midway);
        reply.missing = missing;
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
    RecordingMain main;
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

    ScreenCapture screen;
    ASSERT_TRUE(Picture(&screen, L"update_prompt_progress"));
    const RECT bar = Bar()->GetPos();
    const int filledTo = bar.left + (bar.right - bar.left) * value / 100;
    const int middle = (bar.top + bar.bottom) / 2;
    if (filledTo - bar.left > 4) {
        EXPECT_TRUE(ColourNear(kPromptAccent, screen.At(filledTo - 3, middle)))
            << std::hex << screen.At(filledTo - 3, middle);
    }
    EXPECT_TRUE(ColourNear(kPromptTrack, screen.At(filledTo + 3, middle)))
        << std::hex << screen.At(filledTo + 3, middle);

    // At 100 % the package is checked before anything goes: refused, the prompt says so and offers the
    // update again, and the program keeps its tray icon and runs on.
    SetEvent(release);
    const std::wstring notInstalled =
        CLanguageConfig::GetString("update", "update_alert_message_not_installed");
    ASSERT_FALSE(notInstalled.empty());
    EXPECT_TRUE(
        PumpUntil([&] { return IsWindow(hwnd) && Text(L"NewVersionUpdateText") == notInstalled; }, 20000))
        << "the prompt " << (IsWindow(hwnd) ? "is open" : "closed");
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(Control(L"YesBnt")->IsEnabled());
    EXPECT_EQ(L"", Text(L"DownloadProgress"));
    PumpFor(100);
    EXPECT_EQ(0, RecordingMain::TrayDeletes());
    EXPECT_EQ(0, RecordingMain::CloseRequests());
    CloseHandle(release);
    const std::vector<std::string> lines = logs.Take();
    EXPECT_TRUE(PromptLogHas(lines, "signature does not verify, not started"));
    EXPECT_FALSE(PromptLogHas(lines, "更新成功"));
    EXPECT_FALSE(FileExists(folder.string("Presenter.zip")));
    ScreenCapture refused;
    ASSERT_TRUE(Picture(&refused, L"update_prompt_not_installed"));
    Click(L"closebtn");
    EXPECT_FALSE(IsWindow(hwnd));
}

// The server answers 404 with a page and holds its last byte: the download fails on the status alone,
// while the server still holds the page, and the prompt shows no percentage and offers "Update" again.
TEST_F(UpdatePrompt, AFailedDownloadShowsNoPercentageAndOffersUpdateAgain)
{
    RecordingMain main;
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HttpReply notFound;
    notFound.status = 404;
    notFound.body = "<html><body>" + std::string(4000, 'n') + "</body></html>";
    notFound.beforeLast = [&] { WaitForSingleObject(release, 30000); };
    server.Route("/Presenter.zip", notFound);
    Open(false);
    Click(L"YesBnt");
    const bool wayOn = AwaitUpdateOfferedAgain();
    SetEvent(release);
    CloseHandle(release);
    const std::vector<std::string> lines = logs.Take();
    const std::string said = Said(lines);
    ASSERT_NO_FATAL_FAILURE(ExpectFailedWithoutPercentage(wayOn, said));
    EXPECT_TRUE(PromptLogHas(lines, "Status:404")) << said;
    EXPECT_TRUE(PromptLogHas(lines, "download failed")) << said;
    EXPECT_FALSE(PromptLogHas(lines, "CDownLoadFileBindCallback::OnProgress :")) << said;
    EXPECT_EQ(0, RecordingMain::TrayDeletes());

    // Offered again, it fetches again.
    Package();
    Click(L"YesBnt");
    EXPECT_TRUE(PumpUntil([&] { return server.Targets().size() >= 4; }, 20000));
    Click(L"closebtn");
    EXPECT_FALSE(IsWindow(hwnd));
}

// A package without end (no length, bytes far past the bound): the download stops at the package bound,
// the prompt says the update could not be installed and offers it again, and nothing of the answer stays:
// no file in the program folder, nothing in the system's internet cache. The service ends its answer at
// four times the bound, so a download that misses the bound fails here instead of filling the disk.
TEST_F(UpdatePrompt, AnEndlessPackageStopsAtTheBoundWithTheFailureMessageAndLeavesNothing)
{
    RecordingMain main;
    constexpr uint64_t kBound = 4 << 20;
    DownloadFile::SetPackageLimit(kBound);
    HttpReply endless;
    endless.body = Incompressible(64 * 1024);
    endless.sendLength = false;
    endless.repeatUpTo = 4 * kBound;
    server.Route("/Presenter.zip", endless);
    Open(false);
    Click(L"YesBnt");
    const std::wstring notInstalled =
        CLanguageConfig::GetString("update", "update_alert_message_not_installed");
    ASSERT_FALSE(notInstalled.empty());
    const bool told =
        PumpUntil([&] { return IsWindow(hwnd) && Text(L"NewVersionUpdateText") == notInstalled; }, 30000);
    const std::vector<std::string> lines = logs.Take();
    const std::string said = Said(lines);
    ASSERT_TRUE(told) << "the prompt " << (IsWindow(hwnd) ? "is open" : "closed") << "\n" << said;
    EXPECT_TRUE(Control(L"YesBnt")->IsEnabled());
    EXPECT_EQ(L"", Text(L"DownloadProgress"));
    EXPECT_EQ(0, Bar()->GetValue());
    EXPECT_TRUE(PromptLogHas(lines, "the package is longer than 4194304 bytes, dropped")) << said;
    EXPECT_FALSE(FileExists(folder.string("Presenter.zip")));
    EXPECT_FALSE(FileExists(folder.string("Update")));
    ScreenCapture screen;
    ASSERT_TRUE(Picture(&screen, L"update_prompt_endless_package"));
    Click(L"closebtn");
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(0, RecordingMain::TrayDeletes());
    EXPECT_EQ(0, RecordingMain::CloseRequests());
    // The check's answer and the package's bytes alike.
    const std::vector<std::string> cached = server.CachedUrls();
    EXPECT_TRUE(cached.empty()) << cached.front();
}

// A package whose answer closes half way through its declared length: the download fails as it closes,
// nothing is unpacked or left, and the prompt shows no percentage, keeps its offer and offers "Update"
// again.
TEST_F(UpdatePrompt, APackageCutShortOfItsLengthFailsAndOffersUpdateAgain)
{
    RecordingMain main;
    Package(nullptr, 200000);
    Open(false);
    Click(L"YesBnt");
    const bool wayOn = AwaitUpdateOfferedAgain();
    const std::vector<std::string> lines = logs.Take();
    const std::string said = Said(lines);
    ASSERT_NO_FATAL_FAILURE(ExpectFailedWithoutPercentage(wayOn, said));
    EXPECT_EQ(CLanguageConfig::GetString("update", "update_alert_message_new_version"),
              Text(L"NewVersionUpdateText"));
    EXPECT_TRUE(PromptLogHas(lines, "transfer failed")) << said;
    EXPECT_TRUE(PromptLogHas(lines, "download failed")) << said;
    EXPECT_FALSE(FileExists(folder.string("Presenter.zip")));
    EXPECT_FALSE(FileExists(folder.string("Update")));
    Click(L"closebtn");
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(0, RecordingMain::TrayDeletes());
    EXPECT_EQ(0, RecordingMain::CloseRequests());
}

// "Update" asks the service again. A service that holds the request open leaves the prompt answering
// (and the window's thread free), and the prompt closes meanwhile.
TEST_F(UpdatePrompt, UpdateLeavesThePromptAnsweringWhileTheServiceHoldsTheRequest)
{
    HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> requested{false};
    HttpReply held;
    held.body = "{\"app_version\":\"1.0.10\",\"app_download_url\":\"" + server.Url("/Presenter.zip") + "\"}";
    held.beforeAnswer = [&] {
        requested = true;
        WaitForSingleObject(letGo, 60000);
    };
    server.Route(kPromptCheckPath, held);
    Open(false);
    // From outside the prompt's thread, as the system would: does it answer while the request is held?
    std::atomic<long long> answeredMs{-1};
    std::atomic<bool> clicked{false};
    LARGE_INTEGER frequency, start;
    QueryPerformanceFrequency(&frequency);
    std::thread probe([&] {
        while (!clicked) Sleep(1);
        for (int i = 0; i < 30000 && !requested; ++i) Sleep(1);
        DWORD_PTR result = 0;
        if (requested && SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result)) {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            answeredMs = (now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
        }
        // Not answered: let the request go so that the test ends.
        if (answeredMs < 0) SetEvent(letGo);
    });
    QueryPerformanceCounter(&start);
    clicked = true;
    Click(L"YesBnt");
    PumpUntil([&] { return answeredMs.load() >= 0; }, 20000);
    probe.join();
    ASSERT_GE(answeredMs.load(), 0) << "the prompt did not answer while the request was held";
    std::printf("from \"Update\" to an answering prompt with the service holding the request: %lld ms\n",
                answeredMs.load());
    RecordProperty("update_to_answer_ms", std::to_string(answeredMs.load()));
    EXPECT_FALSE(Control(L"YesBnt")->IsEnabled());
    // It closes while the request is still held.
    Click(L"closebtn");
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(CPresenterConfig::GetInstance()->IsDialogOpen());
    prompt.reset();
    EXPECT_EQ(1, CUpdateVersionUI::LiveWork());
    SetEvent(letGo);
    EXPECT_TRUE(PumpUntil([] { return CUpdateVersionUI::LiveWork() == 0; }, 30000));
    CloseHandle(letGo);
    // Closed before the answer came, it fetched nothing.
    for (const std::string& target : server.Targets())
        EXPECT_EQ(std::string::npos, target.find("Presenter.zip"));
}

// The main window with, of start-up's services, only the update reminder, started where start-up
// starts it: while the window is being made, before it shows.
class ReminderMain final : public CMainControl {
public:
    ReminderMain() : CMainControl(L"MainUI.xml") {}

protected:
    void StartServices() override { StartUpdateReminder(GetPaintManager()->GetLink()); }
};

// The reminder at start-up asks on its own thread and hands the prompt to the main window's thread: it
// opens owned by the main window and in front of it, the window it disables; "later" stores the next date.
TEST_F(UpdatePrompt, TheStartUpReminderOpensThePromptInFrontOfTheMainWindowAndLaterStoresTheNextDate)
{
    const std::string versionFile = WideToAnsi(GetModuleDir()) + "\\SetupVersion.txt";
    ASSERT_TRUE(WriteBytes(versionFile, "1.0.9\r\n"));
    ASSERT_TRUE(WriteBytes(ConfigPath(), "[UpdateVersion]\nIsFirstRun=0\n"));
    InitConfigDefaults();
    CPresenterConfig::GetInstance()->Load();
    CPresenterConfig::GetInstance()->SetCheckUpdateUrl(
        server.WideUrl(std::string(kPromptCheckPath) +
                       "?app_version=%s&app_help_version=0&app_sys_type=0&oem_type=7&oem_sub_type=3"));

    // What a user would see, looked at from outside the window's thread while the prompt runs.
    struct Seen {
        HWND prompt = nullptr, owner = nullptr;
        DWORD promptThread = 0;
        int promptPlace = -1, mainPlace = -1;
        bool mainEnabled = true;
        bool saved = false;
    };
    Seen seen;
    std::atomic<bool> done{false};
    std::atomic<HWND> mainWindow{nullptr};
    std::thread observer([&] {
        for (int i = 0; i < 20000 && !done; ++i) {
            HWND prompt = FindWindowW(L"UpdataVersion_UI", nullptr);
            HWND main = mainWindow.load();
            if (prompt && main && IsWindowVisible(prompt) && !IsWindowEnabled(main)) {
                seen.prompt = prompt;
                seen.owner = GetWindow(prompt, GW_OWNER);
                seen.promptThread = GetWindowThreadProcessId(prompt, nullptr);
                seen.mainEnabled = IsWindowEnabled(main) != FALSE;
                int place = 0;
                for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT), ++place) {
                    if (w == prompt) seen.promptPlace = place;
                    if (w == main) seen.mainPlace = place;
                }
                // Painted by the window's thread in its turn, then copied from the screen.
                RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                RedrawWindow(prompt, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                RECT both{};
                GetWindowRect(main, &both);
                RECT promptRect{};
                GetWindowRect(prompt, &promptRect);
                UnionRect(&both, &both, &promptRect);
                ScreenCapture screen;
                seen.saved =
                    screen.FromRect(both) && SavePageScreenshot(screen, L"update_prompt_over_main_window");
                // "Later" as the skin places it.
                const LPARAM at = MAKELPARAM(135, 258);
                PostMessageW(prompt, WM_MOUSEMOVE, 0, at);
                PostMessageW(prompt, WM_LBUTTONDOWN, MK_LBUTTON, at);
                PostMessageW(prompt, WM_LBUTTONUP, 0, at);
                break;
            }
            Sleep(1);
        }
        done = true;
    });
    auto main = std::make_unique<ReminderMain>();
    HWND window =
        main->Create(nullptr, L"Clikora",
                     WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                     WS_EX_WINDOWEDGE);
    mainWindow = window;
    // The prompt's modal loop runs inside this pump, on this thread, until the observer chose "later".
    const bool closed = PumpUntil(
        [&] {
            return done && !FindWindowW(L"UpdataVersion_UI", nullptr) &&
                   ReadConfigText(ConfigKey::UpdateDate) != "";
        },
        30000);
    done = true;
    observer.join();
    if (HWND left = FindWindowW(L"UpdataVersion_UI", nullptr)) PostMessageW(left, WM_CLOSE, 0, 0);
    PumpFor(50);
    if (CMainPageUI* page = main->GetMainPage()) page->Release();
    main.reset();
    SetMainWindowHandle(nullptr);
    PumpFor(20);
    DeleteFileA(versionFile.c_str());

    ASSERT_NE(nullptr, window);
    ASSERT_NE(nullptr, seen.prompt) << "no prompt showed";
    EXPECT_EQ(window, seen.owner);
    EXPECT_EQ(GetCurrentThreadId(), seen.promptThread)
        << "the prompt was not made on the main window's thread";
    EXPECT_FALSE(seen.mainEnabled);
    ASSERT_GE(seen.mainPlace, 0);
    ASSERT_GE(seen.promptPlace, 0);
    EXPECT_LT(seen.promptPlace, seen.mainPlace) << "the prompt lies behind the main window";
    EXPECT_TRUE(seen.saved);
    EXPECT_TRUE(closed);
    EXPECT_NE("", ReadConfigText(ConfigKey::UpdateDate));
    DeleteFileA(ConfigPath().c_str());
}

}  // namespace
