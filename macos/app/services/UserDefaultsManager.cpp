/*
 * Reads settings with a fallback given by the caller, and keeps one table of the known keys with
 * their value forms and built-in defaults. The two halves are separate: the readers go straight to
 * UserDefaultsUtils and never consult the table, so a default listed there takes effect only where
 * a caller asks for it through keys, keyInfo or defaultValueForKey. A changed default therefore
 * has to be matched wherever a fallback is passed by hand.
 */
#include "macos/app/services/UserDefaultsManager.h"

#include "macos/app/services/ConfigurationModel.h"
#include "macos/app/services/UserDefaultsUtils.h"

namespace {

// Mouse, spotlight, laser, magnifier, annotation, each switched on.
mk::Value BuiltInActionList()
{
    std::vector<std::shared_ptr<ConfigurationModel>> rows;
    // The bounds are both included, and the rows come out in numeric order of the types. A type
    // added between the two joins both built-in lists by itself.
    for (uint64_t type = ConfigurationModel::kActionMouse; type <= ConfigurationModel::kActionPostil;
         ++type) {
        auto row = std::make_shared<ConfigurationModel>();
        row->setActionType(type);
        row->setStatus(true);
        rows.push_back(row);
    }
    return mk::Value(ConfigurationModel::dictionariesFromRows(rows));
}

// A stored object that has no number in it (an array under a number key) reads as missing.
bool HoldsNumber(const mk::Value& v) { return v.isNumber() || v.isString(); }

}  // namespace

// The fallback is for a missing or non-numeric object only; a stored 0 is returned as 0. The value
// passes through floatValue before it is widened, so for full double precision use
// doubleValueForKey.
double UserDefaultsManager::floatValueForKey(const std::string& key, double defaultValue)
{
    const mk::Value v = UserDefaultsUtils::objectForKey(key);
    return HoldsNumber(v) ? static_cast<double>(v.floatValue()) : defaultValue;
}

double UserDefaultsManager::doubleValueForKey(const std::string& key, double defaultValue)
{
    const mk::Value v = UserDefaultsUtils::objectForKey(key);
    return HoldsNumber(v) ? v.doubleValue() : defaultValue;
}

// A stored string is accepted as well and left to integerValue to convert, so text without digits
// does not bring the fallback.
int64_t UserDefaultsManager::intValueForKey(const std::string& key, int64_t defaultValue)
{
    const mk::Value v = UserDefaultsUtils::objectForKey(key);
    return HoldsNumber(v) ? v.integerValue() : defaultValue;
}

mk::Value UserDefaultsManager::objectForKey(const std::string& key, const mk::Value& defaultValue)
{
    const mk::Value v = UserDefaultsUtils::objectForKey(key);
    // Only null counts as missing here. A stored value of an unexpected type is handed on, and the
    // caller has to check it.
    return v.isNull() ? defaultValue : v;
}

// The table is filled once, on the first call, and C++ makes that safe when several threads arrive
// together. The localized names keep the language of that moment.
const std::vector<UserDefaultsKey>& UserDefaultsManager::keys()
{
    using F = UserDefaultsForm;
    // Built on first use: the action lists carry localized names.
    static const std::vector<UserDefaultsKey> table = {
        {kActionDefaultPresenterKey, F::ActionList, BuiltInActionList()},
        {kActionDefaultMouseKey, F::ActionList, BuiltInActionList()},
        {kFastActionDefaultKey, F::UnsignedInteger, 2},
        {kShouldFunctionsInitNew, F::Integer, 1},
        {kSearchlightRadioPercent, F::Double, 1.0},
        {kSearchlightHeightPercent, F::Double, 0.65},
        {kSearchlightAlpha, F::Double, 0.75},
        {kSearchlightCenterState, F::Boolean, false},
        {kSearchlightHoldState, F::Boolean, false},
        {kLaserColor, F::UnsignedInteger, 0},
        {kLaserHoldState, F::Boolean, false},
        {kMagnifyRadioPercent, F::Double, 1.0},
        {kMagnifyHeightPercent, F::Double, 0.65},
        {kMagnifyScaleType, F::UnsignedInteger, 1},
        {kMagnifyAlpha, F::Double, 0.75},
        {kMagnifyCenterState, F::Boolean, false},
        {kMagnifyHoldState, F::Boolean, false},
        {kPostilLineWidth, F::Double, 6.0},
        {kPostilLineColorType, F::UnsignedInteger, 3},
        {kPostilMouseSpeed, F::Integer, 50},
        {kAdvancedWebpageForPresenterKey, F::Text, ""},
        {kAdvancedWebpageForMouseKey, F::Text, ""},
        {kAdvancedCustomFunctionForPresenterKey, F::KeyCodes, mk::Value()},
        {kAdvancedCustomFunctionForMouseKey, F::KeyCodes, mk::Value()},
        {kAdvancedTypeSelectedForPresenter, F::UnsignedInteger, 0},
        {kAdvancedTypeSelectedForMouse, F::UnsignedInteger, 1},
        {kSettingMouseSpeed, F::Integer, 80},
        {kSettingShockproofnessType, F::UnsignedInteger, 70},
        {kTimerType, F::UnsignedInteger, 0},
        {kTimerShakeTime, F::Double, 1000.0},
        {kAboutUpdateAutoStatus, F::Boolean, true},
        {kTimerSoundForMouse, F::Boolean, true},
        {kEmptyColorTypeKey, F::UnsignedInteger, 1},
        {kEmptyColorTypeKeyForMouse, F::UnsignedInteger, 1},
        {kEmptyBackGroundImageKey, F::Text, mk::Value()},
        {kEmptyBackGroundImageKeyForMouse, F::Text, mk::Value()},
        // Written, never read.
        {kIsAnimationEnd, F::Boolean, mk::Value()},
        // The maker's team, which signs the mirroring program.
        {kLumavexionTeamIdentifier, F::Text, "K7QV3M9RXA"},
    };
    return table;
}

// Compares key by key from the top, so the first match would win if a key were listed twice. The
// pointer leads into the static table and stays valid while the program runs; the caller must not
// free it.
const UserDefaultsKey* UserDefaultsManager::keyInfo(const std::string& key)
{
    for (const UserDefaultsKey& k : keys()) {
        if (key == k.key) return &k;
    }
    return nullptr;
}

// An unknown key gives null, and so does a known one listed without a default, such as
// kIsAnimationEnd. To tell the two apart, ask keyInfo.
mk::Value UserDefaultsManager::defaultValueForKey(const std::string& key)
{
    const UserDefaultsKey* k = keyInfo(key);
    return k ? k->defaultValue : mk::Value();
}
