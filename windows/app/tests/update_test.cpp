#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/FakeClock.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/LoopbackHttpServer.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/PlainWindow.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/update/DownloadFile.h"
#include "windows/app/update/UpdateReminder.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/TextUtils.h"

namespace {

constexpr char kCheckPath[] = "/MPAPI/System/CheckUpdate";
constexpr char kQuery[] = "?app_version=%s&app_help_version=0&app_sys_type=0&oem_type=7&oem_sub_type=3";

std::string MakeZip(const Entries& entries)
{
    TempFolder scratch;
    const std::string path = scratch.string("package.zip");
    return MakeArchive(path, entries) ? ReadBytes(path) : std::string();
}

bool HasLine(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// A file the system ships, as a stand-in installer that starts and ends at once.
std::string SmallProgram()
{
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    const std::string path = std::string(system) + "\\hostname.exe";
    return FileExists(path) ? ReadBytes(path) : std::string();
}

// The program folder of one conversation, the update service on loopback and the log lines.
class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Ready());
        m_previousUrl = CPresenterConfig::GetInstance()->GetCheckUpdateUrl();
        UseService();
        DownloadFile::SetTrustCheck(nullptr);
        logs.Take();
    }
    void TearDown() override
    {
        CPresenterConfig::GetInstance()->SetCheckUpdateUrl(m_previousUrl);
        DownloadFile::SetTrustCheck(nullptr);
        DownloadFile::SetPackageLimit(0);
        SetMainWindowHandle(nullptr);
    }

    // The settings' URL text names our host and port (Load puts the program's own back).
    void UseService()
    {
        CPresenterConfig::GetInstance()->SetCheckUpdateUrl(server.WideUrl(std::string(kCheckPath) + kQuery));
    }
    std::wstring Folder() const { return folder.wstring() + L"\\"; }
    void Installed(const std::string& version)
    {
        WriteBytes(folder.string("SetupVersion.txt"), version + "\r\n");
    }
    void Answer(const std::string& body, int status = 200)
    {
        HttpReply reply;
        reply.status = status;
        reply.body = body;
        server.Route(kCheckPath, reply);
    }
    void Offer(const std::string& version)
    {
        Answer("{\"app_version\":\"" + version + "\",\"app_download_url\":\"" + server.Url("/Presenter.zip") +
               "\",\"other\":3}");
    }
    void Package(const std::string& zip, bool sendLength = true, std::function<void()> midway = nullptr)
    {
        HttpReply reply;
        reply.body = zip;
        reply.sendLength = sendLength;
        reply.midway = std::move(midway);
        server.Route("/Presenter.zip", reply);
    }

    LoopbackHttpServer server;
    TempFolder folder;
    LogLines logs;

private:
    std::wstring m_previousUrl;
};

TEST_F(UpdateTest, NewerVersionIsOfferedAndTheRequestCarriesTheFixedQuery)
{
    Installed("1.0.9");
    Offer("1.0.10");
    DownloadFile file(Folder());
    EXPECT_EQ(L"1.0.9", file.GetInstalledVersion());
    EXPECT_FALSE(file.IsLatestVersion());
    EXPECT_EQ("1.0.10", file.GetNewestVersion());
    EXPECT_EQ(server.WideUrl("/Presenter.zip"), file.GetDownloadUrl());
    ASSERT_EQ(1u, server.Targets().size());
    EXPECT_EQ(std::string(kCheckPath) +
                  "?app_version=1.0.9&app_help_version=0&app_sys_type=0&oem_type=7&oem_sub_type=3",
              server.Targets()[0]);
    EXPECT_TRUE(
        HasLine(logs.Take(), "DownloadFile::IsLatestVersion() DownloadUrl:" + server.Url(kCheckPath)));
}

