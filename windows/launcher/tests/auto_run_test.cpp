/*
 * Checks how RegisterAutoRun keeps the launcher's Run value equal to its quoted module path: it
 * writes when the stored value differs and touches nothing when it matches. The fixture fixes the
 * module path, so the expected command is constant, while the value itself is the real one in the
 * registry. A RunKeyWatch must be built after the test has stored its starting value, or that
 * write would count as a change.
 */
#include <gtest/gtest.h>

#include <string>

#include "windows/launcher/LauncherCore.h"
#include "windows/launcher/tests/LauncherTestSupport.h"

namespace {

const std::wstring kModule = L"C:\\Program Files\\Nelva Server\\NelvaServer.exe";
const std::wstring kQuoted = L"\"" + kModule + L"\"";

class AutoRun : public ::testing::Test {
protected:
    void SetUp() override { SetLauncherModulePath(kModule); }
    void TearDown() override { SetLauncherModulePath(std::wstring()); }
};

// Signalled when anything sets a value of the Run key.
class RunKeyWatch {
public:
    RunKeyWatch()
    {
        RegOpenKeyExW(HKEY_CURRENT_USER, kLauncherRunKey, 0, KEY_NOTIFY, &key_);
        event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Returns at once and reports one change only, the first after this call, so each case
        // needs a watch of its own.
        RegNotifyChangeKeyValue(key_, FALSE, REG_NOTIFY_CHANGE_LAST_SET, event_, TRUE);
    }
    ~RunKeyWatch()
    {
        CloseHandle(event_);
        RegCloseKey(key_);
    }
    // The 300 ms are the limit when a change is expected and the full waiting time when none is.
    bool Changed() const { return WaitForSingleObject(event_, 300) == WAIT_OBJECT_0; }

private:
    HKEY key_ = nullptr;
    HANDLE event_ = nullptr;
};

TEST_F(AutoRun, PathsFollowTheModule)
{
    EXPECT_EQ(LauncherRunCommand(), kQuoted);
    EXPECT_EQ(ControlProgramPath(), L"C:\\Program Files\\Nelva Server\\Clikora.exe");

    // An empty path drops the fixture's override, and the launcher then names the running
    // executable.
    SetLauncherModulePath(std::wstring());
    std::wstring own = LauncherModulePath();
    EXPECT_EQ(own.substr(own.find_last_of(L'\\') + 1), L"launcher_tests.exe");
}

TEST_F(AutoRun, WritesTheQuotedPathWhenItDiffers)
{
    struct Case {
        const char* name;
        std::optional<std::wstring> before;
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"unquoted path of an older launcher", kModule},
        {"another folder", L"\"C:\\Other\\NelvaServer.exe\""},
        {"empty", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) {
            WriteRunValue(*c.before);
        } else {
            DeleteRunValue();
        }
        RunKeyWatch watch;
        EXPECT_TRUE(RegisterAutoRun());
        EXPECT_TRUE(watch.Changed());
        EXPECT_EQ(ReadRunValue(), kQuoted);
        // Its own length and terminator, not a fixed buffer.
        EXPECT_EQ(RunValueBytes(), (kQuoted.size() + 1) * sizeof(wchar_t));
    }
}

TEST_F(AutoRun, LeavesAnUnchangedValueAlone)
{
    WriteRunValue(kQuoted);
    RunKeyWatch watch;
    EXPECT_FALSE(RegisterAutoRun());
    EXPECT_FALSE(watch.Changed());
    EXPECT_EQ(ReadRunValue(), kQuoted);
}

}  // namespace
