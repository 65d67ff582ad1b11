/*
 * Keeps the application's flags, main window and delegate behind one mutex and takes them through
 * launch, activation and termination. run goes through finishLaunching and activate to
 * MainLoop::run, and looks between the steps whether the application has terminated meanwhile. The
 * delegate is called with the mutex released, because it may call back into this object and the
 * mutex is not recursive.
 */
#include "macos/platform/Application.h"

#include "core/KMBSingleton.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/MainThreadChecker.h"

namespace mk {

Application& Application::shared() { return KMBSingleton<Application>::Shared(); }

std::shared_ptr<Window> Application::mainWindow() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mainWindow_;
}

void Application::setMainWindow(std::shared_ptr<Window> window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    mainWindow_ = std::move(window);
}

void Application::setDelegate(ApplicationDelegate* delegate)
{
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = delegate;
}

ApplicationDelegate* Application::delegate() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return delegate_;
}

void Application::run()
{
    finishLaunching();
    if (isTerminated()) return;
    activate();
    // The delegate can also terminate from applicationWillBecomeActive; the main loop is then not
    // entered.
    if (isTerminated()) return;
    MainLoop::run();
}

void Application::finishLaunching()
{
    MainThreadChecker::check("Application::finishLaunching");
    if (ApplicationDelegate* d = delegate()) d->applicationDidFinishLaunching();
}

void Application::activate()
{
    MainThreadChecker::check("Application::activate");
    ApplicationDelegate* d = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (active_) return;
        d = delegate_;
    }
    // active_ is still false during this call, so a delegate that asks isActive here is told
    // false.
    if (d) d->applicationWillBecomeActive();
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = true;
    hidden_ = false;
}

void Application::deactivate()
{
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = false;
}

bool Application::isActive() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

void Application::hide()
{
    MainThreadChecker::check("Application::hide");
    std::lock_guard<std::mutex> lock(mutex_);
    hidden_ = true;
    active_ = false;
}

void Application::unhide()
{
    std::lock_guard<std::mutex> lock(mutex_);
    hidden_ = false;
}

bool Application::isHidden() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return hidden_;
}

void Application::terminate()
{
    ApplicationDelegate* d = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (terminated_) return;
        // Set before the delegate is told, so a terminate called from within
        // applicationWillTerminate returns above instead of recursing.
        terminated_ = true;
        d = delegate_;
    }
    if (d) d->applicationWillTerminate();
    // Comes last, so the delegate has finished its work before the loop is told to end.
    MainLoop::stop();
}

bool Application::isTerminated() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return terminated_;
}

void Application::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = nullptr;
    active_ = false;
    hidden_ = false;
    terminated_ = false;
}

}  // namespace mk