TEST_F(UpdateTest, EveryFailedOrEmptyAnswerCountsAsNoUpdate)
{
    struct Case {
        const char* name;
        std::string body;
        int status;
        bool refuse;
        const char* logLine;
    };
    const Case cases[] = {
        {"same version", "{\"app_version\":\"1.0.9\"}", 200, false, "IsLatestVersion() DownloadUrl:"},
        {"installed newer", "{\"app_version\":\"1.0.8.99\"}", 200, false, "IsLatestVersion() DownloadUrl:"},
        {"no app_version", "{\"app_download_url\":\"http://x/y.zip\"}", 200, false,
         "IsLatestVersion() DownloadUrl:"},
        {"app_version not a string", "{\"app_version\":2}", 200, false, "IsLatestVersion() DownloadUrl:"},
        {"malformed", "{\"app_version\":\"9.9\"", 200, false, "IsLatestVersion() DownloadUrl:"},
        {"not found", "{\"app_version\":\"9.9\"}", 404, false, "IsLatestVersion GetVersion Error:"},
        {"empty body", "", 200, false, "IsLatestVersion GetVersion Error:"},
        {"refused", "", 200, true, "GetUpdateVersionInfo ErrorID:"},
    };
    Installed("1.0.9");
    for (const Case& c : cases) {
        Answer(c.body, c.status);
        if (c.refuse) {
            const int port = LoopbackHttpServer::RefusingPort();
            CPresenterConfig::GetInstance()->SetCheckUpdateUrl(L"http://127.0.0.1:" + std::to_wstring(port) +
                                                               Utf8ToWide(std::string(kCheckPath) + kQuery));
        }
        DownloadFile file(Folder());
        EXPECT_TRUE(file.IsLatestVersion()) << c.name;
        const std::vector<std::string> lines = logs.Take();
        EXPECT_TRUE(HasLine(lines, c.logLine)) << c.name << "\n" << Joined(lines);
    }
}

TEST_F(UpdateTest, WithoutSetupVersionNothingIsAsked)
{
    Offer("9.0.0");
    for (const std::string& content : {std::string("<missing>"), std::string("\r\n1.0.0\r\n")}) {
        if (content != "<missing>") WriteBytes(folder.string("SetupVersion.txt"), content);
        DownloadFile file(Folder());
        EXPECT_TRUE(file.GetRequestUrl().empty()) << content;
        EXPECT_TRUE(file.IsLatestVersion()) << content;
        EXPECT_TRUE(HasLine(logs.Take(), "DownloadFile::IsLatestVersion GetVersion Error:")) << content;
    }
    EXPECT_TRUE(server.Targets().empty());
}

TEST(UpdateJson, OnlyAStringMemberOfAnObjectIsRead)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"app_version\":\"2.1\",\"x\":1}", "2.1"},
        {"{\"app_version\":\"\"}", ""},
        {"{\"app_version\":21}", ""},
        {"{\"other\":\"2.1\"}", ""},
        {"[\"app_version\",\"2.1\"]", ""},
        {"{\"app_version\":\"2.1\"", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, DownloadFile::GetJsonString(c.text, "app_version")) << c.text;
    // An answer as long as the check keeps, nested as deep as it can be: read without running out of
    // stack, on a thread with the stack a program's thread gets.
    for (const std::string& deep :
         {std::string(64 * 1024 - 1, '['), "{\"a\":" + std::string(64 * 1024 - 6, '[')}) {
        std::string read = "?";
        std::thread reader([&] { read = DownloadFile::GetJsonString(deep, "app_version"); });
        reader.join();
        EXPECT_EQ("", read) << deep.substr(0, 8);
    }
}

TEST(UpdateProgress, PercentOfTheKnownLengthOfASuccessfulAnswerElseNone)
{
    const struct {
        ULONG progress, maximum;
        int percent;
    } cases[] = {{0, 0, 0},
                 {5, 0, 0},
                 {0, 10, 0},
                 {50, 200, 25},
                 {1, 3, 33},
                 {3, 3, 100},
                 // no overflow for large files
                 {4000000000u, 4000000000u, 100},
                 {2000000000u, 4000000000u, 50}};
    {
        CDownLoadFileBindCallback callback;
        EXPECT_EQ(S_OK, callback.OnResponse(200, L"", nullptr, nullptr));
        for (const auto& c : cases) {
            SetDownloadProgress(-7);
            EXPECT_EQ(S_OK, callback.OnProgress(c.progress, c.maximum, 0, nullptr));
            EXPECT_EQ(c.percent, GetDownloadProgress()) << c.progress << "/" << c.maximum;
        }
    }
    // Before any answer nothing counts, and an error page's bytes never do: however far they come, no
    // percentage shows.
    for (DWORD code : {0ul, 302ul, 404ul, 500ul}) {
        CDownLoadFileBindCallback callback;
        if (code != 0) {
            EXPECT_EQ(S_OK, callback.OnResponse(code, L"", nullptr, nullptr));
        }
        for (ULONG done : {1ul, 99ul, 100ul}) {
            EXPECT_EQ(S_OK, callback.OnProgress(done, 100, 0, nullptr));
            EXPECT_EQ(code == 0 ? 0 : kNoPackage, GetDownloadProgress()) << code << " " << done;
        }
    }
}

