// A preferences file as the user defaults find it at start: read it, use it, write it back, read it
// again. Damaged files are kept aside and the store starts afresh.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "macos/platform/SystemLog.h"
#include "macos/platform/UserDefaults.h"

namespace {

std::filesystem::path g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "nelva-defaults-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    g_folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
    });
    // A damaged file is logged each time; the fuzzer meets thousands.
    mk::SystemLog::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::filesystem::remove_all(g_folder);
    std::filesystem::create_directories(g_folder);
    const std::string path = (g_folder / "com.korva.Nelva.plist").string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        mk::UserDefaults defaults(path);
        // The file's nesting was counted short of what libplist built (see property_list).
        if (defaults.dictionaryRepresentation().empty() &&
            mk::SystemLog::count("PropertyList: nesting of") > 0) {
            std::abort();
        }
        for (const auto& [key, value] : defaults.dictionaryRepresentation()) {
            (void)defaults.integerForKey(key);
            (void)defaults.floatForKey(key);
            (void)defaults.stringForKey(key);
            (void)defaults.stringArrayForKey(key);
        }
        defaults.setInteger(50, "kPostilMouseSpeed");
        if (!defaults.synchronize()) std::abort();
    }
    mk::UserDefaults again(path);
    if (again.integerForKey("kPostilMouseSpeed") != 50) std::abort();
    return 0;
}
