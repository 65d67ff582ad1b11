#include "macos/platform/LibraryFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace mk {

namespace {

std::mutex g_libraryMutex;
std::string g_libraryOverride;
std::string g_homeOverride;

}  // namespace

std::string LibraryFolder::path()
{
    {
        std::lock_guard<std::mutex> lock(g_libraryMutex);
        if (!g_libraryOverride.empty()) return g_libraryOverride;
    }
    if (const char* env = std::getenv("NELVA_LIBRARY_DIR"); env && *env) return env;
    return homeDirectory() + "/Library";
}

void LibraryFolder::setPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    g_libraryOverride = path;
}

std::string LibraryFolder::homeDirectory()
{
    {
        std::lock_guard<std::mutex> lock(g_libraryMutex);
        if (!g_homeOverride.empty()) return g_homeOverride;
    }
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

void LibraryFolder::setHomeDirectory(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    g_homeOverride = path;
}

bool LibraryFolder::ensureDirectory(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

}  // namespace mk
