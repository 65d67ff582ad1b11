#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/TempFolder.h"
#include "testing/TestWait.h"

extern char** environ;

namespace {

// The built program, headless, with its Library folder in a temporary folder and no receiver.
class NelvaProcessTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void Launch()
    {
        std::vector<std::string> variables;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "NELVA_LIBRARY_DIR=", 18) != 0) variables.push_back(*e);
        }
        variables.push_back("NELVA_LIBRARY_DIR=" + folder_.string());
        std::vector<char*> envp;
        for (std::string& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = NELVA_EXECUTABLE;
        char* argv[] = {program.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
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
        int status = 0;
        if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, bound,
                       std::chrono::milliseconds(10))) {
            return -1;
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    TempFolder folder_;
    pid_t pid_ = -1;
};

}  // namespace

TEST_F(NelvaProcessTest, RunsWithoutReceiverAndEndsOnSigterm)
{
    Launch();
    ASSERT_TRUE(WaitForLog("InitKMBControler() call InitHidManager()!", 1, std::chrono::seconds(10)));
    EXPECT_EQ(LogCount("InitKMBControler() call InitHidManager()!"), 1u);
    // The start's own attempt comes first.
    const std::string log = LogText();
    ASSERT_NE(log.find("hid device type:0"), std::string::npos);
    EXPECT_LT(log.find("hid device type:0"), log.find("InitKMBControler() call InitHidManager()!"));
    // No receiver: it keeps trying, once a second.
    EXPECT_TRUE(WaitForLog("ThreadSendCmdFunc() Call InitHidManager() Error,irstCode = -1!", 2,
                           std::chrono::seconds(10)));
    EXPECT_GE(LogCount("hid device type:0"), 3u);

    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(std::chrono::seconds(5)), 0);
}

TEST_F(NelvaProcessTest, EndsOnSigint)
{
    Launch();
    ASSERT_TRUE(WaitForLog("InitKMBControler() call InitHidManager()!", 1, std::chrono::seconds(10)));
    ASSERT_EQ(kill(pid_, SIGINT), 0);
    EXPECT_EQ(WaitForExit(std::chrono::seconds(5)), 0);
}
