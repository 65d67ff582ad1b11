#include "macos/platform/Locale.h"

#include <cstdlib>
#include <mutex>

namespace mk {

namespace {

std::mutex g_localeMutex;
std::string g_localeOverride;

std::string FromEnvironment()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        std::string s(v);
        s = s.substr(0, s.find_first_of(".@"));
        if (s.empty() || s == "C" || s == "POSIX") continue;
        return s;
    }
    return "en_US";
}

}  // namespace

std::string Locale::currentIdentifier()
{
    {
        std::lock_guard<std::mutex> lock(g_localeMutex);
        if (!g_localeOverride.empty()) return g_localeOverride;
    }
    return FromEnvironment();
}

std::string Locale::currentLanguageCode()
{
    const std::string id = currentIdentifier();
    return id.substr(0, id.find_first_of("_-"));
}

void Locale::setCurrentIdentifier(const std::string& identifier)
{
    std::lock_guard<std::mutex> lock(g_localeMutex);
    g_localeOverride = identifier;
}

}  // namespace mk
