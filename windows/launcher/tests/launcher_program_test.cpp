// NelvaServer.exe itself, copied with the control program's stand-in into a temporary folder.
// Under Wine the real receiver poll finds no receiver, so only the start after 3 s happens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "testing/ProcessWindow.h"
#include "windows/launcher/LauncherCore.h"
#include "windows/launcher/resource.h"
#include "windows/launcher/tests/LauncherTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Launched {
    HANDLE process = nullptr;
    DWORD id = 0;
    HANDLE output = nullptr;  // read end of its standard output, when asked for
};

Launched Launch(const std::wstring& exe, bool captureOutput)
{
    Launched launched;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (captureOutput) {
        if (!CreatePipe(&launched.output, &writeEnd, &inherit, 0)) {
            return launched;
        }
        SetHandleInformation(launched.output, HANDLE_FLAG_INHERIT, 0);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    std::wstring command = L"\"" + exe + L"\"";
    PROCESS_INFORMATION process{};
    if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, captureOutput, 0, nullptr, nullptr,
                       &startup, &process)) {
        CloseHandle(process.hThread);
        launched.process = process.hProcess;
        launched.id = process.dwProcessId;
    }
    if (writeEnd != nullptr) {
        CloseHandle(writeEnd);
    }
    return launched;
}

std::string ReadAll(HANDLE pipe)
{
    std::string text;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    return text;
}

// What is in the pipe now, without waiting for the writers to close it.
std::string ReadAvailable(HANDLE pipe)
{
    std::string text;
    char buffer[256];
    DWORD available = 0;
    DWORD got = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
           ReadFile(pipe, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    return text;
}

HWND LauncherWindow(DWORD processId)
{
    return FindProcessWindow(processId, L"QUENDRIXSERVER");
}

class LauncherProgram : public ::testing::Test {
protected:
    // The launcher and the stand-in go into subfolder of a fresh temporary folder, or into that folder.
    explicit LauncherProgram(const wchar_t* subfolder = nullptr)
        : program_(subfolder != nullptr ? folder_.child(subfolder) : folder_.path())
    {
    }

    void SetUp() override
    {
        std::error_code made;
        fs::create_directories(program_, made);
        ASSERT_FALSE(made) << made.message();
        ASSERT_TRUE(CopyInto(TestBinaryFolder() + L"NelvaServer.exe", program_, L"NelvaServer.exe"));
        ASSERT_TRUE(CopyStandIn(program_));
        exe_ = (program_ / L"NelvaServer.exe").wstring();
    }

    void TearDown() override
    {
        for (HANDLE process : processes_) {
            if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process, 1);
                WaitForSingleObject(process, kRealWaitMs);
            }
            CloseHandle(process);
        }
        StopStandIns();
    }

    Launched Run(bool captureOutput)
    {
        Launched launched = Launch(exe_, captureOutput);
        if (launched.process != nullptr) {
            processes_.push_back(launched.process);
        }
        return launched;
    }

    int StartsSeen() { return CountContaining(StandInStarts(program_), "hideWindows"); }

    // Ends the launcher through its hidden window's exit command, as the menu would; false, with what
    // it printed, when it does not end with 0.
    ::testing::AssertionResult EndsThroughItsWindow(const Launched& launcher)
    {
        HWND window = LauncherWindow(launcher.id);
        if (window == nullptr) {
            return ::testing::AssertionFailure() << "no launcher window; it printed: " << Output(launcher);
        }
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
        if (WaitForSingleObject(launcher.process, kRealWaitMs) != WAIT_OBJECT_0) {
            return ::testing::AssertionFailure() << "still running; it printed: " << Output(launcher);
        }
        DWORD code = 1;
        GetExitCodeProcess(launcher.process, &code);
        if (code != 0) {
            return ::testing::AssertionFailure()
                   << "exit code " << code << "; it printed: " << Output(launcher);
        }
        return ::testing::AssertionSuccess();
    }

    std::string Output(const Launched& launcher)
    {
        return launcher.output != nullptr ? ReadAvailable(launcher.output) : std::string();
    }

    TempFolder folder_;
    const fs::path program_;
    std::wstring exe_;
    std::vector<HANDLE> processes_;
};

