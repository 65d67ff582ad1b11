// NelvaServer.exe itself, copied with the control program's stand-in into a temporary folder.
// Under Wine the real receiver poll finds no receiver, so only the start after 3 s happens.
#include <gtest/gtest.h>

#include <string>

#include "testing/ProcessWindow.h"
#include "windows/launcher/LauncherCore.h"
#include "windows/launcher/resource.h"
#include "windows/launcher/tests/LauncherTestSupport.h"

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
    void SetUp() override
    {
        ASSERT_TRUE(CopyInto(TestBinaryFolder() + L"NelvaServer.exe", folder_.path(), L"NelvaServer.exe"));
        ASSERT_TRUE(CopyStandIn(folder_.path()));
        exe_ = folder_.wstring(L"NelvaServer.exe");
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

    int StartsSeen() { return CountContaining(StandInStarts(folder_.path()), "hideWindows"); }

    TempFolder folder_;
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

    std::string log = ReadFileText(folder_.child(L"ServerLog.log"));
    EXPECT_NE(log.find("[INFO]"), std::string::npos);
    EXPECT_NE(log.find("ThreadStartApp() call  start ShellExecute..0!\r\n"), std::string::npos);
    EXPECT_EQ(log.find("ShellExecute..1!"), std::string::npos);
    EXPECT_EQ(log.find("ThreadFindHIDFunc()"), std::string::npos);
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
