#include "macos/app/services/MyFileManager.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "macos/platform/CommandRunner.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/SystemLog.h"

namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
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
    const mk::CommandResult result = mk::CommandRunner::run(arguments);
    if (result.succeeded()) {
        mk::SystemLog::log("%s", "(null)");
        return true;
    }
    mk::SystemLog::log("{NSAppleScriptErrorMessage = %s; NSAppleScriptErrorNumber = %d;}",
                       Quoted(result.errorText).c_str(), result.status);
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
    // cp merges a folder into one of the same name; the item of that name is replaced instead, so
    // nothing of an older copy survives.
    std::error_code ignored;
    const fs::path name = fs::path(sourcePath).lexically_normal().filename();
    if (fs::is_directory(destinationPath, ignored) && Exists(sourcePath) && !name.empty() && name != "." &&
        name != "..") {
        const fs::path target = fs::path(destinationPath) / name;
        if (Exists(target.string()) && !fs::equivalent(target, sourcePath, ignored))
            fs::remove_all(target, ignored);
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
