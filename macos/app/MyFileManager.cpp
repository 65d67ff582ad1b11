#include "macos/app/MyFileManager.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "macos/platform/LibraryFolder.h"
#include "macos/platform/SystemLog.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool OpenPipe(int fds[2])
{
#if defined(__linux__)
    return pipe2(fds, O_CLOEXEC) == 0;
#else
    if (pipe(fds) != 0) return false;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Runs the tool with its arguments as they are, no shell in between, and logs its error information
// the way the scripting service reports it (none: "(null)"). True when it reported no error.
bool RunCommand(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int errorPipe[2] = {-1, -1};
    if (!OpenPipe(errorPipe)) {
        mk::SystemLog::log("%s",
                           "{NSAppleScriptErrorMessage = \"pipe failed\"; NSAppleScriptErrorNumber = -1;}");
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing to answer a prompt with, and only the error text is of interest.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errorPipe[1]);

    std::string errorText;
    char buffer[512];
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

    int status = 0;
    if (spawned == 0) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        errorText = std::string(argv[0]) + ": " + std::generic_category().message(spawned);
    }
    const int code = spawned != 0 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (code == 0) {
        mk::SystemLog::log("%s", "(null)");
        return true;
    }
    while (!errorText.empty() && (errorText.back() == '\n' || errorText.back() == '\r')) errorText.pop_back();
    mk::SystemLog::log("{NSAppleScriptErrorMessage = %s; NSAppleScriptErrorNumber = %d;}",
                       Quoted(errorText).c_str(), code);
    return false;
}

// The file manager's move: a rename, or across volumes a copy and then the removal of the source.
bool MoveItem(const std::string& sourcePath, const std::string& destinationPath)
{
    std::error_code ec;
    fs::rename(sourcePath, destinationPath, ec);
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) return false;
    fs::copy(sourcePath, destinationPath, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        // The source is whole: take the partial copy back so the command starts from the same state.
        std::error_code ignored;
        fs::remove_all(destinationPath, ignored);
        return false;
    }
    fs::remove_all(sourcePath, ec);
    return !ec;
}

}  // namespace

bool MyFileManager::copyFileFromPath(const std::string& sourcePath, const std::string& destinationPath)
{
    std::error_code ec;
    if (!Exists(destinationPath) && Exists(sourcePath)) {
        fs::copy(sourcePath, destinationPath, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
                 ec);
        if (!ec) return true;
    }
    return RunCommand({"/bin/cp", "-R", "--", sourcePath, destinationPath});
}

bool MyFileManager::removeFileWithPath(const std::string& path)
{
    std::error_code ec;
    if (Exists(path)) {
        fs::remove_all(path, ec);
        if (!ec) return true;
    }
    return RunCommand({"/bin/rm", "-r", "--", path});
}

bool MyFileManager::moveFileFromPath(const std::string& sourcePath, const std::string& destinationPath)
{
    if (!Exists(destinationPath) && Exists(sourcePath) && MoveItem(sourcePath, destinationPath)) return true;
    return RunCommand({"/bin/mv", "--", sourcePath + "/", destinationPath});
}

std::string MyFileManager::libraryPath()
{
    std::string path = mk::LibraryFolder::path();
    const size_t containers = path.find("/Containers/");
    if (!path.empty() && containers != std::string::npos) path.resize(containers);
    return path;
}
