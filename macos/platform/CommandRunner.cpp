/*
 * Runs tools from argument vectors, either waiting for the result or leaving the child to a reaper
 * thread. Both entry points first go through Intercept, which records the command and lets a
 * handler answer in its place; only then is the path checked and a process spawned. A waited
 * launchctl command goes to Launchd instead of Spawn. The history and the handler share one state,
 * guarded by its mutex.
 */
#include "macos/platform/CommandRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>

#include "core/KMBSingleton.h"
#include "core/KMBThread.h"
#include "macos/platform/Launchd.h"

extern char** environ;

namespace mk {

namespace {

const char kLaunchctl[] = "/bin/launchctl";

struct RunnerState {
    std::mutex mutex;
    std::vector<CommandRunner::Record> history;
    CommandRunner::Handler handler;
};

RunnerState& State() { return KMBSingleton<RunnerState>::Shared(); }

// Records the command and answers the test's handler, if any.
std::optional<CommandResult> Intercept(const CommandRunner::Arguments& arguments, bool waited)
{
    // The handler is copied under the lock and called after its release, so a handler may call
    // history or run again without deadlocking on the mutex.
    CommandRunner::Handler handler;
    {
        RunnerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.history.push_back({arguments, waited});
        handler = state.handler;
    }
    if (handler) return handler(arguments, waited);
    return std::nullopt;
}

bool OpenPipe(int fds[2])
{
#if defined(__linux__)
    // Close-on-exec keeps both ends out of other children; a write end held open elsewhere would
    // keep the reader in Spawn from seeing the end.
    return pipe2(fds, O_CLOEXEC) == 0;
#else
    if (pipe(fds) != 0) return false;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

std::vector<char*> Argv(const CommandRunner::Arguments& arguments)
{
    std::vector<char*> argv;
    // The pointers borrow the strings' own storage, so the arguments must outlive the returned
    // vector and stay unchanged.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

void TrimLineEnds(std::string& text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
}

CommandResult Spawn(const CommandRunner::Arguments& arguments)
{
    std::vector<char*> argv = Argv(arguments);
    int errorPipe[2] = {-1, -1};
    if (!OpenPipe(errorPipe)) return {-1, "pipe: " + std::generic_category().message(errno)};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing to answer a prompt with, and only the error text is of interest.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The duplicate does not inherit close-on-exec, so the child keeps its standard error while
    // the original ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end must go before the loop below, or read would never report the end
    // of the pipe.
    close(errorPipe[1]);

    std::string errorText;
    char buffer[512];
    // Drained before waitpid: a tool that writes more than the pipe holds would block, and the
    // parent would wait for its exit forever.
    for (;;) {
        const ssize_t n = read(errorPipe[0], buffer, sizeof(buffer));
        if (n > 0) {
            errorText.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(errorPipe[0]);
    // posix_spawn returns its error number, so errno is not consulted, and there is no child to
    // wait for.
    if (spawned != 0) return {-1, std::string(argv[0]) + ": " + std::generic_category().message(spawned)};

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    TrimLineEnds(errorText);
    // An exit with 3 answers 3; a child ended by a signal answers -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errorText};
}

}  // namespace

CommandResult CommandRunner::run(const Arguments& arguments)
{
    if (std::optional<CommandResult> answer = Intercept(arguments, true)) return *answer;
    if (arguments.empty() || arguments[0].empty() || arguments[0][0] != '/')
        return {-1, "not an absolute tool path"};
    if (arguments[0] == kLaunchctl) {
        // The tool's own path is dropped: {"/bin/launchctl", "list"} passes on {"list"}.
        return Launchd::shared().launchctl(Arguments(arguments.begin() + 1, arguments.end()));
    }
    return Spawn(arguments);
}

bool CommandRunner::launch(const Arguments& arguments)
{
    if (std::optional<CommandResult> answer = Intercept(arguments, false)) return answer->succeeded();
    if (arguments.empty() || arguments[0].empty() || arguments[0][0] != '/') return false;
    std::vector<char*> argv = Argv(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    // The child outlives nothing of ours; only its exit status needs collecting. The caller does not
    // wait, so the reaper is let go (and counted until the child has ended). With no thread to spare
    // the child still runs; it is only left uncollected.
    KMBThread reaper;
    // The pid is captured by value, so the thread needs nothing from this frame after launch
    // returns.
    reaper.Start("mk.reap", [pid](KMBThread&) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    });
    reaper.LetRun();
    return true;
}

std::vector<CommandRunner::Record> CommandRunner::history()
{
    RunnerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.history;
}

void CommandRunner::clearHistory()
{
    RunnerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.history.clear();
}

void CommandRunner::setHandler(Handler handler)
{
    RunnerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.handler = std::move(handler);
}

}  // namespace mk
