#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/ProcessUtils.h"
#include "windows/app/util/TextUtils.h"

namespace {

constexpr wchar_t kChildArgument[] = L"--single-instance-child";
// An instance that runs, then shuts down as the program does, each step when the parent's event says so.
constexpr wchar_t kHolderArgument[] = L"--single-instance-holder";
constexpr DWORD kStepBoundMs = 60000;

std::wstring EventName(DWORD parentId, const wchar_t* step)
{
    return L"ClikoraProcessTest_" + std::to_wstring(parentId) + L"_" + step;
}

// The holder's steps: Ready once it holds the mutex; on Close it closes it (the start of its shutdown)
// and says Closed; on End it ends.
struct HolderSteps {
    explicit HolderSteps(DWORD parentId)
        : ready(CreateEventW(nullptr, TRUE, FALSE, EventName(parentId, L"Ready").c_str())),
          close(CreateEventW(nullptr, TRUE, FALSE, EventName(parentId, L"Close").c_str())),
          closed(CreateEventW(nullptr, TRUE, FALSE, EventName(parentId, L"Closed").c_str())),
          end(CreateEventW(nullptr, TRUE, FALSE, EventName(parentId, L"End").c_str()))
    {
    }
    ~HolderSteps()
    {
        for (HANDLE event : {ready, close, closed, end}) {
            if (event) CloseHandle(event);
        }
    }
    HolderSteps(const HolderSteps&) = delete;
    HolderSteps& operator=(const HolderSteps&) = delete;
    HANDLE ready, close, closed, end;
};

DWORD ParentId()
{
    const wchar_t* at = wcsstr(GetCommandLineW(), L"--parent=");
    return at ? static_cast<DWORD>(wcstoul(at + 9, nullptr, 10)) : 0;
}

// Started again with an argument, this program only plays that part and reports through its exit code.
struct SingleInstanceChild {
    SingleInstanceChild()
    {
        if (wcsstr(GetCommandLineW(), kChildArgument)) ExitProcess(CreateSingleInstanceMutex() ? 1 : 0);
        if (!wcsstr(GetCommandLineW(), kHolderArgument)) return;
        HolderSteps steps(ParentId());
        if (CreateSingleInstanceMutex()) ExitProcess(2);
        SetEvent(steps.ready);
        if (WaitForSingleObject(steps.close, kStepBoundMs) != WAIT_OBJECT_0) ExitProcess(3);
        CloseSingleInstanceMutex();
        SetEvent(steps.closed);
        if (WaitForSingleObject(steps.end, kStepBoundMs) != WAIT_OBJECT_0) ExitProcess(4);
        ExitProcess(0);
    }
} g_singleInstanceChild;

std::wstring OwnPath()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

HANDLE StartChild(const std::wstring& arguments)
{
    std::wstring command = L"\"" + OwnPath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD EndOf(HANDLE process)
{
    if (process == nullptr) return 0xFFFFFFFF;
    WaitForSingleObject(process, kStepBoundMs);
    DWORD code = 0xFFFFFFFE;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

DWORD RunChild() { return EndOf(StartChild(kChildArgument)); }

// A start while an instance runs is refused; a start while it shuts down (its mutex already closed, as
// the first step of its shutdown) goes on only once that process has ended.
TEST(SingleInstance, ASecondStartWaitsForTheEndOfAnInstanceThatIsEnding)
{
    HolderSteps steps(GetCurrentProcessId());
    HANDLE holder =
        StartChild(std::wstring(kHolderArgument) + L" --parent=" + std::to_wstring(GetCurrentProcessId()));
    ASSERT_NE(nullptr, holder);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(steps.ready, kStepBoundMs));
    EXPECT_EQ(1u, RunChild());

    SetEvent(steps.close);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(steps.closed, kStepBoundMs));
    HANDLE second = StartChild(kChildArgument);
    ASSERT_NE(nullptr, second);
    // The holder ends on our word: a start that went on before it must be caught in the act, so the word
    // comes once the start has ended or has had ample time to.
    WaitForSingleObject(second, 5000);
    const bool endedFirst = WaitForSingleObject(second, 0) == WAIT_OBJECT_0;
    SetEvent(steps.end);
    EXPECT_EQ(0u, EndOf(second));
    EXPECT_FALSE(endedFirst) << "the second start went on beside the ending instance";
    EXPECT_EQ(0u, EndOf(holder));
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
