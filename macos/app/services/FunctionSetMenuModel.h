// One entry of the function-settings menu.
#pragma once

#include <cstdint>
#include <string>

class FunctionSetMenuModel {
public:
    // 0 spotlight, 1 laser, 2 magnifier, 3 annotation, 4 advanced functions, 5 device setting.
    uint64_t settingType() const { return settingType_; }
    // Types 0 to 5 also take their title; a larger one keeps the title as it was.
    void setSettingType(uint64_t type);
    const std::string& menuTitle() const { return menuTitle_; }
    void setMenuTitle(const std::string& title) { menuTitle_ = title; }
    bool isFunctionEnable() const { return isFunctionEnable_; }
    void setIsFunctionEnable(bool enable) { isFunctionEnable_ = enable; }

private:
    uint64_t settingType_ = 0;
    std::string menuTitle_;
    bool isFunctionEnable_ = false;
};
