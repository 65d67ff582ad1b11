#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/ProcessUtils.h"
#include "windows/app/util/TextUtils.h"

namespace {

constexpr wchar_t kChildArgument[] = L"--single-instance-child";

// Started again with the argument, this program only asks for the single-instance
// mutex and reports the answer as its exit code.
struct SingleInstanceChild {
    SingleInstanceChild()
    {
        if (wcsstr(GetCommandLineW(), kChildArgument)) ExitProcess(CreateSingleInstanceMutex() ? 1 : 0);
    }
} g_singleInstanceChild;

std::wstring OwnPath()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

DWORD RunChild()
{
    std::wstring command = L"\"" + OwnPath() + L"\" " + kChildArgument;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 0xFFFFFFFF;
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 0xFFFFFFFE;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(SingleInstance, SecondProcessSeesTheFirst)
{
    ASSERT_FALSE(CreateSingleInstanceMutex()) << "no other instance runs";
    EXPECT_EQ(1u, RunChild());
    CloseSingleInstanceMutex();
    EXPECT_EQ(0u, RunChild());
}

TEST(FindProcessByModule, MatchesTheWholeExecutableName)
{
    std::wstring path = OwnPath();
    std::wstring name = path.substr(path.find_last_of(L'\\') + 1);

    HANDLE own = FindProcessByModule(name.c_str());
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(GetCurrentProcessId(), GetProcessId(own));
    CloseHandle(own);

    std::wstring upper = name;
    for (wchar_t& c : upper) c = towupper(c);
    HANDLE folded = FindProcessByModule(upper.c_str());
    EXPECT_NE(nullptr, folded);
    if (folded) CloseHandle(folded);

    for (std::wstring part : {name.substr(0, name.size() - 4), name.substr(1), path, std::wstring(L"")}) {
        HANDLE none = FindProcessByModule(part.c_str());
        EXPECT_EQ(nullptr, none) << WideToAnsi(part);
        if (none) CloseHandle(none);
    }
}

TEST(FileVersion, ReadsTheFixedVersion)
{
    std::wstring version;
    ASSERT_TRUE(GetFileVersionString(OwnPath().c_str(), &version));
    EXPECT_EQ(L"2.4.4.17", version);

    TempFolder temp;
    ASSERT_TRUE(WriteBytes(temp.string("plain.txt"), "no resources"));
    EXPECT_FALSE(GetFileVersionString(temp.wstring("plain.txt").c_str(), &version));
    EXPECT_FALSE(GetFileVersionString(temp.wstring("missing.exe").c_str(), &version));
}

TEST(CompareVersionString, FieldsAsIntegersThenTheRestAsANumber)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {"2.4.4.17", "2.4.4.17", 0},
        {"2.4.4.9", "2.4.4.17", -1},
        {"2.4.4.17", "2.4.4.9", 1},
        {"2.4.5", "2.4.4.17", 1},
        {"1.0.9", "1.0.10", -1},
        {"3.0", "2.9.9", 1},
        {"1.0", "", 1},
        {"", "1.0", -1},
        {"", "", 0},
        {"2..1", "2.0.1", 0},
        {"10.0", "9.0", 1},
        {"1.2", "1.2.0", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, CompareVersionString(c.a, c.b)) << c.a << " vs " << c.b;
    EXPECT_EQ(-1, CompareVersionString(L"2.4.4.9", L"2.4.4.17"));
}

}  // namespace
