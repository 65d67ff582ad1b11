#include "macos/platform/SystemVersion.h"

#include <mutex>
#include <tuple>

namespace mk {

namespace {

std::mutex g_versionMutex;
OperatingSystemVersion g_version;

}  // namespace

OperatingSystemVersion SystemVersion::current()
{
    std::lock_guard<std::mutex> lock(g_versionMutex);
    return g_version;
}

void SystemVersion::setCurrent(OperatingSystemVersion version)
{
    std::lock_guard<std::mutex> lock(g_versionMutex);
    g_version = version;
}

bool SystemVersion::isAtLeast(int major, int minor, int patch)
{
    const OperatingSystemVersion v = current();
    return std::tie(v.major, v.minor, v.patch) >= std::tie(major, minor, patch);
}

}  // namespace mk
