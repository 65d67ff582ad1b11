// One row of a device's advanced-function list. The service fills subStr: the web page of type 10,
// the text of the custom key combination of type 11.
#pragma once

#include <cstdint>
#include <string>

class FunSetAdvancedModel {
public:
    // 0 blank screen, 1 slide show, 2 sound, 3 video play/pause, 4 video speed, 5 volume, 6 scrolling,
    // 7 desktop, 8 laser colour, 9 annotation colour, 10 web page, 11 custom keys, 12 none, 13 maximise.
    uint64_t advancedType() const { return advancedType_; }
    // A known type also clears the row's value.
    void setAdvancedType(uint64_t type)
    {
        advancedType_ = type;
        isActionEnable_ = true;
        isSettingEnable_ = false;
        if (type <= 13) subStr_.clear();
    }
    const std::string& subStr() const { return subStr_; }
    void setSubStr(const std::string& text) { subStr_ = text; }
    bool isActionEnable() const { return isActionEnable_; }
    void setIsActionEnable(bool enable) { isActionEnable_ = enable; }
    bool isSettingEnable() const { return isSettingEnable_; }
    void setIsSettingEnable(bool enable) { isSettingEnable_ = enable; }

private:
    uint64_t advancedType_ = 0;
    std::string subStr_;
    bool isActionEnable_ = false;
    bool isSettingEnable_ = false;
};
