#include "macos/platform/Menu.h"

#include "macos/platform/MainThreadChecker.h"

namespace mk {

MenuItem::MenuItem(std::string title, Action action, std::string keyEquivalent)
    : title_(std::move(title)), action_(std::move(action)), keyEquivalent_(std::move(keyEquivalent))
{
}

std::shared_ptr<MenuItem> MenuItem::separatorItem()
{
    auto item = std::make_shared<MenuItem>("", nullptr);
    item->separator_ = true;
    return item;
}

void MenuItem::setTitle(const std::string& title)
{
    MainThreadChecker::check("MenuItem::setTitle");
    title_ = title;
}

void MenuItem::setAction(Action action)
{
    MainThreadChecker::check("MenuItem::setAction");
    action_ = std::move(action);
}

bool MenuItem::performAction()
{
    if (separator_ || !action_) return false;
    // A copy: the action may replace itself.
    Action action = action_;
    action(*this);
    return true;
}

Menu::Menu(std::string title) : title_(std::move(title)) {}

void Menu::addItem(std::shared_ptr<MenuItem> item)
{
    MainThreadChecker::check("Menu::addItem");
    if (item) items_.push_back(std::move(item));
}

std::shared_ptr<MenuItem> Menu::addItemWithTitle(const std::string& title, MenuItem::Action action,
                                                 const std::string& keyEquivalent)
{
    auto item = std::make_shared<MenuItem>(title, std::move(action), keyEquivalent);
    addItem(item);
    return item;
}

std::shared_ptr<MenuItem> Menu::itemAtIndex(size_t index) const
{
    return index < items_.size() ? items_[index] : nullptr;
}

bool Menu::performActionForItemAtIndex(size_t index)
{
    MainThreadChecker::check("Menu::performActionForItemAtIndex");
    std::shared_ptr<MenuItem> item = itemAtIndex(index);
    return item && item->performAction();
}

}  // namespace mk