// What the download leaves: the outcome, and nothing of the package when it is not installed.
TEST_F(UpdateTest, DownloadWithOrWithoutLengthCompletesAndAnUnsignedInstallerIsRefused)
{
    const std::string zip = MakeZip({{"Presenter.exe", "MZ not a signed program"}, {"readme.txt", "hello"}});
    Installed("1.0.9");
    Offer("1.0.10");
    for (bool sendLength : {true, false}) {
        Package(zip, sendLength);
        DownloadFile file(Folder());
        ASSERT_FALSE(file.IsLatestVersion());
        file.BeginDownload();
        EXPECT_EQ(DownloadFile::Outcome::Untrusted, file.RunDownload()) << sendLength;
        EXPECT_EQ(100, file.GetProgress());
        EXPECT_FALSE(FileExists(folder.string("Presenter.zip")));
        ASSERT_FALSE(file.GetUnpackFolder().empty());
        // The refused package's folder goes with it.
        EXPECT_FALSE(FileExists(WideToAnsi(file.GetUnpackFolder())));
        EXPECT_EQ(nullptr, file.GetInstallerProcess());
        const std::vector<std::string> lines = logs.Take();
        EXPECT_TRUE(HasLine(lines, "signature does not verify, not started")) << Joined(lines);
        EXPECT_FALSE(HasLine(lines, "更新成功"));
        // Progress is logged only against a known length; how the system splits the transfer into
        // progress calls is its own (under load the last one may come before all the data).
        EXPECT_EQ(sendLength, HasLine(lines, "CDownLoadFileBindCallback::OnProgress :")) << Joined(lines);
        // The package is kept once, in its own file, never in the system's internet cache.
        const std::vector<std::string> cached = server.CachedUrls();
        EXPECT_TRUE(cached.empty()) << Joined(cached);
    }
}

// An answer that goes on past the package bound is dropped there, with or without a declared length,
// and nothing of it stays on disk or in the internet cache; one of the bound itself goes on to be
// unpacked (and, being no zip, refused there). A declared length past the bound is refused before a
// byte of the body is read: the service holds the body until the download has ended or its file has
// appeared, so the bytes sent when the download ends show what it could have read.
TEST_F(UpdateTest, AnAnswerPastThePackageBoundIsDroppedThereAndNothingOfItKept)
{
    constexpr uint64_t kBound = 1 << 20;
    Installed("1.0.9");
    Offer("1.0.10");
    struct Case {
        const char* name;
        size_t size;
        bool sendLength;
        // The body again and again up to this many bytes: far past the bound, yet it ends.
        uint64_t repeatUpTo;
        DownloadFile::Outcome outcome;
        bool unread;
    };
    using Outcome = DownloadFile::Outcome;
    for (const Case& c :
         {Case{"without end, no length", 64 * 1024, false, 8 * kBound, Outcome::TooLarge, false},
          Case{"one byte past, no length", kBound + 1, false, 0, Outcome::TooLarge, false},
          Case{"one byte past, declared", kBound + 1, true, 0, Outcome::TooLarge, true},
          Case{"the bound, no length", kBound, false, 0, Outcome::UnpackFailed, false},
          Case{"the bound, declared", kBound, true, 0, Outcome::UnpackFailed, false}}) {
        SCOPED_TRACE(c.name);
        struct Hold {
            std::atomic<bool> ended{false};
            std::atomic<bool> packageSeen{false};
        };
        auto hold = std::make_shared<Hold>();
        HttpReply reply;
        reply.body = std::string(c.size, 'p');
        reply.sendLength = c.sendLength;
        reply.repeatUpTo = c.repeatUpTo;
        reply.bodySent = std::make_shared<std::atomic<uint64_t>>(0);
        reply.beforeBody = [hold, package = folder.string("Presenter.zip")] {
            for (int waited = 0; waited < 10000 && !hold->ended; waited += 2) {
                if (FileExists(package)) {
                    hold->packageSeen = true;
                    return;
                }
                Sleep(2);
            }
        };
        server.Route("/Presenter.zip", reply);
        DownloadFile::SetPackageLimit(kBound);
        DownloadFile file(Folder());
        ASSERT_FALSE(file.IsLatestVersion());
        file.BeginDownload();
        EXPECT_EQ(c.outcome, file.RunDownload());
        const uint64_t sent = reply.bodySent->load();
        const bool packageSeen = hold->packageSeen;
        hold->ended = true;
        if (c.unread) {
            EXPECT_EQ(0u, sent) << "of the body went out before the download ended";
            EXPECT_FALSE(packageSeen) << "the package file was made for an answer refused by its length";
        }
        const std::vector<std::string> lines = logs.Take();
        EXPECT_EQ(
            c.outcome == Outcome::TooLarge,
            HasLine(lines, "DownloadFile::DownloadThread the package is longer than 1048576 bytes, dropped"))
            << Joined(lines);
        EXPECT_EQ(c.outcome == Outcome::TooLarge ? 0 : 100, file.GetProgress());
        EXPECT_FALSE(FileExists(folder.string("Presenter.zip")));
        const std::vector<std::string> cached = server.CachedUrls();
        EXPECT_TRUE(cached.empty()) << Joined(cached);
    }
}

