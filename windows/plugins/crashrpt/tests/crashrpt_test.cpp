// The crash reporter: its call contract in this process, and what a faulting program leaves behind.
#include "windows/plugins/crashrpt/CrashRpt.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/TestWait.h"

namespace {

std::wstring LastError()
{
    wchar_t text[512] = {};
    crGetLastErrorMsgW(text, 512);
    return text;
}

std::wstring ExeDir()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.find_last_of(L'\\'));
}

// A new empty folder: Wine hands out the same process ids run after run, so the name is tried
// until it is free.
std::wstring NewTempDir(const wchar_t* tag)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    static unsigned counter = 0;
    for (;;) {
        std::wstring dir = std::wstring(temp) + L"crashrpt_" + tag + L"_" +
                           std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount64()) +
                           L"_" + std::to_wstring(++counter);
        if (CreateDirectoryW(dir.c_str(), nullptr)) return dir;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return dir;
    }
}

// A program the probe started may hold a file or its current folder there a moment longer.
void RemoveFolder(const std::wstring& dir)
{
    WaitUntil([&] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        return GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES;
    });
}

std::string ReadWhole(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::wstring> SubFolders(const std::wstring& dir)
{
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return out;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wcscmp(data.cFileName, L".") != 0 &&
            wcscmp(data.cFileName, L"..") != 0)
            out.push_back(dir + L"\\" + data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return out;
}

// Runs the probe beside this test; its exit code, and what it wrote to the standard output. A probe
// that does not end within a minute is ended and reported as hung.
constexpr DWORD kProbeHung = 0xFFFFFFFE;

DWORD RunProbe(const std::wstring& args, std::string* output, const std::wstring& probeFolder = ExeDir())
{
    const std::wstring outputPath = NewTempDir(L"output") + L"\\stdout.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE outputFile = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (outputFile == INVALID_HANDLE_VALUE) {
        *output = "cannot create the output file: " + std::to_string(GetLastError());
        return 0xFFFFFFFF;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outputFile;
    startup.hStdError = outputFile;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring command = L"\"" + probeFolder + L"\\crashrpt_probe.exe\" " + args;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
    const DWORD startError = GetLastError();
    CloseHandle(outputFile);
    if (!started) {
        *output = "cannot start the probe: " + std::to_string(startError);
        return 0xFFFFFFFF;
    }
    DWORD code = kProbeHung;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        TerminateProcess(process.hProcess, kProbeHung);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    *output = ReadWhole(outputPath);
    RemoveFolder(outputPath.substr(0, outputPath.find_last_of(L'\\')));
    return code;
}

struct Installed {
    CR_INSTALL_INFOW info = {};
    Installed()
    {
        info.cb = sizeof(info);
        info.pszAppName = L"Presenter";
        info.pszAppVersion = L"";
        info.dwFlags = 0x55fff;
    }
};

TEST(CrashRpt, InstallAndUninstallKeepTheirContract)
{
    Installed record;
    EXPECT_NE(crUninstall(), 0) << "uninstall without install";
    EXPECT_EQ(LastError(), L"The crash handler was not installed.");
    EXPECT_NE(crAddFile2W(L"log.txt", nullptr, L"Log File", 1), 0) << "attach before install";
    EXPECT_NE(crAddScreenshot(0), 0) << "screen picture before install";

    ASSERT_EQ(crInstallW(&record.info), 0);
    EXPECT_EQ(LastError(), L"Success.");
    EXPECT_NE(crInstallW(&record.info), 0) << "second install";
    EXPECT_EQ(LastError(), L"The crash handler is already installed in this process.");
    EXPECT_EQ(crAddFile2W(L"log.txt", nullptr, L"Log File", 1), 0);
    EXPECT_EQ(crAddScreenshot(0), 0);
    EXPECT_EQ(crUninstall(), 0);
    EXPECT_NE(crUninstall(), 0) << "second uninstall";

    // Once uninstalled it installs again.
    ASSERT_EQ(crInstallW(&record.info), 0);
    EXPECT_EQ(crUninstall(), 0);
}

TEST(CrashRpt, RefusedInstallsSayWhy)
{
    struct Case {
        const char* what;
        WORD cb;
        bool noVersion;
        bool nullRecord;
        const wchar_t* message;
    };
    const WORD size = sizeof(CR_INSTALL_INFOW);
    const Case cases[] = {
        {"null record", size, false, true, L"pInfo is NULL."},
        {"record too small", static_cast<WORD>(size - 4), false, false,
         L"pInfo->cb should be sizeof(CR_INSTALL_INFO)."},
        {"record too large", static_cast<WORD>(size + 8), false, false,
         L"pInfo->cb should be sizeof(CR_INSTALL_INFO)."},
        // This test executable carries no version resource to fall back on.
        {"no version anywhere", size, true, false,
         L"No application version was given and the executable has no version information."},
    };
    for (const Case& c : cases) {
        Installed record;
        record.info.cb = c.cb;
        if (c.noVersion) record.info.pszAppVersion = nullptr;
        EXPECT_NE(crInstallW(c.nullRecord ? nullptr : &record.info), 0) << c.what;
        EXPECT_EQ(LastError(), c.message) << c.what;
        EXPECT_NE(crUninstall(), 0) << c.what << ": nothing was installed";
    }
}

TEST(CrashRpt, UninstallPutsBackThePreviousExceptionFilter)
{
    auto previous = [](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_CONTINUE_SEARCH; };
    LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(previous);
    Installed record;
    ASSERT_EQ(crInstallW(&record.info), 0);
    ASSERT_EQ(crUninstall(), 0);
    EXPECT_EQ(SetUnhandledExceptionFilter(original), previous);
}

TEST(CrashRpt, LastErrorMessageFitsTheBuffer)
{
    crUninstall();  // "The crash handler was not installed."
    wchar_t small[5] = {L'x', L'x', L'x', L'x', L'x'};
    EXPECT_EQ(crGetLastErrorMsgW(small, 5), 4);
    EXPECT_STREQ(small, L"The ");
    EXPECT_EQ(crGetLastErrorMsgW(nullptr, 5), -1);
    EXPECT_EQ(crGetLastErrorMsgW(small, 0), -1);
}

TEST(CrashRpt, AttachedFileNeedsAFileName)
{
    Installed record;
    ASSERT_EQ(crInstallW(&record.info), 0);
    EXPECT_NE(crAddFile2W(nullptr, nullptr, L"Log File", 1), 0);
    EXPECT_NE(crAddFile2W(L"C:\\missing\\log.txt", nullptr, L"Log File", CR_AF_FILE_MUST_EXIST), 0);
    // The copy goes into the report folder and nowhere else.
    EXPECT_NE(crAddFile2W(L"log.txt", L"..\\log.txt", L"Log File", 1), 0);
    EXPECT_EQ(crAddFile2W(L"C:\\missing\\log.txt", L"old.txt", L"Log File", 1), 0);
    EXPECT_EQ(crUninstall(), 0);
}

// The probe and the reporter copied into a fresh folder, as the program sits in its own.
std::wstring ProbeCopy()
{
    const std::wstring folder = NewTempDir(L"program");
    for (const wchar_t* name : {L"crashrpt_probe.exe", L"CrashRpt1403.dll"}) {
        CopyFileW((ExeDir() + L"\\" + name).c_str(), (folder + L"\\" + name).c_str(), FALSE);
    }
    return folder;
}

// The name of today's log file, as the program names it.
std::wstring DayLogName()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[32];
    swprintf(name, 32, L"%04u%02u%02u.log", now.wYear, now.wMonth, now.wDay);
    return name;
}

