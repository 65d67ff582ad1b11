/*
 * Carries the launch through on the main thread and then keeps the window and the status-bar item
 * in step. A launch that finds another instance stops early; otherwise property lists and the
 * log-in item are prepared in the program's folder, and the two answers from that step decide what
 * is copied on into the launch-agents folder. The window, the device link and the status item
 * follow in that order. Afterwards the status item, its menu and later activations share one path
 * that shows the window, while closing merely hides it.
 */
#include "macos/app/program/AppDelegate.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/MyFileManager.h"
#include "macos/device/KMBHidThreadManager.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/CommandRunner.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/ProcessTable.h"
#include "macos/platform/PropertyList.h"
#include "macos/platform/RegularFile.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/Workspace.h"

namespace {

namespace fs = std::filesystem;

std::string ProgramFolder() { return MyFileManager::libraryPath() + "/Presenter"; }
std::string LaunchAgentsFolder() { return MyFileManager::libraryPath() + "/LaunchAgents"; }

// Follows links: a link to a file counts, while a dangling link, a folder or a failed lookup does
// not.
bool IsFile(const std::string& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

// Looks at the entry itself without following it, so even a dangling link counts as present.
bool ExistsAtAll(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool EnsureProgramFolder() { return mk::LibraryFolder::ensureDirectory(ProgramFolder()); }

bool SameBytes(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    // A failed size query yields the largest possible value. One failure therefore differs from
    // any real size, and two failures compare equal but leave ec set, so both end in false.
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
    // Far above the log-in item's size.
    constexpr uint64_t kMaxBytes = 256ULL << 20;
    const std::optional<std::string> first = mk::RegularFile::contents(a.string(), kMaxBytes);
    const std::optional<std::string> second = mk::RegularFile::contents(b.string(), kMaxBytes);
    // Two failed reads must not pass as equal, hence the check of both before the contents.
    return first && second && *first == *second;
}

// Whether two items (files, or folders with everything in them) hold the same.
bool SameItem(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    const fs::file_status sa = fs::symlink_status(a, ec);
    const fs::file_status sb = fs::symlink_status(b, ec);
    if (ec || sa.type() != sb.type()) return false;
    // Links are compared by the target they name, not by what lies behind it.
    if (fs::is_symlink(sa)) return fs::read_symlink(a, ec) == fs::read_symlink(b, ec);
    // Permissions count too: a copy that lost its executable bit differs even when its bytes
    // match.
    if (fs::is_regular_file(sa)) return SameBytes(a, b) && sa.permissions() == sb.permissions();
    if (!fs::is_directory(sa)) return false;
    std::vector<fs::path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(a, ec))
        names.push_back(entry.path().filename());
    if (ec) return false;
    // Equal counts, together with every name of a being matched in b, prove that the folders hold
    // the same set. With {x, y} against {x, y, z} the names alone would all match; the counts 2
    // and 3 reveal the extra entry.
    size_t others = 0;
    for (fs::directory_iterator it(b, ec), end; !ec && it != end; it.increment(ec)) ++others;
    if (ec || others != names.size()) return false;
    return std::all_of(names.begin(), names.end(),
                       [&](const fs::path& name) { return SameItem(a / name, b / name); });
}

}  // namespace

void AppDelegate::applicationDidFinishLaunching()
{
    count_ = 0;

    const std::string identifier = mk::Bundle::main().bundleIdentifier();
    // The threshold is 2 because this instance is counted as well. Returning here leaves the
    // launch agents untouched and mainVC_ null.
    if (mk::Workspace::shared().countOfApplicationsWithBundleIdentifier(identifier) >= 2) {
        mk::SystemLog::log("You can only run an instance and close the program");
        mk::Application::shared().terminate();
        return;
    }

    const bool app = appLaunchAgentsScript();
    const bool server = serverLaunchAgentsScript();
    if (app || server) {
        installLaunchAgents(app, server);
        startLoginItem();
    }

    // The controller, its services and the main window exist before the device library can deliver
    // a report: the first report of a receiver already plugged in must find them.
    mainVC_ = &MainViewController::sharedInstance();
    std::shared_ptr<mk::Window> mainWindow = window();
    InitKMBControler();

    mainWindow->center();
    mainWindow->orderOut();
    mk::Application::shared().setDelegate(this);
    addMenuStatusBar();
    mainWindow->miniaturize();
}

// False means there is nothing to install, either because the agent is already in place or because
// preparing it failed; the caller treats both alike.
bool AppDelegate::appLaunchAgentsScript()
{
    const std::string identifier = mk::Bundle::main().bundleIdentifier();
    const std::string destination = LaunchAgentsFolder() + "/" + identifier + ".plist";
    mk::SystemLog::log("dstLaunchPath : %s", destination.c_str());
    if (IsFile(destination)) return false;
    if (!EnsureProgramFolder()) return false;

    const std::string resource = mk::Bundle::main().pathForResource(identifier, "plist");
    if (!MyFileManager::copyFileFromPath(resource, ProgramFolder())) return false;

    const std::string prepared = ProgramFolder() + "/" + identifier + ".plist";
    std::optional<mk::Value> plist = mk::PropertyList::readFile(prepared);
    if (!plist || !plist->isDictionary()) return false;
    // The bundled list serves as a template: its other keys survive, and these three are set for
    // this copy of the program.
    mk::Value::Dictionary entries = *plist->asDictionary();
    entries["RunAtLoad"] = true;
    entries["Label"] = identifier;
    // launchd passes each array element as one argument, so a path with spaces needs no quoting.
    entries["ProgramArguments"] =
        mk::Value::Array{mk::Bundle::main().executablePath(), "-runMode", "autoLaunched"};
    return mk::PropertyList::writeFile(prepared, mk::Value(std::move(entries)));
}

// The answer speaks for the property list alone. The log-in item is checked and refreshed first,
// even when its agent is already installed and the answer is false.
bool AppDelegate::serverLaunchAgentsScript()
{
    if (!EnsureProgramFolder()) return false;

    const std::string bundled =
        mk::Bundle::main().bundlePath() + "/Contents/Library/LoginItems/" + kLoginItemName;
    const std::string placed = ProgramFolder() + "/" + kLoginItemName;
    // A copy left by an older version is replaced, so the log-in item started below is this one's.
    if (!ExistsAtAll(placed) || (ExistsAtAll(bundled) && !SameItem(bundled, placed))) {
        MyFileManager::copyFileFromPath(bundled, ProgramFolder());
    }

    if (ExistsAtAll(LaunchAgentsFolder() + "/" + kLoginItemLabel + ".plist")) return false;

    const std::string prepared = ProgramFolder() + "/" + kLoginItemLabel + ".plist";
    if (ExistsAtAll(prepared)) MyFileManager::removeFileWithPath(prepared);
    const bool copied = MyFileManager::copyFileFromPath(
        mk::Bundle::main().pathForResource(kLoginItemLabel, "plist"), ProgramFolder());
    if (!copied) mk::SystemLog::log("server.list copy to library failed!");
    return copied;
}

// Called with at least one flag true. Both flags give six commands; app alone gives five, and the
// last three then work on the log-in item's agent already in the folder.
void AppDelegate::installLaunchAgents(bool app, bool server)
{
    // Per-user agents need no administrator: each line runs as the user, every path one argument.
    const std::string agents = LaunchAgentsFolder();
    const std::string serverAgent = agents + "/" + kLoginItemLabel + ".plist";
    std::vector<mk::CommandRunner::Arguments> lines;
    lines.push_back({"/bin/mkdir", "-p", "--", agents});
    if (app) {
        lines.push_back({"/bin/cp", "--",
                         ProgramFolder() + "/" + mk::Bundle::main().bundleIdentifier() + ".plist", agents});
    }
    if (server)
        lines.push_back({"/bin/cp", "--", ProgramFolder() + "/" + kLoginItemLabel + ".plist", agents});
    // launchd refuses a property list that group or others may write, so both bits are cleared
    // before the load.
    lines.push_back({"/bin/chmod", "--", "g-w", serverAgent});
    lines.push_back({"/bin/chmod", "--", "o-w", serverAgent});
    // Only the log-in item's agent is loaded now; launchd picks up the program's own at the next
    // log-in. The -w also lifts a disabled mark.
    lines.push_back({"/bin/launchctl", "load", "-w", serverAgent});
    // As a script would, every line runs whatever the one before answered.
    for (const mk::CommandRunner::Arguments& line : lines) mk::CommandRunner::run(line);
}

void AppDelegate::startLoginItem()
{
    // Must start at zero, since runningProcesse only adds to it. Coming after the load, the count
    // also sees an item launchd has already started, which avoids a second one.
    int64_t running = 0;
    runningProcesse(kLoginItemName, running);
    const std::string placed = ProgramFolder() + "/" + kLoginItemName;
    if (running == 0 && ExistsAtAll(placed)) mk::CommandRunner::launch({placed});
}

// Matches the whole name, case included. An unreadable or empty process table leaves count as it
// was.
void AppDelegate::runningProcesse(const std::string& processName, int64_t& count)
{
    const std::optional<std::vector<mk::ProcessRecord>> processes = mk::ProcessTable::shared().processes();
    if (!processes || processes->empty()) return;
    for (auto it = processes->rbegin(); it != processes->rend(); ++it) {
        const std::string name = getProcessNameWithPid(it->pid);
        if (name.empty() || std::to_string(it->pid).empty()) continue;
        if (name == processName) ++count;
    }
}

std::string AppDelegate::getProcessNameWithPid(int32_t pid)
{
    // The kernel answers into a 4096-byte buffer.
    std::string name = mk::ProcessTable::shared().nameOfProcess(pid);
    // 4095 characters plus the terminating zero fill the 4096 bytes.
    if (name.size() > 4095) name.resize(4095);
    return name;
}

std::shared_ptr<mk::Window> AppDelegate::window()
{
    // Later calls return the same window, so its callbacks are set just once. They hold a plain
    // this, so the delegate must outlive the window.
    if (window_) return window_;
    window_ = std::make_shared<mk::Window>(mk::Rect(0, 0, 846, 688), mk::Window::kStyleTitled |
                                                                         mk::Window::kStyleClosable |
                                                                         mk::Window::kStyleMiniaturizable);
    window_->setTitle(LanguageManager::localizedStringWithKey("app_name"));
    window_->setContentView(MainViewController::sharedInstance().view());
    window_->setShouldClose([this](mk::Window& w) { return windowShouldClose(w); });
    window_->setWillMiniaturize([this](mk::Window&) { windowWillMiniaturize(); });
    window_->setLevel(mk::Window::kNormalLevel);
    mk::Application::shared().setMainWindow(window_);
    return window_;
}

void AppDelegate::addMenuStatusBar()
{
    statusItem_ = mk::StatusBar::system().statusItemWithLength(mk::StatusBar::kVariableLength);
    if (std::shared_ptr<mk::Button> button = statusItem_->button()) {
        button->setImage("korva_icon");
        button->setAction([this](mk::Control&) { statusBarButtonClicked(); });
    }
    auto menu = std::make_shared<mk::Menu>();
    menu->addItemWithTitle(LanguageManager::localizedStringWithKey("open_main_ui"),
                           [this](mk::MenuItem&) { statusBarButtonClicked(); });
    menu->addItem(mk::MenuItem::separatorItem());
    menu->addItemWithTitle(LanguageManager::localizedStringWithKey("tray_close"),
                           [this](mk::MenuItem&) { quitApp(); });
    statusItem_->setMenu(menu);
}

void AppDelegate::statusBarButtonClicked()
{
    std::shared_ptr<mk::Window> mainWindow = window();
    // Only a hidden window is centred; a visible one stays where the user put it and is just
    // brought forward.
    if (!mainWindow->isVisible()) {
        mainWindow->center();
        mainWindow->makeKeyAndOrderFront();
    }
    mainWindow->orderFrontRegardless();
}

// Closing the window does not end the program, so the menu needs this entry.
void AppDelegate::quitApp() { mk::Application::shared().terminate(); }

// The first call finds count_ at 0 and only raises it to 1; the second finds 1 and shows the
// window.
void AppDelegate::applicationWillBecomeActive()
{
    mk::SystemLog::log("applicationWillBecomeActive");
    // The launch's own activation shows nothing; every later one brings the window back.
    if (count_++ >= 1) statusBarButtonClicked();
}

// False refuses the close, so the window survives hidden and the status item can show it again.
// The controller is told before anything disappears.
bool AppDelegate::windowShouldClose(mk::Window& closing)
{
    if (mainVC_) mainVC_->windowWillClose();
    mk::Application::shared().hide();
    closing.orderOut();
    return false;
}

void AppDelegate::windowWillMiniaturize()
{
    if (mainVC_) mainVC_->windowWillMiniaturize();
}
