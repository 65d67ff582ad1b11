// Looks up the program's texts by key in the bundle's string table.
#pragma once

#include <cstdint>
#include <string>

class LanguageManager {
public:
    // A key without an entry answers the key itself.
    static std::string localizedStringWithKey(const std::string& key);
    // The text of "local_language" as a whole number; 0 when it is not one.
    static int64_t localLanguage();
    // The identifier of the user's current locale.
    static std::string localDisplayName();
};

// Marks a text key kept in a table for a later lookup, so that the check of the string tables finds
// it as it finds the literal keys of localizedStringWithKey.
constexpr const char* TextKey(const char* key) { return key; }