// An answer that ends before its declared length is no package, however much of it came: the download
// fails as the connection closes, before anything is unpacked, and leaves nothing.
TEST_F(UpdateTest, AnAnswerCutShortOfItsDeclaredLengthIsNoPackage)
{
    const std::string zip = MakeZip({{"Presenter.exe", "MZ" + std::string(100000, 'x')}});
    ASSERT_GT(zip.size(), 2u);
    Installed("1.0.9");
    Offer("1.0.10");
    for (size_t missing : {size_t{1}, zip.size() / 2, zip.size()}) {
        SCOPED_TRACE(missing);
        HttpReply reply;
        reply.body = zip;
        reply.missing = missing;
        server.Route("/Presenter.zip", reply);
        DownloadFile file(Folder());
        ASSERT_FALSE(file.IsLatestVersion());
        file.BeginDownload();
        EXPECT_EQ(DownloadFile::Outcome::DownloadFailed, file.RunDownload());
        const std::vector<std::string> lines = logs.Take();
        EXPECT_TRUE(HasLine(lines, "DownloadFile::DownloadThread transfer failed")) << Joined(lines);
        EXPECT_TRUE(HasLine(lines, "Received:" + std::to_string(zip.size() - missing))) << Joined(lines);
        EXPECT_EQ(0, file.GetProgress());
        EXPECT_FALSE(FileExists(folder.string("Presenter.zip")));
        EXPECT_TRUE(file.GetUnpackFolder().empty());
        EXPECT_FALSE(FolderExists(folder.string("Update")));
    }
}

// The log keeps only the start of the service's answer.
TEST_F(UpdateTest, TheLogKeepsTheFirst512BytesOfTheAnswer)
{
    Installed("1.0.9");
    const std::string answer = "{\"app_version\":\"1.0.10\",\"pad\":\"" + std::string(1500, 'p') + "\"}";
    Answer(answer);
    DownloadFile file(Folder());
    EXPECT_FALSE(file.IsLatestVersion());
    const std::vector<std::string> lines = logs.Take();
    const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& text) {
        return text.find("IsLatestVersion() DownloadUrl:") != std::string::npos;
    });
    ASSERT_NE(lines.end(), line) << Joined(lines);
    const size_t at = line->find("szUrlJson:");
    ASSERT_NE(std::string::npos, at);
    std::string logged = line->substr(at + 10);
    while (!logged.empty() && (logged.back() == '\n' || logged.back() == '\r')) logged.pop_back();
    EXPECT_EQ(answer.substr(0, 512), logged);
}

// A service that takes the request and never answers: the check gives up within its limit, while the
// server still holds the request, and counts as no update.
TEST_F(UpdateTest, AServiceThatHoldsTheRequestIsLeftOnceTheLimitPasses)
{
    Installed("1.0.9");
    HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HttpReply held;
    held.body = "{\"app_version\":\"1.0.10\"}";
    held.beforeAnswer = [letGo] { WaitForSingleObject(letGo, 60000); };
    server.Route(kCheckPath, held);
    DownloadFile::SetRequestTimeLimit(300);
    std::atomic<int> latest{-1};
    std::thread check([&] {
        DownloadFile file(Folder());
        latest = file.IsLatestVersion() ? 1 : 0;
    });
    const bool ended = PumpUntil([&] { return latest.load() != -1; }, 30000);
    SetEvent(letGo);
    check.join();
    CloseHandle(letGo);
    DownloadFile::SetRequestTimeLimit(0);
    EXPECT_TRUE(ended) << "the check waited for the server to let go";
    EXPECT_EQ(1, latest.load());
    EXPECT_TRUE(HasLine(logs.Take(), "DownloadFile::IsLatestVersion GetVersion Error:"));
}

