#include "macos/platform/UserDefaults.h"

#include <filesystem>

#include "macos/platform/Bundle.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/PropertyList.h"
#include "macos/platform/SystemLog.h"

namespace mk {

namespace {

std::mutex g_standardMutex;
std::shared_ptr<UserDefaults> g_standard;

}  // namespace

std::string UserDefaults::standardPath()
{
    return LibraryFolder::path() + "/Preferences/" + Bundle::main().bundleIdentifier() + ".plist";
}

std::shared_ptr<UserDefaults> UserDefaults::standard()
{
    const std::string path = standardPath();
    std::lock_guard<std::mutex> lock(g_standardMutex);
    if (!g_standard || g_standard->path() != path) {
        if (g_standard) g_standard->synchronize();
        g_standard = std::make_shared<UserDefaults>(path);
    }
    return g_standard;
}

void UserDefaults::resetStandard()
{
    std::lock_guard<std::mutex> lock(g_standardMutex);
    if (g_standard) g_standard->synchronize();
    g_standard.reset();
}

UserDefaults::UserDefaults(std::string plistPath) : path_(std::move(plistPath))
{
    // A missing file is an empty store, as for a new user.
    std::error_code error;
    if (!std::filesystem::exists(path_, error)) return;
    if (auto root = PropertyList::readFile(path_)) {
        if (const Value::Dictionary* d = root->asDictionary()) {
            values_ = *d;
            return;
        }
    }
    // The next write would replace a damaged file and every setting still in it: keep it for the user.
    std::string aside = path_ + ".damaged";
    for (int n = 1; std::filesystem::exists(aside, error) && n < 100; ++n) {
        aside = path_ + ".damaged." + std::to_string(n);
    }
    std::filesystem::rename(path_, aside, error);
    if (error) {
        SystemLog::log("UserDefaults: %s cannot be read and cannot be kept aside (%s); starting afresh",
                       path_.c_str(), error.message().c_str());
    } else {
        SystemLog::log("UserDefaults: %s cannot be read; kept as %s, starting afresh", path_.c_str(),
                       aside.c_str());
    }
}

UserDefaults::~UserDefaults() = default;

Value UserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    return it == values_.end() ? Value() : it->second;
}

void UserDefaults::setObject(const Value& value, const std::string& key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (value.isNull()) {
        if (values_.erase(key)) dirty_ = true;
        return;
    }
    values_[key] = value;
    dirty_ = true;
}

void UserDefaults::removeObjectForKey(const std::string& key) { setObject(Value(), key); }
void UserDefaults::setBool(bool value, const std::string& key) { setObject(Value(value), key); }
void UserDefaults::setInteger(int64_t value, const std::string& key) { setObject(Value(value), key); }
void UserDefaults::setFloat(float value, const std::string& key) { setObject(Value(value), key); }
void UserDefaults::setDouble(double value, const std::string& key) { setObject(Value(value), key); }

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    if (v.isString() || v.isNumber()) return v.stringValue();
    return std::nullopt;
}

int64_t UserDefaults::integerForKey(const std::string& key) const { return objectForKey(key).integerValue(); }
float UserDefaults::floatForKey(const std::string& key) const { return objectForKey(key).floatValue(); }
double UserDefaults::doubleForKey(const std::string& key) const { return objectForKey(key).doubleValue(); }
bool UserDefaults::boolForKey(const std::string& key) const { return objectForKey(key).boolValue(); }

std::optional<Value::Array> UserDefaults::arrayForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    if (const Value::Array* a = v.asArray()) return *a;
    return std::nullopt;
}

std::optional<Value::Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    if (const Value::Dictionary* d = v.asDictionary()) return *d;
    return std::nullopt;
}

std::optional<Value::Data> UserDefaults::dataForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    if (const Value::Data* d = v.asData()) return *d;
    return std::nullopt;
}

std::optional<std::vector<std::string>> UserDefaults::stringArrayForKey(const std::string& key) const
{
    const Value v = objectForKey(key);
    const Value::Array* a = v.asArray();
    if (!a) return std::nullopt;
    std::vector<std::string> out;
    for (const Value& item : *a) {
        const std::string* s = item.asString();
        if (!s) return std::nullopt;
        out.push_back(*s);
    }
    return out;
}

Value::Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return values_;
}

bool UserDefaults::synchronize()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dirty_) return true;
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    if (!folder.empty() && !LibraryFolder::ensureDirectory(folder)) return false;
    if (!PropertyList::writeFile(path_, Value(values_))) return false;
    dirty_ = false;
    return true;
}

bool UserDefaults::hasUnsavedChanges() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return dirty_;
}

}  // namespace mk
