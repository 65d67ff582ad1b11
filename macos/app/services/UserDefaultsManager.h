// Reads of the user defaults with a default for a missing key, and the table of every key the
// program stores: its stored form and its default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "macos/platform/Value.h"

inline constexpr char kActionDefaultPresenterKey[] = "kActionDefaultPresenterKey";
inline constexpr char kActionDefaultMouseKey[] = "kActionDefaultMouseKey";
inline constexpr char kFastActionDefaultKey[] = "kFastActionDefaultKey";
inline constexpr char kShouldFunctionsInitNew[] = "kShouldFunctionsInitNew";
inline constexpr char kSearchlightRadioPercent[] = "kSearchlightRadioPercent";
inline constexpr char kSearchlightHeightPercent[] = "kSearchlightHeightPercent";
inline constexpr char kSearchlightAlpha[] = "kSearchlightAlpha";
inline constexpr char kSearchlightCenterState[] = "kSearchlightCenterState";
inline constexpr char kSearchlightHoldState[] = "kSearchlightHoldState";
inline constexpr char kLaserColor[] = "kLaserColor";
inline constexpr char kLaserHoldState[] = "kLaserHoldState";
inline constexpr char kMagnifyRadioPercent[] = "kMagnifyRadioPercent";
inline constexpr char kMagnifyHeightPercent[] = "kMagnifyHeightPercent";
inline constexpr char kMagnifyScaleType[] = "kMagnifyScaleType";
inline constexpr char kMagnifyAlpha[] = "kMagnifyAlpha";
inline constexpr char kMagnifyCenterState[] = "kMagnifyCenterState";
inline constexpr char kMagnifyHoldState[] = "kMagnifyHoldState";
inline constexpr char kPostilLineWidth[] = "kPostilLineWidth";
inline constexpr char kPostilLineColorType[] = "kPostilLineColorType";
inline constexpr char kPostilMouseSpeed[] = "kPostilMouseSpeed";
inline constexpr char kAdvancedWebpageForPresenterKey[] = "kAdvancedWebpageForPresenterKey";
inline constexpr char kAdvancedWebpageForMouseKey[] = "kAdvancedWebpageForMouseKey";
inline constexpr char kAdvancedCustomFunctionForPresenterKey[] = "kAdvancedCustomFunctionForPresenterKey";
inline constexpr char kAdvancedCustomFunctionForMouseKey[] = "kAdvancedCustomFunctionForMouseKey";
inline constexpr char kAdvancedTypeSelectedForPresenter[] = "kAdvancedTypeSelectedForPresenter";
inline constexpr char kAdvancedTypeSelectedForMouse[] = "kAdvancedTypeSelectedForMouse";
inline constexpr char kSettingMouseSpeed[] = "kSettingMouseSpeed";
inline constexpr char kSettingShockproofnessType[] = "kSettingShockproofnessType";
inline constexpr char kTimerType[] = "kTimerType";
inline constexpr char kTimerShakeTime[] = "kTimerShakeTime";
inline constexpr char kAboutUpdateAutoStatus[] = "kAboutUpdateAutoStatus";
inline constexpr char kTimerSoundForMouse[] = "kTimerSoundForMouse";
inline constexpr char kEmptyColorTypeKey[] = "kEmptyColorTypeKey";
inline constexpr char kEmptyColorTypeKeyForMouse[] = "kEmptyColorTypeKeyForMouse";
inline constexpr char kEmptyBackGroundImageKey[] = "kEmptyBackGroundImageKey";
inline constexpr char kEmptyBackGroundImageKeyForMouse[] = "kEmptyBackGroundImageKeyForMouse";
inline constexpr char kIsAnimationEnd[] = "kIsAnimationEnd";
// The signing team a mirroring program must carry to be launched.
inline constexpr char kLumavexionTeamIdentifier[] = "kLumavexionTeamIdentifier";

// How a key's value is stored.
enum class UserDefaultsForm {
    ActionList,       // array of dictionaries, one per key-action row
    UnsignedInteger,  // unsigned number
    Integer,          // signed number
    Double,           // double-precision number
    Boolean,          // Boolean number, read back as an integer
    Text,
    KeyCodes,  // array of numbers: virtual key codes, modifiers first
};

struct UserDefaultsKey {
    const char* key;
    UserDefaultsForm form;
    // Null where a missing key means "none".
    mk::Value defaultValue;
};

class UserDefaultsManager {
public:
    // The stored number as a single-precision value, widened; the default, unchanged, when missing.
    static double floatValueForKey(const std::string& key, double defaultValue);
    static double doubleValueForKey(const std::string& key, double defaultValue);
    static int64_t intValueForKey(const std::string& key, int64_t defaultValue);
    static mk::Value objectForKey(const std::string& key, const mk::Value& defaultValue);

    // Every key the program stores, in one table.
    static const std::vector<UserDefaultsKey>& keys();
    // Null for a key outside the table.
    static const UserDefaultsKey* keyInfo(const std::string& key);
    // The table's default; null for "none" and for keys outside the table.
    static mk::Value defaultValueForKey(const std::string& key);
};