TEST_F(UpdateTest, AnErrorAnswerIsNoPackage)
{
    Installed("1.0.9");
    Offer("1.0.10");  // and no package route: 404 with a body
    DownloadFile file(Folder());
    ASSERT_FALSE(file.IsLatestVersion());
    file.BeginDownload();
    EXPECT_EQ(DownloadFile::Outcome::DownloadFailed, file.RunDownload());
    EXPECT_TRUE(HasLine(logs.Take(), "Status:404"));
    EXPECT_EQ(0, file.GetProgress());
    EXPECT_FALSE(FileExists(folder.string("Presenter.zip")));
    EXPECT_TRUE(file.GetUnpackFolder().empty());
}

TEST_F(UpdateTest, CancelDuringTheTransferLetsItFinishThenDeletesThePackage)
{
    Installed("1.0.9");
    Offer("1.0.10");
    DownloadFile file(Folder());
    ASSERT_FALSE(file.IsLatestVersion());
    Package(MakeZip({{"Presenter.exe", std::string(200000, 'x')}}), true, [&] { file.Cancel(); });
    DownloadFile::SetTrustCheck([](const std::wstring&) { return true; });
    file.BeginDownload();
    EXPECT_EQ(DownloadFile::Outcome::Cancelled, file.RunDownload());
    EXPECT_EQ(100, file.GetProgress());
    EXPECT_FALSE(FileExists(folder.string("Presenter.zip")));
    EXPECT_TRUE(file.GetUnpackFolder().empty());
    EXPECT_EQ(nullptr, file.GetInstallerProcess());
    EXPECT_TRUE(HasLine(logs.Take(), "DownloadFile::Setup() 更新失败"));
}

// Each download unpacks into a fresh folder under "Update" and first clears what earlier ones left there
// (their installers have ended by then, or hold on to what they still use).
TEST_F(UpdateTest, ADownloadClearsEarlierUnpackFolders)
{
    const std::string updateRoot = folder.string("Update");
    ASSERT_TRUE(CreateDirectoryA(updateRoot.c_str(), nullptr));
    for (const char* stale : {"\\1000_0", "\\1000_0\\tools", "\\stale"})
        ASSERT_TRUE(CreateDirectoryA((updateRoot + stale).c_str(), nullptr)) << stale;
    WriteBytes(updateRoot + "\\1000_0\\Presenter.exe", "MZ old installer");
    WriteBytes(updateRoot + "\\1000_0\\tools\\old.dll", "MZ old library");
    WriteBytes(updateRoot + "\\loose.txt", "x");
    Installed("1.0.9");
    Offer("1.0.10");
    Package(MakeZip({{"Presenter.exe", "MZ unsigned"}}));
    DownloadFile file(Folder());
    ASSERT_FALSE(file.IsLatestVersion());
    file.BeginDownload();
    EXPECT_EQ(DownloadFile::Outcome::Untrusted, file.RunDownload());
    // The refused package's own folder goes too: nothing is left.
    std::vector<std::string> left;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((updateRoot + "\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") left.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_TRUE(left.empty()) << left.size() << " left, first " << (left.empty() ? "" : left[0]);
}

TEST_F(UpdateTest, HostileEntriesWriteNothingOutsideTheFreshFolder)
{
    Installed("1.0.9");
    Offer("1.0.10");
    Package(MakeZip({{"../escaped.txt", "x"},
                     {"..\\escaped2.txt", "x"},
                     {"C:/escaped3.txt", "x"},
                     {"inner/../../escaped4.txt", "x"},
                     {"kept.txt", "k"}}));
    DownloadFile file(Folder());
    ASSERT_FALSE(file.IsLatestVersion());
    file.BeginDownload();
    EXPECT_EQ(DownloadFile::Outcome::NoInstaller, file.RunDownload());
    // Without an installer its folder goes too.
    EXPECT_FALSE(file.GetUnpackFolder().empty());
    EXPECT_FALSE(FileExists(WideToAnsi(file.GetUnpackFolder())));
    const std::string updateRoot = folder.string("Update");
    for (const char* name : {"escaped.txt", "escaped2.txt", "escaped3.txt", "escaped4.txt"}) {
        EXPECT_FALSE(FileExists(folder.string(name))) << name;
        EXPECT_FALSE(FileExists(updateRoot + "\\" + name)) << name;
        EXPECT_FALSE(FileExists(std::string("C:\\") + name)) << name;
    }
}

TEST(UpdateTrust, WineRefusesUnsignedFiles)
{
    TempFolder folder;
    const std::string program = SmallProgram();
    if (!program.empty()) {
        WriteBytes(folder.string("Presenter.exe"), program);
        EXPECT_FALSE(DownloadFile::VerifyAuthenticode(folder.wstring("Presenter.exe")));
    }
    WriteBytes(folder.string("plain.exe"), "MZ");
    EXPECT_FALSE(DownloadFile::VerifyAuthenticode(folder.wstring("plain.exe")));
    EXPECT_FALSE(DownloadFile::VerifyAuthenticode(folder.wstring("missing.exe")));
}

// The main window of these tests: records the shutdown request and the demonstration layer's messages.
class ShutdownWindow : public StandInMainWindow {
public:
    ShutdownWindow() : StandInMainWindow(L"UpdateTestMain", Proc)
    {
        s_closeRequests = 0;
        s_trayDeletes = 0;
        s_layer.clear();
    }
    static int CloseRequests() { return s_closeRequests; }
    static int TrayDeletes() { return s_trayDeletes; }
    static const std::vector<UINT>& LayerMessages() { return s_layer; }

private:
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_COMMAND && LOWORD(wp) == ID_TRAY_CLOSE) ++s_closeRequests;
        if (msg == WM_ON_TRAY_DLETE) ++s_trayDeletes;
        if (msg == WM_ON_PLACE_FLOATING_LAYER || msg == WM_ON_UPDATE_FLOATING_LAYER) s_layer.push_back(msg);
        return DefWindowProcW(w, msg, wp, lp);
    }
    static inline int s_closeRequests = 0;
    static inline int s_trayDeletes = 0;
    static inline std::vector<UINT> s_layer;
};

