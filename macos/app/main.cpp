// Nelva's entry: the application with its delegate, run until it terminates (the status menu's quit
// entry, a second instance, SIGINT or SIGTERM).
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/program/AppDelegate.h"
#include "macos/device/IMainViewController.h"
#include "macos/platform/Application.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/DispatchTimer.h"
#include "macos/platform/ProcessTable.h"

namespace {

// The system runs the handler on whichever thread it picks (the kit's timer thread, say), not on the
// main queue that reads the flag: only a lock-free atomic serves both sides.
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnStopSignal(int) { g_stopRequested.store(true); }

}  // namespace

int main()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // The program, unlike a test, sees the machine's processes: a second instance, a running log-in item.
    mk::ProcessTable::shared().setListsSystemProcesses(true);

    // The device link reports to the central controller, made on its first call.
    KMBSetMainViewControllerProvider(&MainViewController::provide);

    // Lives until the process ends, as the interface resource's delegate would.
    auto* delegate = new AppDelegate();
    mk::Application& application = mk::Application::shared();
    application.setDelegate(delegate);

    // A signal handler may only set a flag; the main queue looks at it.
    mk::DispatchTimer stopCheck(mk::DispatchQueue::main());
    stopCheck.setEventHandler([&application] {
        if (g_stopRequested.load()) application.terminate();
    });
    stopCheck.setTimer(100, 100);
    stopCheck.resume();
    application.run();

    // The device library's threads are never stopped: they end with the process, before any static
    // object they use is destroyed.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
