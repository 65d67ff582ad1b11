/*
 * Converts action rows to and from the dictionaries they are stored as, and looks up each action's
 * display name. The type decides the name: actionName() asks LanguageManager on every call and
 * ignores the stored text. Lists pass through dictionariesFromRows and rowsFromDictionaries, which
 * keep the order and drop entries they cannot use.
 */
#include "macos/app/services/ConfigurationModel.h"

#include "macos/app/services/LanguageManager.h"

std::string ConfigurationModel::actionName() const
{
    switch (actionType_) {
        case kActionMouse:
            return LanguageManager::localizedStringWithKey("function_choose_mouse");
        case kActionSearchlight:
            return LanguageManager::localizedStringWithKey("function_choose_searchlight");
        case kActionLaser:
            return LanguageManager::localizedStringWithKey("function_choose_laser");
        case kActionMagnify:
            return LanguageManager::localizedStringWithKey("function_choose_magnify");
        case kActionPostil:
            return LanguageManager::localizedStringWithKey("function_choose_postil");
        default:
            return std::string();
    }
}

std::shared_ptr<ConfigurationModel> ConfigurationModel::copy() const
{
    auto row = std::make_shared<ConfigurationModel>();
    row->setActionType(actionType());
    row->setStatus(status());
    row->setIsActionEnable(isActionEnable());
    row->setActionName(actionName());
    return row;
}

// The keys must stay equal to those fromDictionary looks up, or a saved property falls back to its
// initial value on loading.
mk::Value::Dictionary ConfigurationModel::toDictionary() const
{
    return mk::Value::Dictionary{
        {"actionType", mk::Value(actionType())},
        {"status", mk::Value(status())},
        {"isActionEnable", mk::Value(isActionEnable())},
        {"actionName", mk::Value(actionName())},
    };
}

std::shared_ptr<ConfigurationModel> ConfigurationModel::fromDictionary(
    const mk::Value::Dictionary& dictionary)
{
    auto row = std::make_shared<ConfigurationModel>();
    // A missing key and a null value both give nullptr, so an empty dictionary still yields a row:
    // type 0, both switches off. The pointer refers into the dictionary and is used only during
    // this call.
    auto find = [&](const char* key) -> const mk::Value* {
        auto it = dictionary.find(key);
        return it == dictionary.end() || it->second.isNull() ? nullptr : &it->second;
    };
    if (const mk::Value* v = find("actionType")) row->setActionType(v->unsignedValue());
    if (const mk::Value* v = find("status")) row->setStatus(v->boolValue());
    if (const mk::Value* v = find("isActionEnable")) row->setIsActionEnable(v->boolValue());
    // Has no effect on what actionName() returns: a dictionary with type 2 and any name still
    // shows the localized laser name.
    if (const mk::Value* v = find("actionName")) row->setActionName(v->stringValue());
    return row;
}

mk::Value::Array ConfigurationModel::dictionariesFromRows(
    const std::vector<std::shared_ptr<ConfigurationModel>>& rows)
{
    mk::Value::Array out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        // Null rows are left out, so the result can be shorter than the input and its indexes need
        // not match.
        if (row) out.emplace_back(row->toDictionary());
    }
    return out;
}

std::vector<std::shared_ptr<ConfigurationModel>> ConfigurationModel::rowsFromDictionaries(
    const mk::Value& array)
{
    std::vector<std::shared_ptr<ConfigurationModel>> rows;
    const mk::Value::Array* items = array.asArray();
    if (!items) return rows;
    for (const mk::Value& item : *items) {
        // fromDictionary always makes a row, so the list holds no null pointers.
        if (const mk::Value::Dictionary* d = item.asDictionary()) rows.push_back(fromDictionary(*d));
    }
    return rows;
}