TEST_F(LauncherProgram, StartsTheControlProgramOnceAfterThreeSecondsAndStaysSingle)
{
    ASSERT_FALSE(AnyStandInRuns());
    WriteRunValue(L"stale");
    ULONGLONG started = GetTickCount64();
    Launched first = Run(true);
    ASSERT_NE(first.process, nullptr);

    ASSERT_TRUE(WaitUntil([&] { return StartsSeen() >= 1; }, std::chrono::seconds(20), kLauncherPoll));
    ULONGLONG elapsed = GetTickCount64() - started;
    EXPECT_GE(elapsed, 2000u);
    EXPECT_LE(elapsed, 15000u);
    EXPECT_EQ(ReadRunValue(), L"\"" + exe_ + L"\"");

    // A second launcher finds the first one's mutex and leaves at once.
    Launched second = Run(true);
    ASSERT_NE(second.process, nullptr);
    std::string said = ReadAll(second.output);
    CloseHandle(second.output);
    ASSERT_EQ(WaitForSingleObject(second.process, kRealWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 1;
    GetExitCodeProcess(second.process, &code);
    EXPECT_EQ(code, 0u);
    // Standard output is in text mode: the newline goes out as CR LF.
    EXPECT_EQ(said, "Server Client Runing!\r\n");

    // The running control program is not started again.
    Sleep(1500);
    EXPECT_EQ(StartsSeen(), 1);

    // The hidden window's exit command ends the launcher.
    HWND window = LauncherWindow(first.id);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"QuendrixServer");
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
    ASSERT_EQ(WaitForSingleObject(first.process, kRealWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
    GetExitCodeProcess(first.process, &code);
    EXPECT_EQ(code, 0u);
    // The end of the message loop reached the device-notification thread.
    EXPECT_EQ(ReadAvailable(first.output), "worker receive the exiting Message...\r\n");
    CloseHandle(first.output);

    std::string log = ReadFileText(program_ / L"ServerLog.log");
    EXPECT_NE(log.find("[INFO]"), std::string::npos);
    EXPECT_NE(log.find("ThreadStartApp() call  start ShellExecute..0!\r\n"), std::string::npos);
    EXPECT_EQ(log.find("ShellExecute..1!"), std::string::npos);
    EXPECT_EQ(log.find("ThreadFindHIDFunc()"), std::string::npos);
}

const wchar_t kRussian[] = L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439";

class LauncherInRussianFolder : public LauncherProgram {
protected:
    LauncherInRussianFolder() : LauncherProgram(kRussian) {}
};

// Started from a folder named "Русский" (under a Western code page the name has no ANSI form), the launcher
// keeps its log there, and nowhere else, and starts the control program beside it.
TEST_F(LauncherInRussianFolder, KeepsItsLogThereAndStartsTheControlProgram)
{
    BOOL usedDefault = FALSE;
    char ansi[MAX_PATH];
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, kRussian, -1, ansi, sizeof(ansi), nullptr,
                        &usedDefault);
    RecordProperty("code_page_holds_the_name", usedDefault ? "no" : "yes");

    ASSERT_FALSE(AnyStandInRuns());
    Launched launcher = Run(true);
    ASSERT_NE(launcher.process, nullptr);
    const fs::path logFile = program_ / L"ServerLog.log";
    const std::string startLine = "ThreadStartApp() call  start ShellExecute..0!\r\n";
    EXPECT_TRUE(WaitUntil([&] { return StartsSeen() >= 1; }, std::chrono::seconds(20), kLauncherPoll))
        << "the launcher printed: " << Output(launcher);
    // The line is queued before the start and each batch is flushed: it is on disk soon after.
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(logFile).find(startLine) != std::string::npos; },
                          std::chrono::seconds(5), kLauncherPoll))
        << "log there: " << fs::exists(logFile) << "; the launcher printed: " << Output(launcher);
    EXPECT_EQ(StandInStarts(program_).size(), 1u);
    ASSERT_TRUE(EndsThroughItsWindow(launcher));
    CloseHandle(launcher.output);

    const std::string log = ReadFileText(logFile);
    EXPECT_EQ(log.find("[INFO]"), 0u) << log;
    EXPECT_NE(log.find(startLine), std::string::npos) << log;
    EXPECT_EQ(log.find("ShellExecute..1!"), std::string::npos) << log;
    // No log went anywhere else in the temporary folder.
    int entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path())) {
        EXPECT_EQ(entry.path(), program_);
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(LauncherResources, NamesIconsMenuAcceleratorsAndAboutBox)
{
    std::wstring exe = TestBinaryFolder() + L"NelvaServer.exe";
    HMODULE module =
        LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    wchar_t text[100] = {};
    EXPECT_GT(LoadStringW(module, IDS_APP_TITLE, text, 100), 0);
    EXPECT_STREQ(text, L"QuendrixServer");
    EXPECT_GT(LoadStringW(module, IDC_NELVASERVER, text, 100), 0);
    EXPECT_STREQ(text, L"QUENDRIXSERVER");
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(IDI_NELVASERVER), RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(IDI_SMALL), RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(IDC_NELVASERVER), RT_MENU), nullptr);
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(IDC_NELVASERVER), RT_ACCELERATOR), nullptr);
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(IDD_ABOUTBOX), RT_DIALOG), nullptr);
    FreeLibrary(module);
}

}  // namespace
