#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "macos/platform/PropertyList.h"
#include "testing/ChildProcess.h"
#include "testing/DeepPropertyLists.h"
#include "testing/TempFolder.h"
#include "testing/TestWait.h"

extern char** environ;

namespace {

// The built program, headless, with its Library folder in a temporary folder and no receiver. Each
// test runs its own copy of the executable: a program started from the same file is another instance,
// and another run of these tests must not be one.
class NelvaProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_ = programFolder_.string("Nelva");
        std::filesystem::copy_file(NELVA_EXECUTABLE, program_);
    }
    // Every program the test started ends with it, however the test went.
    void TearDown() override
    {
        for (const pid_t pid : running_) EXPECT_TRUE(EndChild(pid)) << "process " << pid << " did not end";
        running_.clear();
    }

    void Launch() { pid_ = Start(folder_.string(), errors_); }

    // What the started program wrote, to print beside a failed expectation: a sanitizer's report
    // explains a wrong exit status.
    std::string Errors() const { return "the program's standard error:\n" + ReadFile(errors_); }

    // The program with its Library folder there and its standard output and error into the file; its
    // bundle is the built one.
    pid_t Start(const std::string& library, const std::string& errors)
    {
        std::vector<std::string> variables;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "NELVA_LIBRARY_DIR=", 18) != 0 &&
                std::strncmp(*e, "NELVA_BUNDLE_DIR=", 17) != 0)
                variables.push_back(*e);
        }
        variables.push_back("NELVA_LIBRARY_DIR=" + library);
        variables.push_back("NELVA_BUNDLE_DIR=" +
                            std::filesystem::path(NELVA_EXECUTABLE).parent_path().string());
        std::vector<char*> envp;
        for (std::string& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = program_;
        char* argv[] = {program.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        if (pid > 0) running_.push_back(pid);
        return pid;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    std::string LogText() const
    {
        std::ifstream in(folder_.child("Presenter/Log.log"), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    size_t LogCount(const std::string& text) const
    {
        const std::string log = LogText();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    bool WaitForLog(const std::string& text, size_t count, std::chrono::seconds bound) const
    {
        return WaitUntil([&] { return LogCount(text) >= count; }, bound, std::chrono::milliseconds(20));
    }

    // The exit status, or -1 when the program is still running after the bound.
    int WaitForExit(std::chrono::seconds bound)
    {
        const int status = WaitForExitOf(pid_, bound);
        if (status != -1) pid_ = -1;
        return status;
    }

    // The exit status of a program the test started, or -1 when it is still running after the bound.
    int WaitForExitOf(pid_t pid, std::chrono::seconds bound)
    {
        const int status = WaitForChild(pid, bound);
        if (status != -1) running_.erase(std::remove(running_.begin(), running_.end(), pid), running_.end());
        return status;
    }

    TempFolder programFolder_;
    std::string program_;
    const std::string errors_ = programFolder_.string("Nelva.err");
    TempFolder folder_;
    // Outlives the programs, which end in TearDown.
    TempFolder secondFolder_;
    pid_t pid_ = -1;
    // Started and not yet waited for.
    std::vector<pid_t> running_;
};

}  // namespace

TEST_F(NelvaProcessTest, RunsWithoutReceiverAndEndsOnSigterm)
{
    Launch();
    ASSERT_TRUE(WaitForLog("InitKMBControler() call InitHidManager()!", 1, std::chrono::seconds(10)))
        << Errors();
    EXPECT_EQ(LogCount("InitKMBControler() call InitHidManager()!"), 1u);
    // The start's own attempt comes first.
    const std::string log = LogText();
    ASSERT_NE(log.find("hid device type:0"), std::string::npos);
    EXPECT_LT(log.find("hid device type:0"), log.find("InitKMBControler() call InitHidManager()!"));
    // No receiver: the failed open is logged. That the retries once a second stay out of the log is
    // shown on the library's clock (DeviceLinkTest.WithoutReceiverReportsOffLineEverySecond), not here
    // by waiting on real time.
    EXPECT_TRUE(WaitForLog("ThreadSendCmdFunc() Call InitHidManager() Error,irstCode = -1!", 1,
                           std::chrono::seconds(10)))
        << Errors();
    EXPECT_EQ(LogCount("hid device type:0"), 1u);

    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(std::chrono::seconds(5)), 0) << Errors();
}

TEST_F(NelvaProcessTest, EndsOnSigint)
{
    Launch();
    ASSERT_TRUE(WaitForLog("InitKMBControler() call InitHidManager()!", 1, std::chrono::seconds(10)))
        << Errors();
    ASSERT_EQ(kill(pid_, SIGINT), 0);
    EXPECT_EQ(WaitForExit(std::chrono::seconds(5)), 0) << Errors();
}

TEST_F(NelvaProcessTest, FirstStartInstallsTheLaunchAgentsFromItsBundle)
{
    Launch();
    ASSERT_TRUE(WaitForLog("InitKMBControler() call InitHidManager()!", 1, std::chrono::seconds(10)))
        << Errors();
    // The agents are in place before the device library starts.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_.child("LaunchAgents/com.korva.Nelva.plist")));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_.child("LaunchAgents/com.korva.Tribunet.plist")));
    // The log-in item came from the bundle, and nothing failed on the way.
    const std::filesystem::path bundled =
        std::filesystem::path(NELVA_EXECUTABLE).parent_path() / "Contents/Library/LoginItems/Tribunet";
    ASSERT_TRUE(std::filesystem::is_regular_file(bundled));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_.child("Presenter/Tribunet")));
    EXPECT_EQ(ReadFile(folder_.string("Presenter/Tribunet")), ReadFile(bundled.string()));
    EXPECT_EQ(ReadFile(errors_).find("Tribunet"), std::string::npos) << Errors();
    EXPECT_NE(ReadFile(folder_.string("LaunchAgents/com.korva.Nelva.plist")).find("autoLaunched"),
              std::string::npos);
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(std::chrono::seconds(5)), 0) << Errors();
}

