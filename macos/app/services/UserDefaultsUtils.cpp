#include "macos/app/services/UserDefaultsUtils.h"

#include "macos/platform/UserDefaults.h"

namespace {

void WriteThrough(const mk::Value& value, const std::string& key)
{
    auto defaults = mk::UserDefaults::standard();
    defaults->setObject(value, key);
    defaults->synchronize();
}

}  // namespace

mk::Value UserDefaultsUtils::objectForKey(const std::string& key)
{
    return mk::UserDefaults::standard()->objectForKey(key);
}

void UserDefaultsUtils::setObject(const mk::Value& value, const std::string& key)
{
    WriteThrough(value, key);
}
void UserDefaultsUtils::setBool(bool flag, const std::string& key) { WriteThrough(mk::Value(flag), key); }
void UserDefaultsUtils::setFloat(float value, const std::string& key) { WriteThrough(mk::Value(value), key); }
void UserDefaultsUtils::setDouble(double value, const std::string& key)
{
    WriteThrough(mk::Value(value), key);
}

std::optional<std::string> UserDefaultsUtils::stringForKey(const std::string& key)
{
    return mk::UserDefaults::standard()->stringForKey(key);
}

float UserDefaultsUtils::floatForKey(const std::string& key)
{
    return mk::UserDefaults::standard()->floatForKey(key);
}

double UserDefaultsUtils::doubleForKey(const std::string& key)
{
    return mk::UserDefaults::standard()->doubleForKey(key);
}

bool UserDefaultsUtils::boolForKey(const std::string& key)
{
    return mk::UserDefaults::standard()->boolForKey(key);
}

std::optional<mk::Value::Dictionary> UserDefaultsUtils::dictionaryForKey(const std::string& key)
{
    return mk::UserDefaults::standard()->dictionaryForKey(key);
}

std::optional<mk::Value::Data> UserDefaultsUtils::dataForKey(const std::string& key)
{
    return mk::UserDefaults::standard()->dataForKey(key);
}

std::optional<std::vector<std::string>> UserDefaultsUtils::stringArrayForKey(const std::string& key)
{
    return mk::UserDefaults::standard()->stringArrayForKey(key);
}
