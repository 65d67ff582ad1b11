#include "macos/platform/MainThreadChecker.h"

#include <mutex>

#include "macos/platform/MainLoop.h"
#include "macos/platform/SystemLog.h"

namespace mk {

namespace {

std::mutex& HandlerMutex()
{
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

MainThreadChecker::Handler& CurrentHandler()
{
    static MainThreadChecker::Handler* handler = new MainThreadChecker::Handler();
    return *handler;
}

}  // namespace

void MainThreadChecker::check(const char* api)
{
    if (MainLoop::isMainThread()) return;
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = CurrentHandler();
    }
    if (handler) {
        handler(api);
    } else {
        SystemLog::log("Main Thread Checker: UI API called on a background thread: %s", api);
    }
}

void MainThreadChecker::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(HandlerMutex());
    CurrentHandler() = std::move(handler);
}

}  // namespace mk
