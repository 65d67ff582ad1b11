// The application delegate: the start-up sequence before the central controller exists (one
// instance, the launch agents and the log-in item, the device library, the main window and the
// status-bar item), and keeping the main window out of the way afterwards. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "macos/platform/Application.h"
#include "macos/platform/StatusBar.h"
#include "macos/platform/Window.h"

class MainViewController;

class AppDelegate final : public mk::ApplicationDelegate {
public:
    // The log-in item's launch-agent label.
    static constexpr const char* kLoginItemLabel = "com.korva.Tribunet";
    // The log-in item's file name, in the bundle and in the program's folder.
    static constexpr const char* kLoginItemName = "Tribunet";

    AppDelegate() = default;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching() override;
    void applicationWillBecomeActive() override;
    void applicationWillTerminate() override {}

    // Prepares the program's launch-agent property list when its agent is missing; yes when the copy
    // in the program's folder is ready.
    bool appLaunchAgentsScript();
    // Places the log-in item and its property list when the log-in item's agent is missing; yes when
    // the property list is ready.
    bool serverLaunchAgentsScript();
    // Adds to count the number of running processes with the name.
    static void runningProcesse(const std::string& processName, int64_t& count);
    // The kernel's name of the process.
    static std::string getProcessNameWithPid(int32_t pid);

    // The main window, made on first use.
    std::shared_ptr<mk::Window> window();
    void addMenuStatusBar();
    void statusBarButtonClicked();
    void quitApp();

    // The main window's delegate.
    bool windowShouldClose(mk::Window& window);
    void windowWillMiniaturize();
    void windowDidBecomeMain() {}

    int64_t count() const { return count_; }
    std::shared_ptr<mk::StatusItem> statusItem() const { return statusItem_; }

private:
    // Copies the prepared property lists into the launch-agents folder and loads the log-in item's
    // agent, as the user.
    void installLaunchAgents(bool app, bool server);
    void startLoginItem();

    int64_t count_ = 0;
    std::shared_ptr<mk::Window> window_;
    MainViewController* mainVC_ = nullptr;
    std::shared_ptr<mk::StatusItem> statusItem_;
};
