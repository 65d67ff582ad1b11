/*
 * Walks one status item through its life in the shared status bar: added, clicked without and then
 * with a menu, and removed, with a list of calls showing which actions ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macos/platform/StatusBar.h"

using namespace mk;

TEST(StatusBarTest, ItemMenuEntriesAndClicks)
{
    // The bar is shared by the whole process, so counts are compared with this starting value.
    const size_t before = StatusBar::system().items().size();
    auto item = StatusBar::system().statusItemWithLength(StatusBar::kVariableLength);
    EXPECT_EQ(StatusBar::system().items().size(), before + 1);
    EXPECT_EQ(item->length(), StatusBar::kVariableLength);

    std::vector<std::string> calls;
    item->button()->setImage("icon");
    item->button()->setAction([&](Control&) { calls.push_back("button"); });
    // Without a menu a click sends the button's action.
    item->click();
    EXPECT_EQ(calls, std::vector<std::string>{"button"});

    auto menu = std::make_shared<Menu>();
    menu->addItemWithTitle(
        "Open", [&](MenuItem& sender) { calls.push_back(sender.title()); }, "o");
    menu->addItem(MenuItem::separatorItem());
    auto greyed = menu->addItemWithTitle("Greyed", nullptr);
    item->setMenu(menu);
    // With a menu a click opens the menu instead.
    item->click();
    EXPECT_EQ(item->menuOpenCount(), 1u);
    // Still one call: opening the menu did not also run the button's action.
    EXPECT_EQ(calls.size(), 1u);

    ASSERT_EQ(menu->numberOfItems(), 3u);
    EXPECT_EQ(menu->itemAtIndex(0)->keyEquivalent(), "o");
    EXPECT_TRUE(menu->itemAtIndex(1)->isSeparatorItem());
    EXPECT_FALSE(greyed->isEnabled());
    EXPECT_TRUE(menu->performActionForItemAtIndex(0));
    // A separator, an entry without an action and index 3, one past the last of three entries,
    // each return false and add no call.
    EXPECT_FALSE(menu->performActionForItemAtIndex(1));
    EXPECT_FALSE(menu->performActionForItemAtIndex(2));
    EXPECT_FALSE(menu->performActionForItemAtIndex(3));
    EXPECT_EQ(calls, (std::vector<std::string>{"button", "Open"}));

    StatusBar::system().removeStatusItem(item);
    EXPECT_EQ(StatusBar::system().items().size(), before);
}