TEST_F(UpdateTest, ATrustedInstallerStartsOnItsThreadAndTheProgramAsksForItsOwnShutdown)
{
    const std::string program = SmallProgram();
    if (program.empty()) GTEST_SKIP() << "no small system program to stand in for the installer";
    ShutdownWindow main;
    Installed("1.0.9");
    Offer("1.0.10");
    Package(MakeZip({{"Presenter.exe", program}}));
    std::wstring checked;
    DownloadFile::SetTrustCheck([&checked](const std::wstring& path) {
        checked = path;
        return true;
    });
    // The caller owns the object throughout: the prompt may still cancel it, and the installer's handle
    // stays with it.
    auto file = std::make_unique<DownloadFile>(Folder());
    ASSERT_FALSE(file->IsLatestVersion());
    ASSERT_TRUE(file->StartDownload());
    ASSERT_TRUE(PumpUntil([] { return ShutdownWindow::CloseRequests() > 0; }, 20000)) << Joined(logs.Take());
    EXPECT_EQ(1, ShutdownWindow::CloseRequests());
    EXPECT_NE(std::wstring::npos, checked.find(Folder() + L"Update\\"));
    EXPECT_TRUE(PumpUntil([&] { return HasLine(logs.Take(), "DownloadFile::Setup() 更新成功"); }, 5000));
    EXPECT_FALSE(FileExists(folder.string("Presenter.zip")));
    ASSERT_TRUE(PumpUntil([&] { return file->IsStopped(); }, 5000));
    EXPECT_TRUE(file->Cancel());
    HANDLE installer = file->GetInstallerProcess();
    ASSERT_NE(nullptr, installer);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(installer, 10000));
    file.reset();
    // The icon goes once the installer runs, on the main window's thread.
    EXPECT_EQ(1, ShutdownWindow::TrayDeletes());
}

// A signed installer would load an unsigned DLL shipped beside it: every program file of the package
// must verify, or nothing starts.
TEST_F(UpdateTest, AnUnsignedLibraryBesideASignedInstallerRefusesThePackage)
{
    const std::string program = SmallProgram();
    if (program.empty()) GTEST_SKIP() << "no small system program to stand in for the installer";
    ShutdownWindow main;
    Installed("1.0.9");
    Offer("1.0.10");
    Package(MakeZip({{"Presenter.exe", program}, {"tools/", ""}, {"tools/Helper.DLL", "MZ unsigned"}}));
    std::vector<std::wstring> checked;
    DownloadFile::SetTrustCheck([&checked](const std::wstring& path) {
        checked.push_back(path);
        return path.size() >= 13 && path.compare(path.size() - 13, 13, L"Presenter.exe") == 0;
    });
    DownloadFile file(Folder());
    ASSERT_FALSE(file.IsLatestVersion());
    file.BeginDownload();
    EXPECT_EQ(DownloadFile::Outcome::Untrusted, file.RunDownload());
    EXPECT_EQ(nullptr, file.GetInstallerProcess());
    EXPECT_EQ(2u, checked.size());
    EXPECT_FALSE(FileExists(WideToAnsi(file.GetUnpackFolder())));
    PumpFor(100);
    EXPECT_EQ(0, ShutdownWindow::CloseRequests());
    const std::vector<std::string> lines = logs.Take();
    EXPECT_TRUE(HasLine(lines, "tools\\Helper.DLL of the package does not verify, not started"))
        << Joined(lines);
}

