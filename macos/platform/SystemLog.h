// The system log (what NSLog writes to): every line goes to standard error and is kept in a bounded
// history that tests read.
#pragma once

#include <string>
#include <vector>

namespace mk {

class SystemLog {
public:
    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void write(const std::string& line);
    // Oldest first; at most the last 10000 lines.
    static std::vector<std::string> lines();
    // How many kept lines contain the text.
    static size_t count(const std::string& text);
    static void setEcho(bool echo);
};

}  // namespace mk
