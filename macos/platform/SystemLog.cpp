#include "macos/platform/SystemLog.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

#include "core/KMBSingleton.h"

namespace mk {

namespace {

constexpr size_t kKeptLines = 10000;

struct LogState {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool echo = true;
};

LogState& State() { return KMBSingleton<LogState>::Shared(); }

}  // namespace

void SystemLog::log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(n));
    }
    va_end(args);
    write(line);
}

void SystemLog::write(const std::string& line)
{
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.echo) std::fprintf(stderr, "Nelva[%d] %s\n", static_cast<int>(getpid()), line.c_str());
    s.lines.push_back(line);
    if (s.lines.size() > kKeptLines) s.lines.pop_front();
}

std::vector<std::string> SystemLog::lines()
{
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::vector<std::string>(s.lines.begin(), s.lines.end());
}

size_t SystemLog::count(const std::string& text)
{
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    size_t n = 0;
    for (const std::string& line : s.lines) {
        if (line.find(text) != std::string::npos) ++n;
    }
    return n;
}

void SystemLog::setEcho(bool echo)
{
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.echo = echo;
}

}  // namespace mk
