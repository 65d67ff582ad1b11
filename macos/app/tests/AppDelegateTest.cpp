/*
 * Starts the application delegate in a temporary folder tree and checks what each launch leaves
 * behind, from copied and loaded agents to the window, the status menu and the device connection.
 * A test arranges files, processes or running applications, calls Launch, then compares the
 * recorded commands, the files on disk and the simulated launchd with what it expects. The
 * platform objects are process-wide, so the fixture points them at its own folder before a test
 * and resets them afterwards in a deliberate order. Counts from shared logs and the status bar are
 * therefore compared with a value taken beforehand, not with zero.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/program/AppDelegate.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/device/tests/DeviceTestSupport.h"
#include "macos/platform/Application.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/CommandRunner.h"
#include "macos/platform/Launchd.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ProcessTable.h"
#include "macos/platform/PropertyList.h"
#include "macos/platform/Screen.h"
#include "macos/platform/StatusBar.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/Workspace.h"

namespace {

namespace fs = std::filesystem;
using Arguments = mk::CommandRunner::Arguments;

// Each serves as launchd label and, with ".plist" added, as the file name in the bundle's
// Resources, in the Presenter folder and in LaunchAgents, so the three places have to agree.
const char kApp[] = "com.korva.Nelva";
const char kServer[] = "com.korva.Tribunet";

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates missing parent folders and replaces earlier content. The stream is a temporary that
// closes at the end of its statement, so the file is complete when the function returns.
void Write(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Start-up in a temporary Library folder, from a bundle in a temporary folder, with the device
// library over a receiver-less HID stand-in. The log-in item is never really started: its launch is
// answered and recorded.
class AppDelegateTest : public DeviceLinkTest {
protected:
    void SetUp() override
    {
        DeviceLinkTest::SetUp();
        // Kept because this path belongs to the running test program and has to be put back after
        // the test.
        savedExecutable_ = mk::Bundle::main().executablePath();
        bundle_ = dir_ + "/Apps/Nelva.app";
        mk::Bundle::main().setBundlePath(bundle_);
        mk::Bundle::main().setResourcePath(bundle_ + "/Contents/Resources");
        mk::Bundle::main().setExecutablePath(bundle_ + "/Contents/MacOS/Nelva");
        fs::create_directories(bundle_ + "/Contents/Resources");
        // The template has a wrong label and neither RunAtLoad nor ProgramArguments. The
        // first-start test can thus tell that the delegate sets the label, adds those two keys and
        // keeps ProcessType, which makes four keys.
        ASSERT_TRUE(mk::PropertyList::writeFile(
            bundle_ + "/Contents/Resources/" + kApp + ".plist",
            mk::Value(mk::Value::Dictionary{{"Label", "placeholder"}, {"ProcessType", "Interactive"}})));
        ASSERT_TRUE(mk::PropertyList::writeFile(bundle_ + "/Contents/Resources/" + kServer + ".plist",
                                                mk::Value(mk::Value::Dictionary{{"Label", kServer}})));
        Write(LoginItemInBundle(), "#!/bin/sh\nexit 0\n");
        fs::permissions(LoginItemInBundle(), fs::perms::owner_all);
        UseLibrary(dir_);

        // One screen of known size makes the centred window frame predictable.
        mk::Screen::setScreens({mk::Screen(mk::Rect(0, 0, 1440, 900))});
        mk::Application::shared().reset();
        mk::CommandRunner::clearHistory();
        // A command started without waiting is answered with exit status 0, which keeps the log-in
        // item from running. Waited commands get no answer here and take the runner's own way,
        // since the tests look at the files that mkdir, cp and chmod leave.
        mk::CommandRunner::setHandler([](const Arguments&, bool waited) -> std::optional<mk::CommandResult> {
            if (!waited) return mk::CommandResult{0, ""};
            return std::nullopt;
        });
        // The status bar outlives a single test, so later checks are relative to this count.
        statusItems_ = mk::StatusBar::system().items().size();
        // Another copy of this test program is no instance of Nelva: each test says what runs beside it.
        mk::Workspace::shared().setFindsOtherInstances(false);
    }

    void TearDown() override
    {
        // The controller the start-up made sends through the library: its threads end first.
        if (auto* shared = static_cast<MainViewController*>(MainViewController::provide())) {
            shared->stopDeviceThreads();
        }
        // The library was started by the delegate, not by the fixture.
        started_ = hid_.Inits() > 0;
        // The flag has to be set before this call. A launch that quits early, as in the
        // second-instance test, leaves the library uninitialised and the flag false.
        DeviceLinkTest::TearDown();
        // The controller the start-up made, with its services' timers and its watchdog, goes too.
        MainViewController::releaseShared();
        // Lets work still queued on the main loop finish before the delegates' status items and
        // the platform state go.
        mk::MainLoop::runUntilIdle();
        for (auto& delegate : delegates_) {
            if (delegate->statusItem()) mk::StatusBar::system().removeStatusItem(delegate->statusItem());
        }
        // The application was given a plain pointer to the delegate. It stays valid here, because
        // delegates_ is destroyed with the fixture, after this method.
        mk::Application::shared().reset();
        mk::Application::shared().setMainWindow(nullptr);
        mk::CommandRunner::setHandler(nullptr);
        mk::CommandRunner::clearHistory();
        mk::Launchd::shared().reset();
        mk::Workspace::shared().reset();
        mk::ProcessTable::shared().reset();
        mk::Bundle::main().setBundlePath("");
        mk::Bundle::main().setResourcePath("");
        mk::Bundle::main().setExecutablePath(savedExecutable_);
        mk::Screen::setScreens({});
    }

    // Keeps the fixture's path and the platform's in step, so that Presenter and Agent name the
    // folder a launch writes to. Call it before Launch.
    void UseLibrary(const std::string& library)
    {
        library_ = library;
        mk::LibraryFolder::setPath(library);
    }

    // One launch of the program: a fresh delegate, as a new process would make.
    AppDelegate& Launch()
    {
        // Earlier delegates are kept when a test launches twice. Each is held by its own pointer,
        // so a returned reference stays valid when the vector grows.
        delegates_.push_back(std::make_unique<AppDelegate>());
        AppDelegate& delegate = *delegates_.back();
        mk::Application::shared().setDelegate(&delegate);
        mk::Application::shared().finishLaunching();
        return delegate;
    }

    // The source of the log-in item; the copy under Presenter is the one that gets started.
    std::string LoginItemInBundle() const { return bundle_ + "/Contents/Library/LoginItems/Tribunet"; }
    std::string Presenter(const std::string& name) const { return library_ + "/Presenter/" + name; }
    std::string Agent(const std::string& label) const
    {
        return library_ + "/LaunchAgents/" + label + ".plist";
    }

    // The waited flag splits the history in two: installation steps are waited for, the start of
    // the log-in item is not.
    static std::vector<Arguments> Commands(bool waited)
    {
        std::vector<Arguments> out;
        for (const auto& record : mk::CommandRunner::history()) {
            if (record.waited == waited) out.push_back(record.arguments);
        }
        return out;
    }
    // The installation's lines: what the delegate ran, without the file manager's copy fallbacks.
    std::vector<Arguments> InstallLines() const
    {
        std::vector<Arguments> out;
        for (const Arguments& line : Commands(true)) {
            // The installer's own cp lines have "--" as second argument, so only the recursive
            // copies are dropped. The size test protects lines that consist of a program alone.
            if (line.size() > 1 && line[1] == "-R") continue;
            out.push_back(line);
        }
        return out;
    }

    // The exact lines in order. The arguments choose only the cp lines; mkdir, both chmod lines
    // and the load are expected in any installation. With app true and server false that makes
    // five lines, with both true six. The "--" ends the options, so a path beginning with a dash
    // is still taken as a path.
    std::vector<Arguments> ExpectedLines(bool app, bool server) const
    {
        const std::string agents = library_ + "/LaunchAgents";
        std::vector<Arguments> lines{{"/bin/mkdir", "-p", "--", agents}};
        if (app) lines.push_back({"/bin/cp", "--", Presenter(std::string(kApp) + ".plist"), agents});
        if (server) lines.push_back({"/bin/cp", "--", Presenter(std::string(kServer) + ".plist"), agents});
        lines.push_back({"/bin/chmod", "--", "g-w", Agent(kServer)});
        lines.push_back({"/bin/chmod", "--", "o-w", Agent(kServer)});
        lines.push_back({"/bin/launchctl", "load", "-w", Agent(kServer)});
        return lines;
    }

    std::string bundle_;
    std::string library_;
    std::string savedExecutable_;
    size_t statusItems_ = 0;
    std::vector<std::unique_ptr<AppDelegate>> delegates_;
};

}  // namespace

TEST_F(AppDelegateTest, FirstStartInstallsBothAgentsAndStartsTheLoginItemOnce)
{
    Launch();

    // The program's agent, read back by another plist reader.
    const std::string script =
        "import plistlib, sys\n"
        "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "assert d['RunAtLoad'] is True, d\n"
        "assert d['Label'] == sys.argv[2], d\n"
        "assert d['ProgramArguments'] == [sys.argv[3], '-runMode', 'autoLaunched'], d\n"
        "assert d['ProcessType'] == 'Interactive', d\n"
        "assert len(d) == 4, d\n";
    // With -c, Python puts the further arguments at sys.argv[1] onwards: the agent file, the
    // expected label and the expected executable. A failed assert ends with a non-zero status and
    // prints the dictionary.
    const mk::CommandResult check = mk::CommandRunner::run(
        {"/usr/bin/python3", "-c", script, Agent(kApp), kApp, bundle_ + "/Contents/MacOS/Nelva"});
    EXPECT_TRUE(check.succeeded()) << check.errorText;
    // The log-in item's agent is copied byte for byte, unlike the program's own, which is
    // rewritten.
    EXPECT_EQ(Read(Agent(kServer)), Read(bundle_ + "/Contents/Resources/" + kServer + ".plist"));
    struct stat agent = {};
    ASSERT_EQ(stat(Agent(kServer).c_str(), &agent), 0);
    // Both bits have to be off, the result of the g-w and o-w steps.
    EXPECT_EQ(agent.st_mode & (S_IWGRP | S_IWOTH), 0u);

    // Only the log-in item's agent is loaded; the program's own waits for the next log-in.
    ASSERT_EQ(mk::Launchd::shared().loadedJobs().size(), 1u);
    EXPECT_EQ(mk::Launchd::shared().loadedJobs()[0].label, kServer);
    EXPECT_TRUE(mk::Launchd::shared().loadedJobs()[0].enabledPersistently);

    EXPECT_EQ(Read(Presenter("Tribunet")), Read(LoginItemInBundle()));
    EXPECT_EQ(Commands(false), std::vector<Arguments>{{Presenter("Tribunet")}});
    EXPECT_GE(hid_.Inits(), 1);

    // A second start with both agents present installs and starts nothing.
    mk::CommandRunner::clearHistory();
    Launch();
    // The whole history is empty, so mkdir, chmod and the load are skipped too, not just the
    // copies.
    EXPECT_TRUE(mk::CommandRunner::history().empty());
    EXPECT_EQ(mk::Launchd::shared().loadedJobs().size(), 1u);
}

TEST_F(AppDelegateTest, PathsWithBlanksAndQuotesStayOneArgumentEach)
{
    // A blank, an apostrophe and double quotes would each break a command line put together as
    // shell text. The comparison below expects every path unquoted and in one piece.
    UseLibrary(dir_ + "/Ann O'Neil \"home\"/Library");
    Launch();
    EXPECT_EQ(InstallLines(), ExpectedLines(true, true));
    EXPECT_TRUE(fs::exists(Agent(kApp)));
    EXPECT_TRUE(fs::exists(Agent(kServer)));
    EXPECT_TRUE(mk::Launchd::shared().isLoaded(kServer));
    EXPECT_EQ(Commands(false), std::vector<Arguments>{{Presenter("Tribunet")}});
}

TEST_F(AppDelegateTest, WhatIsMissingDecidesTheLinesAndTheLoginItemStart)
{
    // The first five flags describe the state before the launch, the last three the copies and the
    // start that should follow. A folder at the agent's path counts as a missing agent, and an
    // unreadable process list counts as "not running": the last row has the process present and
    // still expects a start.
    struct Row {
        const char* name;
        bool appPresent;
        bool appIsFolder;
        bool serverPresent;
        bool running;
        bool listFails;
        bool expectApp;
        bool expectServer;
        bool expectStart;
    };
    for (const Row& row : std::vector<Row>{
             {"only the program's agent missing", false, false, true, false, false, true, false, true},
             {"the program's agent is a folder", true, true, true, false, false, true, false, true},
             {"only the log-in item's agent missing", true, false, false, false, false, false, true, true},
             {"log-in item already running", false, false, false, true, false, true, true, false},
             {"process list unreadable", false, false, false, true, true, true, true, true},
         }) {
        SCOPED_TRACE(row.name);
        // Each row gets a library of its own, so agents installed by an earlier row do not count
        // as present.
        UseLibrary(dir_ + "/" + row.name + "/Library");
        if (row.appPresent) {
            if (row.appIsFolder) {
                fs::create_directories(Agent(kApp));
            } else {
                Write(Agent(kApp), "old");
            }
        }
        // This text is no property list. The load line is still expected, but launchd gets no job
        // from it, which is why the job is expected only in rows where the agent was absent.
        if (row.serverPresent) Write(Agent(kServer), "old");
        // Zero stands for "no process added" and is tested again when the row cleans up.
        const int32_t pid = row.running ? mk::ProcessTable::shared().addProcess("Tribunet") : 0;
        mk::ProcessTable::shared().setListFails(row.listFails);
        mk::CommandRunner::clearHistory();
        // Drops the job an earlier row loaded, which would otherwise satisfy the check below.
        mk::Launchd::shared().reset();

        Launch();
        EXPECT_EQ(InstallLines(), ExpectedLines(row.expectApp, row.expectServer));
        EXPECT_EQ(Commands(false).size(), row.expectStart ? 1u : 0u);
        // The log-in item's agent is loaded whatever was copied.
        EXPECT_EQ(mk::Launchd::shared().isLoaded(kServer), !row.serverPresent);
        if (!row.appPresent) {
            // The folder row is left out, as it has appPresent set: cp does not replace a
            // directory with a file.
            EXPECT_TRUE(fs::is_regular_file(Agent(kApp)));
        }
        mk::ProcessTable::shared().setListFails(false);
        if (pid) mk::ProcessTable::shared().removeProcess(pid);
    }
}

TEST_F(AppDelegateTest, FailedPreparationsInstallNothing)
{
    // No resources at all: both preparations answer no, so nothing runs, even with no log-in item.
    fs::remove_all(bundle_ + "/Contents/Resources");
    // The log is shared by the whole process, so only the increase counts.
    const size_t failures = mk::SystemLog::count("server.list copy to library failed!");
    Launch();
    EXPECT_TRUE(InstallLines().empty());
    EXPECT_TRUE(Commands(false).empty());
    EXPECT_EQ(mk::SystemLog::count("server.list copy to library failed!"), failures + 1);
    // Not even the first step, mkdir, has run.
    EXPECT_FALSE(fs::exists(library_ + "/LaunchAgents"));
    // The start-up goes on.
    EXPECT_GE(hid_.Inits(), 1);
    EXPECT_TRUE(mk::Application::shared().mainWindow());
}

TEST_F(AppDelegateTest, AStaleLoginItemCopyIsReplacedBeforeItStarts)
{
    // The log-in item as a bundle folder; an older version left a file the new one does not have.
    fs::remove(LoginItemInBundle());
    // The item's path now becomes a folder, which is possible only because the plain file was
    // removed first.
    Write(LoginItemInBundle() + "/Contents/MacOS/Tribunet", "new");
    Write(Presenter("Tribunet/Contents/MacOS/Tribunet"), "old");
    Write(Presenter("Tribunet/Contents/Resources/stale.plist"), "stale");

    Launch();
    EXPECT_EQ(Read(Presenter("Tribunet/Contents/MacOS/Tribunet")), "new");
    // Shows that the old copy is replaced as a whole; merging the new one into it would keep this
    // folder.
    EXPECT_FALSE(fs::exists(Presenter("Tribunet/Contents/Resources")));
    EXPECT_EQ(Commands(false), std::vector<Arguments>{{Presenter("Tribunet")}});

    // The same copy is left alone.
    mk::CommandRunner::clearHistory();
    Launch();
    EXPECT_TRUE(mk::CommandRunner::history().empty());
}

TEST_F(AppDelegateTest, ASecondInstanceQuitsBeforeTouchingAnything)
{
    // The folder does not exist yet, so its absence afterwards shows that the launch wrote nothing
    // there.
    UseLibrary(dir_ + "/untouched/Library");
    const size_t logged = mk::SystemLog::count("You can only run an instance and close the program");
    mk::RunningApplication first;
    // The same identifier as the program's marks this entry as another running instance.
    first.bundleIdentifier = kApp;
    first.localizedName = "Nelva";
    mk::Workspace::shared().addRunningApplication(first);

    Launch();
    EXPECT_EQ(mk::SystemLog::count("You can only run an instance and close the program"), logged + 1);
    EXPECT_TRUE(mk::Application::shared().isTerminated());
    EXPECT_FALSE(fs::exists(dir_ + "/untouched"));
    EXPECT_TRUE(mk::CommandRunner::history().empty());
    EXPECT_EQ(hid_.Inits(), 0);
    EXPECT_FALSE(mk::Application::shared().mainWindow());
    EXPECT_EQ(mk::StatusBar::system().items().size(), statusItems_);
}

TEST_F(AppDelegateTest, MainWindowAndStatusMenu)
{
    AppDelegate& delegate = Launch();
    std::shared_ptr<mk::Window> window = mk::Application::shared().mainWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window, delegate.window());
    // Centred on the 1440 by 900 screen: (1440 - 846) / 2 = 297 and (900 - 688) / 2 = 106.
    EXPECT_EQ(window->frame(), mk::Rect(297, 106, 846, 688));
    EXPECT_EQ(window->styleMask(),
              mk::Window::kStyleTitled | mk::Window::kStyleClosable | mk::Window::kStyleMiniaturizable);
    EXPECT_EQ(window->title(), LanguageManager::localizedStringWithKey("app_name"));
    EXPECT_EQ(window->level(), mk::Window::kNormalLevel);
    // A launch leaves the window in the Dock until the user asks for it.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isMiniaturized());
    EXPECT_EQ(mk::Application::shared().delegate(), &delegate);

    std::shared_ptr<mk::StatusItem> item = delegate.statusItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(mk::StatusBar::system().items().size(), statusItems_ + 1);
    EXPECT_EQ(item->length(), mk::StatusBar::kVariableLength);
    EXPECT_EQ(item->button()->image(), "korva_icon");
    std::shared_ptr<mk::Menu> menu = item->menu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->numberOfItems(), 3u);
    EXPECT_EQ(menu->itemAtIndex(0)->title(), LanguageManager::localizedStringWithKey("open_main_ui"));
    EXPECT_TRUE(menu->itemAtIndex(1)->isSeparatorItem());
    EXPECT_EQ(menu->itemAtIndex(2)->title(), LanguageManager::localizedStringWithKey("tray_close"));
    EXPECT_EQ(menu->itemAtIndex(0)->keyEquivalent(), "");
    EXPECT_EQ(menu->itemAtIndex(2)->keyEquivalent(), "");

    // The first entry brings the window back, centred.
    window->setFrameOrigin(mk::Point{5, 5});
    EXPECT_TRUE(menu->performActionForItemAtIndex(0));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isMiniaturized());
    EXPECT_EQ(window->frame().origin, (mk::Point{297, 106}));
    // Already visible: brought to the front where it is.
    window->setFrameOrigin(mk::Point{5, 5});
    // Bringing a window to the front raises this number, so a larger value proves the click had an
    // effect although the window did not move.
    const uint64_t order = window->frontOrder();
    item->button()->performClick();
    EXPECT_EQ(window->frame().origin, (mk::Point{5, 5}));
    EXPECT_GT(window->frontOrder(), order);

    EXPECT_FALSE(mk::Application::shared().isTerminated());
    EXPECT_TRUE(menu->performActionForItemAtIndex(2));
    EXPECT_TRUE(mk::Application::shared().isTerminated());
}

TEST_F(AppDelegateTest, ClosingHidesAndLaterActivationsShowTheWindow)
{
    AppDelegate& delegate = Launch();
    std::shared_ptr<mk::Window> window = delegate.window();
    mk::Application& app = mk::Application::shared();
    const size_t logged = mk::SystemLog::count("applicationWillBecomeActive");

    // The launch's own activation shows nothing.
    app.activate();
    // The delegate counts activations: the first leaves the window alone, later ones show it.
    EXPECT_EQ(delegate.count(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isMiniaturized());

    // Re-activated from the Dock: the window comes back.
    app.deactivate();
    app.activate();
    EXPECT_EQ(delegate.count(), 2);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMiniaturized());

    // Closing hides the application; the window is ordered out, not closed.
    window->performClose();
    EXPECT_TRUE(app.isHidden());
    EXPECT_FALSE(window->isVisible());
    // The application still holds the same window, so the next activation can show it again.
    EXPECT_EQ(app.mainWindow(), window);
    app.activate();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(app.isHidden());
    // One entry for each of the three activations above, including the one that showed nothing.
    EXPECT_EQ(mk::SystemLog::count("applicationWillBecomeActive"), logged + 3);
}

TEST_F(AppDelegateTest, AReportWaitingAtStartFindsTheControllerAndItsServices)
{
    // The receiver and its state report exist before the launch, so the library finds the report
    // as soon as it starts reading.
    SimulatedReceiver& receiver = AddReceiver(KMB_PID_PRESENTER);
    receiver.SetLinkFlags(KMB_LINK_LINKED | KMB_LINK_PRESENTER);
    receiver.EmitState();
    // Registered before the launch, because the report may be read as soon as the library runs and
    // the controller is reached through this function.
    KMBSetMainViewControllerProvider(&MainViewController::provide);
    Launch();
    ASSERT_TRUE(receiver.WaitUntilRead());
    MainViewController& controller = MainViewController::sharedInstance();
    // Reading and handling the report do not happen at once, so the test polls for the connection.
    ASSERT_TRUE(WaitUntil([&] { return controller.isDeviceConnected(); }));
    EXPECT_EQ(controller.connectValue(), KMB_LINK_LINKED | KMB_LINK_PRESENTER);
    EXPECT_EQ(controller.mainService()->deviceType(), 3u);
    // The receiver answers the version request; once answered, the shared controller asks no more.
    ASSERT_TRUE(WaitUntil([&] {
        // Gives work queued on the main loop its turn at every poll.
        mk::MainLoop::runUntilIdle();
        return controller.functionSetService()->isVersionInfoRequestSuccess();
    }));
}
