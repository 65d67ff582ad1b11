/*
 * Runs real tools through CommandRunner, and launchctl commands that end up in the Launchd model,
 * then checks the results and the history that is kept. The handler, the history and the model
 * outlive a single test, so the fixture clears the history before each test and resets all three
 * after it. Files that the tools read or write sit in a temporary folder owned by the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "macos/platform/CommandRunner.h"
#include "macos/platform/Launchd.h"
#include "macos/platform/PropertyList.h"
#include "testing/TempFolder.h"

using namespace mk;

namespace {

class CommandRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { CommandRunner::clearHistory(); }
    void TearDown() override
    {
        CommandRunner::setHandler(nullptr);
        CommandRunner::clearHistory();
        Launchd::shared().reset();
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder folder_;
};

}  // namespace

TEST_F(CommandRunnerTest, RunsToolsWithEachArgumentWhole)
{
    // A shell given the names as arguments, not as text: nothing in them is interpreted.
    const std::string name = folder_.string("it's a \"file\"; $(touch x) `y`");
    // The shell takes "sh" as its $0, so "-n text" becomes $1 and the awkward file name $2. The
    // quotes around both keep the shell from splitting or expanding them.
    const CommandResult written =
        CommandRunner::run({"/bin/sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", "-n text", name});
    EXPECT_TRUE(written.succeeded()) << written.errorText;
    EXPECT_EQ(Read(name), "-n text");
    EXPECT_FALSE(std::filesystem::exists(folder_.string("x")));

    const CommandResult failed = CommandRunner::run({"/bin/ls", folder_.string("missing it's")});
    EXPECT_FALSE(failed.succeeded());
    // A positive status comes from a tool that ran and failed. A tool that could not be started
    // gives -1, as the next checks show.
    EXPECT_GT(failed.status, 0);
    EXPECT_NE(failed.errorText.find("missing it's"), std::string::npos);
    // The message that ls ends with a newline arrives without it, so it fits on one log line.
    EXPECT_EQ(failed.errorText.find('\n'), std::string::npos);

    EXPECT_EQ(CommandRunner::run({"/no/such/tool"}).status, -1);
    // A bare name is not looked up in the search path, even though /bin/sh exists.
    EXPECT_EQ(CommandRunner::run({"sh", "-c", "true"}).status, -1);
    EXPECT_FALSE(CommandRunner::launch({"/no/such/tool"}));

    const auto history = CommandRunner::history();
    // Four runs and one launch: commands that failed or never started are recorded too.
    ASSERT_EQ(history.size(), 5u);
    EXPECT_EQ(history[0].arguments.back(), name);
    EXPECT_TRUE(history[0].waited);
    EXPECT_FALSE(history[4].waited);
}

TEST_F(CommandRunnerTest, HandlerAnswersInPlaceOfTheTool)
{
    CommandRunner::setHandler(
        [](const CommandRunner::Arguments& arguments, bool) -> std::optional<CommandResult> {
            // The real /bin/false exits with a failure, so success here can come only from the
            // handler. An empty optional lets the tool run.
            if (arguments[0] == "/bin/false") return CommandResult{0, ""};
            return std::nullopt;
        });
    EXPECT_TRUE(CommandRunner::run({"/bin/false"}).succeeded());
    EXPECT_TRUE(CommandRunner::launch({"/bin/false"}));
    // Others still run.
    const CommandResult other = CommandRunner::run({"/bin/true"});
    EXPECT_TRUE(other.succeeded()) << other.errorText;
    // Commands answered by the handler count in the history like the one that ran.
    EXPECT_EQ(CommandRunner::history().size(), 3u);
}

TEST_F(CommandRunnerTest, LaunchctlLoadsIntoTheLaunchdModel)
{
    const std::string agent = folder_.string("Ann's agents/com.example.agent.plist");
    std::filesystem::create_directories(folder_.string("Ann's agents"));
    ASSERT_TRUE(PropertyList::writeFile(agent, Value(Value::Dictionary{{"Label", "com.example.agent"}})));
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // launchctl is asked to load it.
    std::ofstream(folder_.string("nolabel.plist")) << "not a plist";

    EXPECT_TRUE(CommandRunner::run({"/bin/launchctl", "load", "-w", agent}).succeeded());
    ASSERT_EQ(Launchd::shared().loadedJobs().size(), 1u);
    const Launchd::Job job = Launchd::shared().loadedJobs()[0];
    EXPECT_EQ(job.label, "com.example.agent");
    EXPECT_EQ(job.plistPath, agent);
    // This comes from -w in the command above.
    EXPECT_TRUE(job.enabledPersistently);

    // Loaded twice: said, and still one job.
    const CommandResult again = CommandRunner::run({"/bin/launchctl", "load", agent});
    EXPECT_TRUE(again.succeeded());
    EXPECT_NE(again.errorText.find("already loaded"), std::string::npos);
    EXPECT_EQ(Launchd::shared().loadedJobs().size(), 1u);

    EXPECT_FALSE(CommandRunner::run({"/bin/launchctl", "load", folder_.string("nolabel.plist")}).succeeded());
    EXPECT_FALSE(CommandRunner::run({"/bin/launchctl", "load"}).succeeded());
    // A refused unload leaves the job loaded, which the next line checks.
    EXPECT_FALSE(CommandRunner::run({"/bin/launchctl", "unload", agent}).succeeded());
    EXPECT_TRUE(Launchd::shared().isLoaded("com.example.agent"));
    // The file's name does not stand in for a missing label.
    EXPECT_FALSE(Launchd::shared().isLoaded("nolabel"));
}