TEST_F(NelvaProcessTest, ASecondInstanceQuitsBeforeTouchingAnyFile)
{
    Launch();
    ASSERT_TRUE(WaitForLog("InitKMBControler() call InitHidManager()!", 1, std::chrono::seconds(10)))
        << Errors();

    const TempFolder& second = secondFolder_;
    const std::string errors = folder_.string("second.err");
    const pid_t other = Start(second.string(), errors);
    ASSERT_GT(other, 0);
    EXPECT_EQ(WaitForExitOf(other, std::chrono::seconds(10)), 0) << ReadFile(errors);
    EXPECT_NE(ReadFile(errors).find("You can only run an instance and close the program"), std::string::npos);
    // Its Library folder stays as it was: no program folder, no agents, no log of the device library.
    EXPECT_TRUE(std::filesystem::is_empty(second.path()));

    // The first one runs on.
    ASSERT_EQ(WaitForExit(std::chrono::seconds(0)), -1) << Errors();
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(std::chrono::seconds(5)), 0) << Errors();
}

TEST_F(NelvaProcessTest, DeeplyNestedDefaultsFileIsKeptAsideAndTheProgramStartsWithItsDefaults)
{
    const std::filesystem::path preferences = folder_.child("Preferences/com.korva.Nelva.plist");
    std::filesystem::create_directories(preferences.parent_path());
    const std::string started = "InitKMBControler() call InitHidManager()!";
    size_t starts = 0;
    for (const DeepPropertyList& c : DeepPropertyLists("<key>kTimerType</key><integer>3</integer>")) {
        SCOPED_TRACE(c.name);
        std::ofstream(preferences, std::ios::binary) << c.bytes;
        Launch();
        // A start that ends instead is seen at once.
        int status = 0;
        bool ended = false;
        ++starts;
        ASSERT_TRUE(WaitUntil(
            [&] {
                if (LogCount(started) >= starts) return true;
                ended = waitpid(pid_, &status, WNOHANG) == pid_;
                return ended;
            },
            std::chrono::seconds(10), std::chrono::milliseconds(20)));
        if (ended) {
            running_.erase(std::remove(running_.begin(), running_.end(), pid_), running_.end());
            pid_ = -1;
        }
        ASSERT_FALSE(ended) << "wait status " << status << ", " << Errors();
        EXPECT_NE(ReadFile(errors_).find("com.korva.Nelva.plist cannot be read; kept as " +
                                         preferences.string() + ".damaged,"),
                  std::string::npos)
            << Errors();
        EXPECT_EQ(ReadFile(preferences.string() + ".damaged"), c.bytes);
        ASSERT_EQ(kill(pid_, SIGTERM), 0);
        EXPECT_EQ(WaitForExit(std::chrono::seconds(5)), 0) << Errors();
        // What the program wrote in its place holds its defaults.
        const std::optional<mk::Value> written = mk::PropertyList::readFile(preferences.string());
        ASSERT_TRUE(written.has_value() && written->isDictionary());
        EXPECT_NE(written->get("kTimerType").integerValue(), 3);
        std::filesystem::remove(preferences.string() + ".damaged");
    }
}
