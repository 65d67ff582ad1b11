// The user's current locale, from the process environment.
#pragma once

#include <string>

namespace mk {

class Locale {
public:
    // "en_US" style; from LC_ALL, LC_MESSAGES or LANG, "en_US" when none names one.
    static std::string currentIdentifier();
    // The language part of the identifier ("en").
    static std::string currentLanguageCode();
    // Empty goes back to the environment.
    static void setCurrentIdentifier(const std::string& identifier);
};

}  // namespace mk
