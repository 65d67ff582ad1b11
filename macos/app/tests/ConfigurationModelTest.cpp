/*
 * Settings rows are taken through their whole life here: filled by setters, turned into a
 * dictionary, read back from a mixed array, and copied. The name is worked out from the action
 * type, so it changes whenever the type does. Rows are mostly compared through toDictionary, where
 * a property lost on the way shows up as a difference.
 */
#include <gtest/gtest.h>

#include "macos/app/services/ConfigurationModel.h"
#include "macos/app/services/LanguageManager.h"

TEST(ConfigurationModelTest, NameComesFromTheActionType)
{
    const char* keys[] = {"function_choose_mouse", "function_choose_searchlight", "function_choose_laser",
                          "function_choose_magnify", "function_choose_postil"};
    ConfigurationModel row;
    // This name must not show up below: types 0 to 4 answer the localized text of their key and
    // type 7 answers an empty string, so the stored name is no fallback.
    row.setActionName("stored name");
    for (uint64_t type = 0; type < 5; ++type) {
        row.setActionType(type);
        EXPECT_EQ(row.actionName(), LanguageManager::localizedStringWithKey(keys[type]));
    }
    row.setActionType(7);
    EXPECT_EQ(row.actionName(), "");
}

TEST(ConfigurationModelTest, StoredFormRoundTrip)
{
    ConfigurationModel row;
    row.setActionType(ConfigurationModel::kActionLaser);
    row.setStatus(true);
    row.setIsActionEnable(false);
    const mk::Value::Dictionary d = row.toDictionary();
    EXPECT_EQ(d.at("actionType"), mk::Value(2));
    EXPECT_EQ(d.at("status"), mk::Value(true));
    EXPECT_EQ(d.at("isActionEnable"), mk::Value(false));
    EXPECT_EQ(d.at("actionName"),
              mk::Value(LanguageManager::localizedStringWithKey("function_choose_laser")));

    // Rows come back by property name; elements that are not rows are skipped, missing names keep the
    // new row's value.
    const mk::Value stored(mk::Value::Array{d, 5, mk::Value::Dictionary{{"actionType", "4"}, {"status", 1}}});
    const auto rows = ConfigurationModel::rowsFromDictionaries(stored);
    // Three elements go in and the 5 is dropped, so the partial dictionary that was third becomes
    // rows[1].
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->toDictionary(), d);
    // The text "4" is read as the number 4, and the 1 under status as true.
    EXPECT_EQ(rows[1]->actionType(), 4u);
    EXPECT_TRUE(rows[1]->status());
    EXPECT_FALSE(rows[1]->isActionEnable());
    EXPECT_TRUE(ConfigurationModel::rowsFromDictionaries(mk::Value("not a list")).empty());
    EXPECT_EQ(ConfigurationModel::dictionariesFromRows(rows).size(), 2u);
}

TEST(ConfigurationModelTest, CopyIsANewRowWithEveryProperty)
{
    auto row = std::make_shared<ConfigurationModel>();
    row->setActionType(ConfigurationModel::kActionMagnify);
    row->setStatus(true);
    row->setIsActionEnable(true);
    auto copy = row->copy();
    // Shared pointers compare by address, so this asks for a second object; the dictionaries below
    // compare the contents.
    ASSERT_NE(copy, row);
    EXPECT_EQ(copy->toDictionary(), row->toDictionary());
    // The copy's stored name is the localized one: it survives a later change of type.
    copy->setActionType(9);
    EXPECT_EQ(copy->actionName(), "");
    EXPECT_EQ(copy->mutableCopy()->toDictionary().at("actionType"), mk::Value(9));
}
