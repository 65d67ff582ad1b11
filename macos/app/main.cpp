// Nelva's entry: starts the device library and runs the main loop until SIGINT or SIGTERM.
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "macos/app/MyFileManager.h"
#include "macos/device/KMBHidThreadManager.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/DispatchTimer.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

void OnStopSignal(int) { g_stopRequested = 1; }

}  // namespace

int main()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // The program's folder holds the log file.
    mk::LibraryFolder::ensureDirectory(MyFileManager::libraryPath() + "/Presenter");
    InitKMBControler();

    // A signal handler may only set a flag; the main queue looks at it.
    mk::DispatchTimer stopCheck(mk::DispatchQueue::main());
    stopCheck.setEventHandler([] {
        if (g_stopRequested) mk::MainLoop::stop();
    });
    stopCheck.setTimer(100, 100);
    stopCheck.resume();
    mk::MainLoop::run();

    // The device library's threads are never stopped: they end with the process, before any static
    // object they use is destroyed.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