// Windows knows a program or library by its content: any such file beside the installer must verify,
// whatever its name, or nothing starts; other files are not asked about.
TEST_F(UpdateTest, EveryProgramImageOfThePackageMustVerifyWhateverItsName)
{
    const std::string program = SmallProgram();
    if (program.empty()) GTEST_SKIP() << "no small system program to stand in for the installer";
    ShutdownWindow main;
    Installed("1.0.9");
    Offer("1.0.10");
    auto signedInstallerOnly = [](std::vector<std::wstring>* checked) {
        return [checked](const std::wstring& path) {
            checked->push_back(path);
            return path.size() >= 14 && path.compare(path.size() - 14, 14, L"\\Presenter.exe") == 0;
        };
    };
    const struct {
        const char* entry;
        const char* logged;
    } beside[] = {
        {"winspool.drv", "winspool.drv"},
        {"Control.ocx", "Control.ocx"},
        {"Panel.cpl", "Panel.cpl"},
        {"NoExtension", "NoExtension"},
        {"data/readme.txt", "data\\readme.txt"},
        {"HEADERLESS.bin", "HEADERLESS.bin"},
    };
    for (const auto& c : beside) {
        SCOPED_TRACE(c.entry);
        Entries entries{{"Presenter.exe", program}};
        if (std::string(c.entry).find('/') != std::string::npos) entries.push_back({"data/", ""});
        // A damaged header is no reason to trust a file that carries the mark.
        entries.push_back(
            {c.entry, std::string(c.entry) == "HEADERLESS.bin" ? "MZ" + std::string(300, '\0') : program});
        Package(MakeZip(entries));
        std::vector<std::wstring> checked;
        DownloadFile::SetTrustCheck(signedInstallerOnly(&checked));
        DownloadFile file(Folder());
        ASSERT_FALSE(file.IsLatestVersion());
        file.BeginDownload();
        EXPECT_EQ(DownloadFile::Outcome::Untrusted, file.RunDownload());
        EXPECT_EQ(2u, checked.size());
        EXPECT_EQ(nullptr, file.GetInstallerProcess());
        EXPECT_FALSE(FileExists(WideToAnsi(file.GetUnpackFolder())));
        const std::vector<std::string> lines = logs.Take();
        EXPECT_TRUE(HasLine(lines, std::string(c.logged) + " of the package does not verify, not started"))
            << Joined(lines);
    }
    PumpFor(50);
    EXPECT_EQ(0, ShutdownWindow::CloseRequests());
    EXPECT_EQ(0, ShutdownWindow::TrayDeletes());

    // Text, pictures and data beside a verified installer are not programs: it starts.
    Package(MakeZip({{"Presenter.exe", program},
                     {"readme.txt", "Read me"},
                     {"logo.png", std::string("\x89PNG\r\n\x1a\n", 8) + "data"},
                     {"M", "M"}}));
    std::vector<std::wstring> checked;
    DownloadFile::SetTrustCheck(signedInstallerOnly(&checked));
    auto file = std::make_unique<DownloadFile>(Folder());
    ASSERT_FALSE(file->IsLatestVersion());
    file->BeginDownload();
    EXPECT_EQ(DownloadFile::Outcome::Started, file->RunDownload());
    EXPECT_EQ(1u, checked.size());
    ASSERT_NE(nullptr, file->GetInstallerProcess());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(file->GetInstallerProcess(), 10000));
    EXPECT_TRUE(PumpUntil([] { return ShutdownWindow::CloseRequests() == 1; }, 5000));
    file.reset();
}

// An answer longer than any version answer is dropped.
TEST_F(UpdateTest, AnOverlongAnswerIsNoUpdate)
{
    Installed("1.0.9");
    const std::string pad(100 * 1024, 'x');
    Answer("{\"app_version\":\"1.0.10\",\"app_download_url\":\"" + server.Url("/Presenter.zip") +
           "\",\"pad\":\"" + pad + "\"}");
    DownloadFile file(Folder());
    EXPECT_TRUE(file.IsLatestVersion());
    EXPECT_TRUE(file.GetNewestVersion().empty());

    // A long answer within the bound is read.
    const std::string some(20 * 1024, 'y');
    Answer("{\"app_version\":\"1.0.10\",\"pad\":\"" + some + "\"}");
    DownloadFile again(Folder());
    EXPECT_FALSE(again.IsLatestVersion());
}

