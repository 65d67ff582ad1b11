/*
 * Tests the workspace's model of running applications together with the process table beneath it.
 * Adding or launching an application gives it a process identifier, which then serves to bring it
 * to the front, look it up in the process table and remove it. Both objects are shared by the
 * whole program, so the tests reset them when they finish. One test switches the table to the
 * machine's real processes and starts a child to look for; the others work with made-up entries
 * and bundles in a temporary folder.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "macos/platform/Bundle.h"
#include "macos/platform/ProcessTable.h"
#include "macos/platform/PropertyList.h"
#include "macos/platform/Workspace.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

// POSIX leaves this declaration to the program; the child started below is given the same
// environment.
extern char** environ;

using namespace mk;

namespace {

class WorkspaceTest : public ::testing::Test {
protected:
    // Applications, handlers and processes set by one test would otherwise be counted by the next.
    void TearDown() override
    {
        Workspace::shared().reset();
        ProcessTable::shared().reset();
    }

    // An application bundle as the Finder sees one.
    std::string MakeBundle(const std::string& name, const std::string& identifier)
    {
        const std::string path = folder_.string(name);
        std::filesystem::create_directories(path + "/Contents");
        // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(PropertyList::writeFile(path + "/Contents/Info.plist",
                                            Value(Value::Dictionary{{"CFBundleIdentifier", identifier}})));
        return path;
    }

    TempFolder folder_;
};

// A list that cannot be read also gives false, so a false answer alone does not prove that the
// process is absent.
bool HasProcess(int32_t pid, const std::string& name)
{
    const auto list = ProcessTable::shared().processes();
    return list && std::any_of(list->begin(), list->end(),
                               [&](const ProcessRecord& r) { return r.pid == pid && r.name == name; });
}

}  // namespace

TEST_F(WorkspaceTest, RunningApplicationsStartWithThisProgram)
{
    // Copies of this test program that may run beside it are not counted here.
    Workspace::shared().setFindsOtherInstances(false);
    const auto apps = Workspace::shared().runningApplications();
    ASSERT_FALSE(apps.empty());
    EXPECT_EQ(apps.front().processIdentifier, getpid());
    EXPECT_EQ(apps.front().bundleIdentifier, Bundle::main().bundleIdentifier());
    EXPECT_EQ(Workspace::shared().countOfApplicationsWithBundleIdentifier(Bundle::main().bundleIdentifier()),
              1u);
    // Being listed as running does not make this program frontmost; nothing is until a test sets
    // or launches it.
    EXPECT_FALSE(Workspace::shared().frontmostApplication());

    RunningApplication keynote;
    keynote.bundleIdentifier = "com.apple.iWork.Keynote";
    keynote.localizedName = "Keynote";
    const int32_t pid = Workspace::shared().addRunningApplication(keynote);
    // A running application is a process of its name too.
    EXPECT_TRUE(HasProcess(pid, "Keynote"));
    EXPECT_EQ(Workspace::shared().countOfApplicationsWithBundleIdentifier("com.apple.iWork.Keynote"), 1u);
    Workspace::shared().setFrontmostApplication(pid);
    ASSERT_TRUE(Workspace::shared().frontmostApplication());
    EXPECT_EQ(Workspace::shared().frontmostApplication()->localizedName, "Keynote");

    // One call has to undo three things: the entry in the count, the frontmost application and the
    // process of that name.
    Workspace::shared().removeRunningApplication(pid);
    EXPECT_EQ(Workspace::shared().countOfApplicationsWithBundleIdentifier("com.apple.iWork.Keynote"), 0u);
    EXPECT_FALSE(Workspace::shared().frontmostApplication());
    EXPECT_FALSE(HasProcess(pid, "Keynote"));
}

TEST_F(WorkspaceTest, OpenUrlTakesOnlyAddresses)
{
    // An address needs a scheme, so a bare host name is refused, as are spaces and angle brackets,
    // which a URL must carry escaped.
    struct Case {
        std::string text;
        bool opens;
    };
    for (const Case& c : std::vector<Case>{{"https://example.com/a?b=c#d", true},
                                           {"http://www.example.com", true},
                                           {"mailto:ann@example.com", true},
                                           {"http://bad host.com", false},
                                           {"www.example.com", false},
                                           {"", false},
                                           {"http://example.com/<x>", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Workspace::shared().openURL(c.text), c.opens);
    }
    // Refused texts leave no trace, and the accepted ones are kept in the order they were opened.
    EXPECT_EQ(Workspace::shared().openedURLs(),
              (std::vector<std::string>{"https://example.com/a?b=c#d", "http://www.example.com",
                                        "mailto:ann@example.com"}));
}

TEST_F(WorkspaceTest, LaunchingABundleMakesItRunAndFrontmost)
{
    const std::string app = MakeBundle("Lumavexion.app", "com.example.lumavexion");
    EXPECT_EQ(Workspace::bundleIdentifierOfBundle(app), "com.example.lumavexion");
    // A bundle that does not exist gives an empty identifier, not an error.
    EXPECT_EQ(Workspace::bundleIdentifierOfBundle(folder_.string("missing.app")), "");

    EXPECT_FALSE(Workspace::shared().launchApplication(folder_.string("missing.app")));
    EXPECT_TRUE(Workspace::shared().launchApplication(app));
    EXPECT_EQ(Workspace::shared().countOfApplicationsWithBundleIdentifier("com.example.lumavexion"), 1u);
    ASSERT_TRUE(Workspace::shared().frontmostApplication());
    EXPECT_EQ(Workspace::shared().frontmostApplication()->bundlePath, app);
    // The Info.plist written above holds just an identifier, so the expected name is the folder's
    // without ".app".
    EXPECT_EQ(Workspace::shared().frontmostApplication()->localizedName, "Lumavexion");
    // Launching it again only brings it forward.
    EXPECT_TRUE(Workspace::shared().launchApplication(app));
    EXPECT_EQ(Workspace::shared().countOfApplicationsWithBundleIdentifier("com.example.lumavexion"), 1u);

    const auto attempts = Workspace::shared().launchAttempts();
    // The failed launch counts as an attempt, and so does the second launch that added no
    // application: missing, first, again.
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_FALSE(attempts[0].succeeded);
    EXPECT_TRUE(attempts[1].succeeded && attempts[2].succeeded);

    // A test may refuse a launch that would succeed.
    Workspace::shared().setLaunchHandler([](const std::string&) { return false; });
    // The bundle is real and complete, so the refusal can come from the handler alone, and a
    // refused launch must not add an application.
    EXPECT_FALSE(Workspace::shared().launchApplication(MakeBundle("Other.app", "com.example.other")));
    EXPECT_EQ(Workspace::shared().countOfApplicationsWithBundleIdentifier("com.example.other"), 0u);
}

// The program's form, the one test that looks into the machine's table: it asks only for its own
// child and itself.
TEST(ProcessTableTest, SeesRealProcessesByNameAndExecutable)
{
    // Back to the model however the test ends, so no later test sees the machine.
    struct Model {
        // Declared before the child's guard and so destroyed after it: the child is ended first,
        // then the table goes back to the model.
        ~Model() { ProcessTable::shared().reset(); }
    } model;
    ProcessTable::shared().setListsSystemProcesses(true);
    std::string tool = "/bin/sleep";
    std::string seconds = "30";
    // posix_spawn takes an array of writable strings closed by a null pointer, hence the two
    // std::string variables in place of literals.
    char* argv[] = {tool.data(), seconds.data(), nullptr};
    pid_t child = -1;
    // Must stop the test on failure: without a child, the guard below would hold a meaningless
    // pid.
    ASSERT_EQ(posix_spawn(&child, tool.c_str(), nullptr, nullptr, argv, environ), 0);
    // Ended however the test goes.
    struct Sleeper {
        pid_t pid;
        bool ended = false;
        ~Sleeper()
        {
            // Skipped once the child has been reaped, because the system may by then have given
            // its pid to another process.
            if (!ended) EndChild(pid);
        }
    } sleeper{child};

    EXPECT_TRUE(HasProcess(child, "sleep"));
    EXPECT_EQ(ProcessTable::shared().nameOfProcess(child), "sleep");
    const auto sleepers = ProcessTable::shared().processesRunningExecutable(tool);
    // Looks for the child's pid and not for a count, since other programs on the machine may be
    // running the same tool.
    EXPECT_NE(std::find(sleepers.begin(), sleepers.end(), child), sleepers.end());
    // This program is among its own executable's processes (beside any other copy running now), the
    // child is not.
    const auto selves = ProcessTable::shared().processesRunningExecutable("/proc/self/exe");
    EXPECT_NE(std::find(selves.begin(), selves.end(), static_cast<int32_t>(getpid())), selves.end());
    EXPECT_EQ(std::find(selves.begin(), selves.end(), child), selves.end());

    // Killing is not enough: a dead child stays in the system's table until its parent reaps it,
    // which EndChild does. If it fails, the flag stays false and the guard tries once more.
    sleeper.ended = EndChild(child);
    ASSERT_TRUE(sleeper.ended);
    EXPECT_FALSE(HasProcess(child, "sleep"));
    EXPECT_EQ(ProcessTable::shared().nameOfProcess(child), "");

    // Made-up processes, and a list that cannot be read.
    const int32_t made = ProcessTable::shared().addProcess("Tribunet");
    EXPECT_TRUE(HasProcess(made, "Tribunet"));
    ProcessTable::shared().setListFails(true);
    // A failed read gives no list at all, which callers can tell apart from an empty one.
    EXPECT_FALSE(ProcessTable::shared().processes());
    ProcessTable::shared().reset();
    EXPECT_FALSE(HasProcess(made, "Tribunet"));
}

// A test sees only the processes it made up: not the machine's, not even this test program.
TEST(ProcessTableTest, ListsOnlyMadeUpProcessesUntilTheProgramAsksForTheMachines)
{
    const int32_t made = ProcessTable::shared().addProcess("Tribunet");
    const auto list = ProcessTable::shared().processes();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().pid, made);
    EXPECT_EQ(list->front().name, "Tribunet");
    // Both pids belong to real processes, this program and the system's first, so an empty name
    // shows that the machine was not asked.
    EXPECT_EQ(ProcessTable::shared().nameOfProcess(getpid()), "");
    EXPECT_EQ(ProcessTable::shared().nameOfProcess(1), "");
    EXPECT_TRUE(ProcessTable::shared().processesRunningExecutable("/proc/self/exe").empty());
    // Nor does the workspace find this program's copies.
    EXPECT_EQ(Workspace::shared().runningApplications().size(), 1u);
    // There is no fixture here to do it, and the made-up process would stay for later tests.
    ProcessTable::shared().reset();
}
