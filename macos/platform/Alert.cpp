/*
 * Runs an alert without a screen: runModal records what would be shown, lets the installed
 * callback choose a button and turns that index into a return code. The callback and the record
 * are process-wide and share one mutex.
 */
#include "macos/platform/Alert.h"

#include <mutex>

#include "macos/platform/MainThreadChecker.h"

namespace mk {

namespace {

std::mutex g_alertMutex;
Alert::User g_user;
std::vector<Alert::Shown> g_shown;

}  // namespace

std::vector<std::string> Alert::buttonTitles() const
{
    if (buttonTitles_.empty()) return {"OK"};
    return buttonTitles_;
}

int64_t Alert::runModal()
{
    MainThreadChecker::check("-[NSAlert runModal]");
    const std::vector<std::string> buttons = buttonTitles();
    User user;
    {
        std::lock_guard<std::mutex> lock(g_alertMutex);
        g_shown.push_back({alertStyle, messageText, informativeText, buttons});
        // The callback is copied so it can run after the lock is released; it may then call shown
        // or setUser, which take the same non-recursive mutex.
        user = g_user;
    }
    if (!user) return kCancelReturn;
    const size_t pressed = user(*this);
    // With no button added the list still holds "OK": index 0 answers 1000, index 1 cancels.
    if (pressed >= buttons.size()) return kCancelReturn;
    return kFirstButtonReturn + static_cast<int64_t>(pressed);
}

void Alert::setUser(User user)
{
    std::lock_guard<std::mutex> lock(g_alertMutex);
    g_user = std::move(user);
}

std::vector<Alert::Shown> Alert::shown()
{
    std::lock_guard<std::mutex> lock(g_alertMutex);
    return g_shown;
}

void Alert::reset()
{
    std::lock_guard<std::mutex> lock(g_alertMutex);
    g_user = nullptr;
    g_shown.clear();
}

}  // namespace mk
