// The macOS version the program believes it runs on (NSProcessInfo's operatingSystemVersion), for the
// behaviour that depends on it. Headless there is no such system: 13.0.0 unless a test sets another.
#pragma once

namespace mk {

struct OperatingSystemVersion {
    int major = 13;
    int minor = 0;
    int patch = 0;
};

class SystemVersion {
public:
    static OperatingSystemVersion current();
    static void setCurrent(OperatingSystemVersion version);
    // isOperatingSystemAtLeastVersion.
    static bool isAtLeast(int major, int minor, int patch = 0);
};

}  // namespace mk
