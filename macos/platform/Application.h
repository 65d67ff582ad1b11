// The running application (NSApplication): its main window, its delegate, activation, hiding and
// termination. Launch, activation and termination tell the delegate, as AppKit does; a test drives
// them by hand (finishLaunching, activate, deactivate) where the program calls run.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "core/KMBSingleton.h"
#include "macos/platform/Window.h"

namespace mk {

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationWillBecomeActive() {}
    virtual void applicationWillTerminate() {}
};

class Application {
public:
    static Application& shared();

    // Null until the program makes one.
    std::shared_ptr<Window> mainWindow() const;
    void setMainWindow(std::shared_ptr<Window> window);

    // Not owned, as AppKit holds its delegate; null clears it.
    void setDelegate(ApplicationDelegate* delegate);
    ApplicationDelegate* delegate() const;

    // The program's main loop: finishes launching, activates the application (the launch's own
    // activation) and runs the main queue until terminate. Returns at once when the launch terminated.
    void run();
    // Tells the delegate applicationDidFinishLaunching.
    void finishLaunching();

    // The user or the system brings the application forward: when it was not active the delegate
    // hears applicationWillBecomeActive first; a hidden application shows again.
    void activate();
    // Another application comes forward.
    void deactivate();
    bool isActive() const;

    // Hides the application: it is no longer active, and its windows stay out of sight until it is
    // activated or one of its windows is ordered front.
    void hide();
    void unhide();
    bool isHidden() const;

    // Tells the delegate applicationWillTerminate, then ends the main loop. Nothing is torn down.
    void terminate();
    bool isTerminated() const;

    // Back to a fresh launch state: no delegate, not active, not hidden, not terminated.
    void reset();

private:
    friend class KMBSingleton<Application>;
    Application() = default;

    mutable std::mutex mutex_;
    std::shared_ptr<Window> mainWindow_;
    ApplicationDelegate* delegate_ = nullptr;
    bool active_ = false;
    bool hidden_ = false;
    bool terminated_ = false;
};

}  // namespace mk
