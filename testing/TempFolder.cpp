/*
 * Makes a new folder in the constructor and deletes it with its contents in the destructor. The
 * narrow string forms go through Narrow, which on Windows converts the wide path to the ANSI code
 * page.
 */
#include "testing/TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Narrow(const fs::path& path)
{
#ifdef _WIN32
    // libstdc++ gives UTF-8 here; the A functions want the ANSI code page.
    const std::wstring& wide = path.native();
    // WideCharToMultiByte fails on a length of 0, so an empty path is answered here.
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    // The first call only measures. As the length is given explicitly, no terminator is counted
    // and out gets exactly the converted bytes.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
#else
    return path.string();
#endif
}

}  // namespace

TempFolder::TempFolder()
{
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    const fs::path base = fs::temp_directory_path();
    // Parallel test programs share the temporary folder: take only a folder this call made.
    for (int attempt = 0;; ++attempt) {
        fs::path candidate =
            base / ("nelva-test-" + std::to_string(seed()) + "-" + std::to_string(counter++));
        // False means the folder already existed, so another name is tried; other failures throw.
        if (fs::create_directory(candidate)) {
            path_ = std::move(candidate);
            return;
        }
        if (attempt == 100) {
            throw fs::filesystem_error("no fresh temporary folder", candidate,
                                       std::make_error_code(std::errc::file_exists));
        }
    }
}

TempFolder::~TempFolder()
{
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempFolder::string() const { return Narrow(path_); }

std::string TempFolder::string(const fs::path& name) const { return Narrow(child(name)); }
