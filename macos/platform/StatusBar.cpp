#include "macos/platform/StatusBar.h"

#include <algorithm>

#include "core/KMBSingleton.h"
#include "macos/platform/MainThreadChecker.h"

namespace mk {

StatusItem::StatusItem(double length) : length_(length), button_(std::make_shared<Button>()) {}

void StatusItem::setMenu(std::shared_ptr<Menu> menu)
{
    MainThreadChecker::check("StatusItem::setMenu");
    menu_ = std::move(menu);
}

void StatusItem::click()
{
    MainThreadChecker::check("StatusItem::click");
    if (menu_) {
        ++menuOpenCount_;
        return;
    }
    button_->performClick();
}

StatusBar& StatusBar::system() { return KMBSingleton<StatusBar>::Shared(); }

std::shared_ptr<StatusItem> StatusBar::statusItemWithLength(double length)
{
    MainThreadChecker::check("StatusBar::statusItemWithLength");
    auto item = std::make_shared<StatusItem>(length);
    items_.push_back(item);
    return item;
}

void StatusBar::removeStatusItem(const std::shared_ptr<StatusItem>& item)
{
    MainThreadChecker::check("StatusBar::removeStatusItem");
    std::erase(items_, item);
}

}  // namespace mk
