// The app tests run from a copy of their program in a folder of their own. Clikora's pieces keep
// config.ini, the factory copy, the log and downloads beside the program: run from the build folder,
// the tests would change what the build left there (and two runs at once would share those files).
// The copy gets what the tests load from the program folder; the pictures they leave for people to look
// at come back to the build folder at the end.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Set in the copy's environment: the build folder it was copied from.
constexpr wchar_t kOriginVariable[] = L"NELVA_APP_TESTS_ORIGIN";
// A name of its own, so that looking for the tests' program by its name finds the copy alone.
constexpr wchar_t kCopyName[] = L"app_tests_copy.exe";

fs::path ProgramPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return fs::path();
        if (length < path.size()) {
            path.resize(length);
            return fs::path(path);
        }
        path.resize(path.size() * 2);
    }
}

bool Place(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    return fs::copy_file(from, to, error);
}

// What the tests load from their program folder: the libraries, the resources' archive.
bool FillProgramFolder(const fs::path& build, const fs::path& program, const fs::path& folder)
{
    // A copy, not a link: Wine names a linked program's process after the file linked to.
    if (!Place(program, folder / kCopyName)) return false;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(build, error)) {
        const fs::path name = entry.path().filename();
        const std::wstring extension = entry.path().extension().wstring();
        if (!entry.is_regular_file() || (_wcsicmp(extension.c_str(), L".dll") != 0 && name != L"ImgRes.zip"))
            continue;
        if (!Place(entry.path(), folder / name)) return false;
    }
    return !error;
}

// The pictures the tests saved (beside the program, and under page_screenshots), back in the build.
void BringBackPictures(const fs::path& folder, const fs::path& build)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file() || _wcsicmp(entry.path().extension().c_str(), L".png") != 0) continue;
        const fs::path relative = fs::relative(entry.path(), folder, error);
        const std::wstring top = relative.begin()->wstring();
        if (relative.has_parent_path() && top != L"page_screenshots") continue;
        fs::create_directories((build / relative).parent_path(), error);
        fs::copy_file(entry.path(), build / relative, fs::copy_options::overwrite_existing, error);
    }
}

// The command line without the program's own name.
std::wstring Arguments()
{
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    for (; *line; ++line) {
        if (*line == L'"') quoted = !quoted;
        if (!quoted && (*line == L' ' || *line == L'\t')) break;
    }
    return line;
}

int RunFromCopy()
{
    const fs::path program = ProgramPath();
    const fs::path build = program.parent_path();
    TempFolder folder;
    if (!FillProgramFolder(build, program, folder.path())) {
        std::fprintf(stderr, "app_tests: cannot fill %s\n", folder.string().c_str());
        return 1;
    }
    SetEnvironmentVariableW(kOriginVariable, build.c_str());

    std::wstring command = L"\"" + (folder.path() / kCopyName).wstring() + L"\"" + Arguments();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // The copy ends with this process, however it ends (a time-out of the test run, say).
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        folder.path().c_str(), &startup, &process)) {
        std::fprintf(stderr, "app_tests: cannot start the copy (%lu)\n", GetLastError());
        if (job) CloseHandle(job);
        return 1;
    }
    if (job) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    if (job) CloseHandle(job);
    BringBackPictures(folder.path(), build);
    return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv)
{
    if (GetEnvironmentVariableW(kOriginVariable, nullptr, 0) == 0) return RunFromCopy();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