// The reminder's day rule, on a fixed wall clock; the service always offers a newer version.
class ReminderTest : public UpdateTest {
protected:
    void SetUp() override
    {
        UpdateTest::SetUp();
        DeleteFileA(ConfigPath().c_str());
        InitConfigDefaults();
        Reload();
        Installed("1.0.9");
        Offer("1.0.10");
        clock.Install();
    }
    void TearDown() override
    {
        DeleteFileA(ConfigPath().c_str());
        UpdateTest::TearDown();
    }
    // 2024-03-07 plus whole days, in any time zone: the reminder reads today on the local clock and
    // writes its dates on the clock at UTC+8, so the instant is halfway between the two clocks' noons,
    // where both show the same date.
    void SetDay(int days)
    {
        const time_t noonUtc = 1709812800LL + days * 86400LL;
        struct tm local {};
        localtime_s(&local, &noonUtc);
        const long long eastOfUtc = static_cast<long long>(_mkgmtime(&local) - noonUtc);
        clock.SetWallMs((noonUtc - (eastOfUtc + 8 * 3600) / 2) * 1000);
    }
    void StoreDate(const char* date)
    {
        WriteUpdateDate(date);
        Reload();
    }
    void Reload()
    {
        CPresenterConfig::GetInstance()->Load();
        UseService();
    }
    ReminderOutcome Check(bool later = false)
    {
        DownloadFile checker(Folder());
        return CheckUpdateVersion(checker, [this, later](HWND) {
            ++prompts;
            return later;
        });
    }

    FakeClock clock{FakeClock::Mode::AutoAdvance};
    int prompts = 0;
};

TEST_F(ReminderTest, SixDaysAfterTheStoredDateNoPromptSevenDaysAPrompt)
{
    SetDay(0);
    StoreDate("2024-3-1");
    EXPECT_EQ(ReminderOutcome::NotDue, Check());
    EXPECT_EQ(0, prompts);
    const std::vector<std::string> lines = logs.Take();
    EXPECT_TRUE(HasLine(lines, "ThreadCheckUpdateVersion Update Diff Day:6")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "ThreadCheckUpdateVersion Diff Day:7")) << Joined(lines);

    StoreDate("2024-02-29");
    EXPECT_EQ(ReminderOutcome::Prompted, Check());
    EXPECT_EQ(1, prompts);
    EXPECT_TRUE(HasLine(logs.Take(), "ThreadCheckUpdateVersion Update Diff Day:7 ToolTip"));
}

TEST_F(ReminderTest, NoStoredDateIsDueAndTheLatestVersionNeverPrompts)
{
    ShutdownWindow main;
    SetDay(0);
    std::vector<UINT> layerDuringPrompt;
    DownloadFile checker(Folder());
    EXPECT_EQ(ReminderOutcome::Prompted, CheckUpdateVersion(checker, [&](HWND parent) {
                  EXPECT_EQ(main.Get(), parent);
                  PumpFor(20);
                  layerDuringPrompt = ShutdownWindow::LayerMessages();
                  ++prompts;
                  return false;
              }));
    EXPECT_EQ(1, prompts);
    // The layer is collapsed on the main window's thread before the prompt and placed again after it.
    EXPECT_EQ(std::vector<UINT>{WM_ON_PLACE_FLOATING_LAYER}, layerDuringPrompt);
    PumpFor(20);
    EXPECT_EQ((std::vector<UINT>{WM_ON_PLACE_FLOATING_LAYER, WM_ON_UPDATE_FLOATING_LAYER}),
              ShutdownWindow::LayerMessages());
    Offer("1.0.9");
    EXPECT_EQ(ReminderOutcome::Latest, Check());
    EXPECT_EQ(1, prompts);
}

TEST_F(ReminderTest, LaterStoresTheDateSevenDaysAheadAndTheNextPromptComesSevenDaysAfterIt)
{
    // 2024-03-07 20:00 UTC: the stored date is the one at UTC+8 seven days on, in any local zone.
    clock.SetWallMs(1709841600LL * 1000);
    EXPECT_EQ(ReminderOutcome::Postponed, Check(true));
    EXPECT_EQ("2024-03-15", ReadConfigText(ConfigKey::UpdateDate));
    EXPECT_TRUE(HasLine(logs.Take(), "ThreadCheckUpdateVersion Day1:7 Day2:2024-03-15"));

    Reload();
    SetDay(14);  // 2024-03-21: six days after the stored date
    EXPECT_EQ(ReminderOutcome::NotDue, Check());
    SetDay(15);
    EXPECT_EQ(ReminderOutcome::Prompted, Check());
    EXPECT_EQ(2, prompts);
}

}  // namespace
