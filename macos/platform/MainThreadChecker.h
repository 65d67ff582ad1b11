// Catches interface changes made off the main thread: windows, views and the status bar belong to the
// main thread, and a change from elsewhere is a race with the main queue. The program logs each one;
// a test installs a handler that fails.
#pragma once

#include <functional>
#include <string>

namespace mk {

class MainThreadChecker {
public:
    using Handler = std::function<void(const std::string& api)>;

    // Called at the top of every interface change; does nothing on the main thread.
    static void check(const char* api);
    // Null goes back to the log line.
    static void setHandler(Handler handler);
};

}  // namespace mk
