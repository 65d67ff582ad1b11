// Menus and their entries (NSMenu, NSMenuItem): titles, actions, key equivalents and separators. A
// test "clicks" an entry with performActionForItemAtIndex. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mk {

class MenuItem {
public:
    using Action = std::function<void(MenuItem& sender)>;

    MenuItem(std::string title, Action action, std::string keyEquivalent = "");
    static std::shared_ptr<MenuItem> separatorItem();

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    bool isSeparatorItem() const { return separator_; }
    bool hasAction() const { return static_cast<bool>(action_); }
    void setAction(Action action);
    // An entry without an action is greyed out, as AppKit shows it.
    bool isEnabled() const { return hasAction(); }
    // Runs the action; false when there is none.
    bool performAction();

private:
    std::string title_;
    Action action_;
    std::string keyEquivalent_;
    bool separator_ = false;
};

class Menu {
public:
    explicit Menu(std::string title = "");

    const std::string& title() const { return title_; }
    void addItem(std::shared_ptr<MenuItem> item);
    std::shared_ptr<MenuItem> addItemWithTitle(const std::string& title, MenuItem::Action action,
                                               const std::string& keyEquivalent = "");
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
    size_t numberOfItems() const { return items_.size(); }
    // Null past the end.
    std::shared_ptr<MenuItem> itemAtIndex(size_t index) const;
    // The user picks the entry: false for a separator, a disabled entry or an index past the end.
    bool performActionForItemAtIndex(size_t index);

private:
    std::string title_;
    std::vector<std::shared_ptr<MenuItem>> items_;
};

}  // namespace mk
