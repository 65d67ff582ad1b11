// Class-level access to the application's user defaults; every write is synchronised at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "macos/platform/Value.h"

class UserDefaultsUtils {
public:
    // Null when missing.
    static mk::Value objectForKey(const std::string& key);
    // A null value removes the key.
    static void setObject(const mk::Value& value, const std::string& key);
    static void setBool(bool flag, const std::string& key);
    static void setFloat(float value, const std::string& key);
    static void setDouble(double value, const std::string& key);

    static std::optional<std::string> stringForKey(const std::string& key);
    static float floatForKey(const std::string& key);
    static double doubleForKey(const std::string& key);
    static bool boolForKey(const std::string& key);
    static std::optional<mk::Value::Dictionary> dictionaryForKey(const std::string& key);
    static std::optional<mk::Value::Data> dataForKey(const std::string& key);
    static std::optional<std::vector<std::string>> stringArrayForKey(const std::string& key);
};
