/*
 * Each test plays a fresh user: the fixture points the Library folder at a temporary one and drops
 * the in-memory store, so nothing set earlier in the process can answer a read. The tests write
 * through UserDefaultsUtils and read mostly through UserDefaultsManager, which falls back to the
 * default the caller hands in. Where a value has to come from the file rather than from memory,
 * Restart() stands between the write and the read.
 */
#include <gtest/gtest.h>

#include <set>

#include "macos/app/services/ConfigurationModel.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/UserDefaults.h"
#include "testing/TempFolder.h"

namespace {

class UserDefaultsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is set before the store is dropped, so whatever loads the store next finds
        // the temporary path.
        mk::LibraryFolder::setPath(folder_.string());
        mk::UserDefaults::resetStandard();
    }
    void TearDown() override
    {
        mk::UserDefaults::resetStandard();
        mk::LibraryFolder::setPath("");
    }
    // Drops the in-memory store: what the next start of the program finds in the file.
    static void Restart() { mk::UserDefaults::resetStandard(); }

    TempFolder folder_;
};

}  // namespace

TEST_F(UserDefaultsManagerTest, FreshUserReadsEveryDefaultOfTheTable)
{
    std::set<std::string> seen;
    for (const UserDefaultsKey& k : UserDefaultsManager::keys()) {
        SCOPED_TRACE(k.key);
        // insert() reports false in second when the key is already in the set, which is how a
        // duplicate row shows.
        EXPECT_TRUE(seen.insert(k.key).second) << "listed twice";
        // Nothing may be stored yet; otherwise the next check could pass on a stored value instead
        // of the default.
        EXPECT_TRUE(UserDefaultsUtils::objectForKey(k.key).isNull());
        EXPECT_EQ(UserDefaultsManager::objectForKey(k.key, k.defaultValue), k.defaultValue);
        switch (k.form) {
            case UserDefaultsForm::Double:
                // Defaults come back unchanged, not through single precision.
                EXPECT_EQ(UserDefaultsManager::floatValueForKey(k.key, k.defaultValue.doubleValue()),
                          k.defaultValue.doubleValue());
                break;
            case UserDefaultsForm::Integer:
            case UserDefaultsForm::UnsignedInteger:
            case UserDefaultsForm::Boolean:
                // Null is allowed as a numeric default; its integer reading then serves as both
                // the fallback and the expected result.
                EXPECT_TRUE(k.defaultValue.isNull() || k.defaultValue.isNumber());
                EXPECT_EQ(UserDefaultsManager::intValueForKey(k.key, k.defaultValue.integerValue()),
                          k.defaultValue.integerValue());
                break;
            default:
                break;
        }
    }
    // Counts distinct keys, so adding a row to the table or taking one out means changing this
    // number too.
    EXPECT_EQ(seen.size(), 38u);
    EXPECT_EQ(UserDefaultsManager::defaultValueForKey(kSearchlightHeightPercent), mk::Value(0.65));
    EXPECT_EQ(UserDefaultsManager::defaultValueForKey(kSettingShockproofnessType), mk::Value(70));
    EXPECT_EQ(UserDefaultsManager::defaultValueForKey(kAboutUpdateAutoStatus), mk::Value(true));
    EXPECT_TRUE(UserDefaultsManager::defaultValueForKey(kEmptyBackGroundImageKey).isNull());
    // A null answer does not prove that a key is known: a made-up name gives null as well.
    EXPECT_TRUE(UserDefaultsManager::defaultValueForKey("kNoSuchKey").isNull());
}

TEST_F(UserDefaultsManagerTest, BuiltInActionListHoldsTheFiveActionsSwitchedOn)
{
    const auto rows = ConfigurationModel::rowsFromDictionaries(
        UserDefaultsManager::defaultValueForKey(kActionDefaultPresenterKey));
    // Stops the test here on a wrong count, before the loop compares types with positions.
    ASSERT_EQ(rows.size(), 5u);
    for (uint64_t i = 0; i < rows.size(); ++i) {
        // The type of an action equals its place in the list, 0 to 4, so reordering the built-in
        // list fails here.
        EXPECT_EQ(rows[i]->actionType(), i);
        EXPECT_TRUE(rows[i]->status());
    }
    EXPECT_EQ(UserDefaultsManager::defaultValueForKey(kActionDefaultMouseKey),
              UserDefaultsManager::defaultValueForKey(kActionDefaultPresenterKey));
}

