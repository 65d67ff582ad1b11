// The system status bar (NSStatusBar) and its items (NSStatusItem): each item has a button (image,
// action) and optionally a menu. Clicking an item with a menu opens the menu instead of sending the
// button's action, as on a Mac. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "core/KMBSingleton.h"
#include "macos/platform/Button.h"
#include "macos/platform/Menu.h"

namespace mk {

class StatusItem {
public:
    explicit StatusItem(double length);

    double length() const { return length_; }
    // Always there: the item's own button.
    std::shared_ptr<Button> button() const { return button_; }
    std::shared_ptr<Menu> menu() const { return menu_; }
    void setMenu(std::shared_ptr<Menu> menu);

    // The user clicks the item: opens its menu when it has one, else the button's action.
    void click();
    // How often the menu was opened.
    size_t menuOpenCount() const { return menuOpenCount_; }

private:
    double length_;
    std::shared_ptr<Button> button_;
    std::shared_ptr<Menu> menu_;
    size_t menuOpenCount_ = 0;
};

class StatusBar {
public:
    static constexpr double kVariableLength = -1.0;
    static constexpr double kSquareLength = -2.0;

    static StatusBar& system();

    std::shared_ptr<StatusItem> statusItemWithLength(double length);
    void removeStatusItem(const std::shared_ptr<StatusItem>& item);
    // Oldest first.
    const std::vector<std::shared_ptr<StatusItem>>& items() const { return items_; }

private:
    friend class KMBSingleton<StatusBar>;
    StatusBar() = default;
    std::vector<std::shared_ptr<StatusItem>> items_;
};

}  // namespace mk
