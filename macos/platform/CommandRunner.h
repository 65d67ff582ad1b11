// Runs command-line tools for the program: the scripting service's shell commands and child processes.
// Always argument vectors, never shell text, so a path with blanks or quotes stays one argument; always
// as the user. "/bin/launchctl" goes to the kit's launchd model (Launchd), so nothing is loaded into
// a real launchd here. Every command is recorded for tests; a test may also answer commands itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mk {

struct CommandResult {
    // The exit status; -1 when the tool could not be started or did not exit normally.
    int status = -1;
    // What the tool wrote to its standard error, without the trailing line ends.
    std::string errorText;
    bool succeeded() const { return status == 0; }
};

class CommandRunner {
public:
    using Arguments = std::vector<std::string>;

    // Runs the tool (arguments[0], an absolute path) with no standard input and waits for it.
    static CommandResult run(const Arguments& arguments);
    // Starts the tool as a child process and does not wait (the kit reaps it); false when it could not
    // be started.
    static bool launch(const Arguments& arguments);

    struct Record {
        Arguments arguments;
        // run (true) or launch (false).
        bool waited = false;
    };
    static std::vector<Record> history();
    static void clearHistory();

    // A test's answer to a command in place of running it; none lets the command run. A launch
    // counts as started when the answer succeeded. Null removes the handler.
    using Handler = std::function<std::optional<CommandResult>(const Arguments& arguments, bool waited)>;
    static void setHandler(Handler handler);
};

}  // namespace mk