TEST(CrashRpt, FaultingProgramLeavesAReportWithTheDaysLogAndEnds)
{
    struct Case {
        const wchar_t* mode;
        DWORD exitCode;
    };
    // A stack overflow leaves the faulting thread next to no stack for the report.
    const Case cases[] = {
        {L"crash", EXCEPTION_ACCESS_VIOLATION}, {L"abort", 3}, {L"overflow", EXCEPTION_STACK_OVERFLOW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << std::string(c.mode, c.mode + wcslen(c.mode)));
        const std::wstring program = ProbeCopy();
        const std::wstring work = NewTempDir(L"work");
        const std::wstring reports = NewTempDir(L"reports");
        const std::string log = "2026-12-17 10:00:00.000: started\r\n";
        CreateDirectoryW((program + L"\\log").c_str(), nullptr);
        std::ofstream((program + L"\\log\\" + DayLogName()).c_str(), std::ios::binary) << log;
        // Not the program's log, however the current folder names it.
        std::ofstream((work + L"\\log.txt").c_str(), std::ios::binary) << "stray";

        std::string output;
        EXPECT_EQ(
            RunProbe(std::wstring(c.mode) + L" \"" + reports + L"\" \"" + work + L"\"", &output, program),
            c.exitCode)
            << output;

        const std::vector<std::wstring> folders = SubFolders(reports);
        ASSERT_EQ(folders.size(), 1u) << "one report folder per crash";
        const std::string dump = ReadWhole(folders[0] + L"\\crashdump.dmp");
        ASSERT_GT(dump.size(), 4u);
        EXPECT_EQ(dump.substr(0, 4), "MDMP");
        EXPECT_EQ(ReadWhole(folders[0] + L"\\" + DayLogName()), log);
        EXPECT_EQ(GetFileAttributesW((folders[0] + L"\\log.txt").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(ReadWhole(folders[0] + L"\\screenshot.bmp").substr(0, 2), "BM");
        RemoveFolder(program);
        RemoveFolder(work);
        RemoveFolder(reports);
    }
}

// Each report holds a picture of the whole screen, and a program that keeps crashing keeps being
// started: only the newest reports stay.
TEST(CrashRpt, OnlyTheNewestReportsAreKept)
{
    const std::wstring work = NewTempDir(L"work");
    const std::wstring reports = NewTempDir(L"reports");
    for (int i = 1; i <= 7; ++i) {
        const std::wstring old = reports + L"\\20000101-00000" + std::to_wstring(i) + L"-1";
        CreateDirectoryW(old.c_str(), nullptr);
        std::ofstream((old + L"\\crashdump.dmp").c_str(), std::ios::binary) << "MDMP";
    }
    std::string output;
    EXPECT_EQ(RunProbe(L"crash \"" + reports + L"\" \"" + work + L"\"", &output), EXCEPTION_ACCESS_VIOLATION)
        << output;
    std::vector<std::wstring> folders = SubFolders(reports);
    std::sort(folders.begin(), folders.end());
    ASSERT_EQ(folders.size(), 5u);
    // The four newest of the old ones, and the new one.
    EXPECT_EQ(folders[0], reports + L"\\20000101-000004-1");
    EXPECT_NE(folders[4].substr(reports.size() + 1, 8), L"20000101");
    EXPECT_EQ(ReadWhole(folders[4] + L"\\crashdump.dmp").substr(0, 4), "MDMP");
    RemoveFolder(work);
    RemoveFolder(reports);
}

TEST(CrashRpt, ProgramThatRanLongEnoughIsStartedAgain)
{
    const std::wstring work = NewTempDir(L"work");
    const std::wstring reports = NewTempDir(L"reports");
    std::string output;
    EXPECT_EQ(RunProbe(L"restart \"" + reports + L"\" \"" + work + L"\"", &output),
              EXCEPTION_ACCESS_VIOLATION)
        << output;
    EXPECT_EQ(SubFolders(reports).size(), 1u);
    // The new instance gets the restart command line and leaves its mark in the folder it inherited.
    EXPECT_TRUE(WaitUntil(
        [&] { return GetFileAttributesW((work + L"\\restarted.txt").c_str()) != INVALID_FILE_ATTRIBUTES; }));
    RemoveFolder(work);
    RemoveFolder(reports);
}

TEST(CrashRpt, FailedInstallIsPrintedAndTheProgramRunsOn)
{
    std::string output;
    EXPECT_EQ(RunProbe(L"badsize", &output), 0u);
    // The standard output is in text mode: line ends arrive as CR LF.
    std::erase(output, '\r');
    EXPECT_EQ(output, "pInfo->cb should be sizeof(CR_INSTALL_INFO).\nrunning on\n");
}

}  // namespace
