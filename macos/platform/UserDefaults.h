// The per-application user defaults: typed values kept in memory and persisted, on synchronize, in
// the property-list file <Library>/Preferences/<bundle identifier>.plist.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "macos/platform/Value.h"

namespace mk {

class UserDefaults {
public:
    // The application's store. When the Library folder or the bundle identifier changed since the
    // last call, the old store is written and a fresh one is read from the new file.
    static std::shared_ptr<UserDefaults> standard();
    // Writes and forgets the shared store; the next standard() reads its file again.
    static void resetStandard();
    static std::string standardPath();

    explicit UserDefaults(std::string plistPath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& path() const { return path_; }

    // Null when missing.
    Value objectForKey(const std::string& key) const;
    // A null value removes the key.
    void setObject(const Value& value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(int64_t value, const std::string& key);
    void setFloat(float value, const std::string& key);
    void setDouble(double value, const std::string& key);

    // Typed reads with the store's coercions: numbers and texts convert, anything else reads 0 or none.
    std::optional<std::string> stringForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    std::optional<Value::Array> arrayForKey(const std::string& key) const;
    std::optional<Value::Dictionary> dictionaryForKey(const std::string& key) const;
    std::optional<Value::Data> dataForKey(const std::string& key) const;
    // Only when every element is a text.
    std::optional<std::vector<std::string>> stringArrayForKey(const std::string& key) const;
    Value::Dictionary dictionaryRepresentation() const;

    // Writes pending changes to the file; true when the file holds the store afterwards.
    bool synchronize();
    bool hasUnsavedChanges() const;

private:
    const std::string path_;
    mutable std::mutex mutex_;
    Value::Dictionary values_;
    bool dirty_ = false;
};

}  // namespace mk