TEST_F(UserDefaultsManagerTest, EveryWriteReachesTheFileAtOnce)
{
    // The numbers and the switch differ from the fallbacks used below (2 against 0, false against
    // 1, 1500 against 1000), so a lost write cannot pass as a default.
    UserDefaultsUtils::setObject(mk::Value(uint64_t{2}), kLaserColor);
    UserDefaultsUtils::setBool(false, kTimerSoundForMouse);
    UserDefaultsUtils::setDouble(1500.0, kTimerShakeTime);
    UserDefaultsUtils::setObject(mk::Value::Array{55, 0}, kAdvancedCustomFunctionForMouseKey);
    Restart();
    EXPECT_EQ(UserDefaultsManager::intValueForKey(kLaserColor, 0), 2);
    EXPECT_EQ(UserDefaultsManager::intValueForKey(kTimerSoundForMouse, 1), 0);
    EXPECT_EQ(UserDefaultsManager::doubleValueForKey(kTimerShakeTime, 1000.0), 1500.0);
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kAdvancedCustomFunctionForMouseKey),
              mk::Value(mk::Value::Array{55, 0}));
}

TEST_F(UserDefaultsManagerTest, StoredDoubleReadsBackInSinglePrecision)
{
    UserDefaultsUtils::setObject(0.65, kMagnifyHeightPercent);
    Restart();
    // A stored value goes through float: the nearest one to 0.65 is 0.6499999761581421 when
    // widened again. The fallback is a plain 0.65, so the result also shows that the stored value
    // was used.
    EXPECT_EQ(UserDefaultsManager::floatValueForKey(kMagnifyHeightPercent, 0.65), 0.6499999761581421);
    EXPECT_EQ(UserDefaultsManager::doubleValueForKey(kMagnifyHeightPercent, 0.0), 0.65);
}

TEST_F(UserDefaultsManagerTest, TextUnderAnIntegerKeyReadsAsItsNumber)
{
    UserDefaultsUtils::setObject("95", kSettingMouseSpeed);
    UserDefaultsUtils::setObject("fast", kPostilMouseSpeed);
    EXPECT_EQ(UserDefaultsManager::intValueForKey(kSettingMouseSpeed, 80), 95);
    // Text without a number counts as a stored 0; the fallback of 50 is not used.
    EXPECT_EQ(UserDefaultsManager::intValueForKey(kPostilMouseSpeed, 50), 0);
    // An object with no number in it does not raise: the default stands.
    UserDefaultsUtils::setObject(mk::Value::Array{1}, kTimerType);
    EXPECT_EQ(UserDefaultsManager::intValueForKey(kTimerType, 0), 0);
    // 2.5 appears nowhere in the stored array, so it can have come from the fallback alone.
    EXPECT_EQ(UserDefaultsManager::floatValueForKey(kTimerType, 2.5), 2.5);
}

TEST_F(UserDefaultsManagerTest, NullRemovesTheKey)
{
    // A real value goes in first, so that the null has something to remove.
    UserDefaultsUtils::setObject("/Users/me/Library/Presenter/1700000000presenter.png",
                                 kEmptyBackGroundImageKey);
    UserDefaultsUtils::setObject(mk::Value(), kEmptyBackGroundImageKey);
    Restart();
    EXPECT_TRUE(UserDefaultsManager::objectForKey(kEmptyBackGroundImageKey, mk::Value()).isNull());
    // The typed reader reports the removed key as an empty optional, not as an empty string.
    EXPECT_FALSE(UserDefaultsUtils::stringForKey(kEmptyBackGroundImageKey).has_value());
}
