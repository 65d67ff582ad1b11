// One row of the key-action list: which action, whether the user switched it on, whether this device's
// configuration allows it. Stored as a dictionary keyed by the property names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "macos/platform/Value.h"

class ConfigurationModel {
public:
    // Action types.
    static constexpr uint64_t kActionMouse = 0;
    static constexpr uint64_t kActionSearchlight = 1;
    static constexpr uint64_t kActionLaser = 2;
    static constexpr uint64_t kActionMagnify = 3;
    static constexpr uint64_t kActionPostil = 4;

    bool status() const { return status_; }
    void setStatus(bool status) { status_ = status; }
    bool isActionEnable() const { return isActionEnable_; }
    void setIsActionEnable(bool enable) { isActionEnable_ = enable; }
    uint64_t actionType() const { return actionType_; }
    void setActionType(uint64_t type) { actionType_ = type; }
    // The localized name of the action type, whatever was stored; "" for an unknown type.
    std::string actionName() const;
    void setActionName(const std::string& name) { actionName_ = name; }

    // A new row with every property copied through its accessors, so its stored name is the
    // localized one of now.
    std::shared_ptr<ConfigurationModel> copy() const;
    std::shared_ptr<ConfigurationModel> mutableCopy() const { return copy(); }

    // Keys "actionType", "status", "isActionEnable", "actionName", values from the getters.
    mk::Value::Dictionary toDictionary() const;
    // Each property that the dictionary names is set from it; the others keep their initial value.
    static std::shared_ptr<ConfigurationModel> fromDictionary(const mk::Value::Dictionary& dictionary);
    static mk::Value::Array dictionariesFromRows(
        const std::vector<std::shared_ptr<ConfigurationModel>>& rows);
    // Elements that are not dictionaries are skipped; a value that is no array gives no rows.
    static std::vector<std::shared_ptr<ConfigurationModel>> rowsFromDictionaries(const mk::Value& array);

private:
    bool status_ = false;
    bool isActionEnable_ = false;
    uint64_t actionType_ = 0;
    std::string actionName_;
};
