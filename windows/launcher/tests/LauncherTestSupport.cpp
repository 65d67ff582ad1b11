#include "windows/launcher/tests/LauncherTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "windows/app/util/ProcessUtils.h"
#include "windows/launcher/LauncherCore.h"
#include "windows/launcher/tests/standin/StandInNames.h"

namespace fs = std::filesystem;

namespace {

// Leaves the user's Run key as it found it and makes sure no stand-in outlives the tests.
class LauncherTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A fresh Wine prefix may not have the key yet; Windows always does.
        HKEY key = nullptr;
        // Opens the key unchanged when it exists, so this is harmless on a machine that already
        // has it.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kLauncherRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            RegCloseKey(key);
        }
        saved_ = ReadRunValue();
        // Held open for the whole run, this handle keeps the named event alive between calls of
        // StopStandIns, which opens the same object by name.
        quit_ = CreateEventW(nullptr, TRUE, FALSE, kStandInQuitEvent);
    }

    void TearDown() override
    {
        StopStandIns();
        // No saved value means none could be read at the start, so whatever the tests left is
        // removed.
        if (saved_) {
            WriteRunValue(*saved_);
        } else {
            DeleteRunValue();
        }
        if (quit_ != nullptr) {
            CloseHandle(quit_);
        }
    }

private:
    std::optional<std::wstring> saved_;
    HANDLE quit_ = nullptr;
};

::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new LauncherTestEnvironment);

HKEY OpenRunKey()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kLauncherRunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

}  // namespace

std::wstring TestBinaryFolder()
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text(path, length);
    // Keeps the last backslash: "C:\t\a.exe" gives "C:\t\". Without any backslash npos + 1 wraps
    // to 0 and the result is empty.
    return text.substr(0, text.find_last_of(L'\\') + 1);
}

bool CopyInto(const std::wstring& source, const fs::path& folder, const wchar_t* name)
{
    return CopyFileW(source.c_str(), (folder / name).c_str(), FALSE) != FALSE;
}

bool CopyStandIn(const fs::path& folder)
{
    return CopyInto(TestBinaryFolder() + L"standin\\Clikora.exe", folder, kControlProgramName);
}

std::string Narrow(const std::wstring& text)
{
    // Measures only. The length -1 includes the terminator, so "abc" gives 4 in a single-byte code
    // page, and 1 or less means empty text or a failure.
    int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) {
        return std::string();
    }
    std::string out(bytes - 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::optional<std::wstring> ReadRunValue()
{
    HKEY key = OpenRunKey();
    if (key == nullptr) {
        return std::nullopt;
    }
    wchar_t buffer[2048] = {};
    // One wide character is held back, so a value stored without its terminator still ends in the
    // zeroed buffer. A value above 4094 bytes fails the query and reads as none.
    DWORD bytes = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    LSTATUS status =
        RegQueryValueExW(key, kLauncherRunValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    return std::wstring(buffer);
}

void WriteRunValue(const std::wstring& value)
{
    HKEY key = OpenRunKey();
    // A failed ASSERT leaves only this function; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(key, nullptr);
    // The size is in bytes and counts the terminator: "abc" is stored as 8, which is what
    // RunValueBytes then reports.
    RegSetValueExW(key, kLauncherRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void DeleteRunValue()
{
    HKEY key = OpenRunKey();
    if (key != nullptr) {
        RegDeleteValueW(key, kLauncherRunValue);
        RegCloseKey(key);
    }
}

DWORD RunValueBytes()
{
    HKEY key = OpenRunKey();
    if (key == nullptr) {
        return 0;
    }
    DWORD bytes = 0;
    if (RegQueryValueExW(key, kLauncherRunValue, nullptr, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        bytes = 0;
    }
    RegCloseKey(key);
    return bytes;
}

bool StartStandIn(const fs::path& folder, const std::wstring& arguments)
{
    std::wstring exe = (folder / kControlProgramName).wstring();
    // CreateProcessW may write into its command line, so it gets this modifiable string; the
    // quotes keep a path with spaces as one argument.
    std::wstring command = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // Once in a few CI runs on two busy cores Wine refused a start of the file just copied; the reason
    // is printed, and the start tried again a few times before the test fails on it.
    bool started = false;
    for (int attempt = 0; attempt < 4 && !started; ++attempt) {
        if (attempt > 0) Sleep(250);
        started = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 folder.c_str(), &startup, &process) != FALSE;
        if (!started) {
            std::fprintf(stderr, "StartStandIn: CreateProcessW failed, error %lu (attempt %d)\n",
                         GetLastError(), attempt + 1);
        }
    }
    if (!started) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool AnyStandInRuns()
{
    HANDLE process = FindProcessByModule(kControlProgramName);
    if (process == nullptr) {
        return false;
    }
    CloseHandle(process);
    return true;
}

void StopStandIns()
{
    HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, kStandInQuitEvent);
    SetEvent(quit);
    if (!WaitUntil([] { return !AnyStandInRuns(); }, std::chrono::seconds(10), kLauncherPoll)) {
        // Not ours to leave behind, whatever it is.
        while (HANDLE process = FindProcessByModule(kControlProgramName)) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
    ResetEvent(quit);
    CloseHandle(quit);
}

std::vector<std::string> StandInStarts(const fs::path& folder)
{
    std::vector<std::string> lines;
    std::istringstream text(ReadFileText(folder / kStandInStartsFile));
    std::string line;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

int CountContaining(const std::vector<std::string>& lines, const std::string& text)
{
    int count = 0;
    for (const std::string& line : lines) {
        // Counts lines, not occurrences: a line holding the text twice adds one.
        if (line.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

std::string ReadFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened yields an empty string, so callers can poll for one not written
    // yet.
    out << in.rdbuf();
    return out.str();
}
