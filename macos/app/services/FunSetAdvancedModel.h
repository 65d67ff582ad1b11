// One row of a device's advanced-function list. The service fills subStr: the web page of type 10,
// the text of the custom key combination of type 11. The texts come from the language table when
// the type is set.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class FunSetAdvancedModel {
public:
    FunSetAdvancedModel() = default;
    FunSetAdvancedModel(const FunSetAdvancedModel&) = delete;
    FunSetAdvancedModel& operator=(const FunSetAdvancedModel&) = delete;

    // 0 blank screen, 1 slide show, 2 sound, 3 video play/pause, 4 video speed, 5 volume, 6 scrolling,
    // 7 desktop, 8 laser colour, 9 annotation colour, 10 web page, 11 custom keys, 12 none, 13 maximise.
    uint64_t advancedType() const { return advancedType_; }
    // Makes the row choosable without a setting button; a known type also takes its texts and
    // clears the row's value.
    void setAdvancedType(uint64_t type);
    // A copy: the main thread rewrites the text (device kind, reset, key capture) while the report
    // thread reads it to open the page.
    std::string subStr() const
    {
        std::lock_guard lock(mutex_);
        return subStr_;
    }
    void setSubStr(const std::string& text)
    {
        std::lock_guard lock(mutex_);
        subStr_ = text;
    }
    const std::string& advancedTitle() const { return advancedTitle_; }
    void setAdvancedTitle(const std::string& text) { advancedTitle_ = text; }
    const std::string& placeholderStr() const { return placeholderStr_; }
    void setPlaceholderStr(const std::string& text) { placeholderStr_ = text; }
    const std::string& descriptionStr() const { return descriptionStr_; }
    void setDescriptionStr(const std::string& text) { descriptionStr_ = text; }
    const std::string& buttonTitle() const { return buttonTitle_; }
    void setButtonTitle(const std::string& text) { buttonTitle_ = text; }
    bool isActionEnable() const { return isActionEnable_; }
    void setIsActionEnable(bool enable) { isActionEnable_ = enable; }
    bool isSettingEnable() const { return isSettingEnable_; }
    void setIsSettingEnable(bool enable) { isSettingEnable_ = enable; }

    // A new row set property by property in declaration order; the type comes after the value, so a
    // known type leaves the copy's value empty.
    std::shared_ptr<FunSetAdvancedModel> copy() const;

private:
    uint64_t advancedType_ = 0;
    mutable std::mutex mutex_;
    std::string subStr_;
    std::string advancedTitle_;
    std::string placeholderStr_;
    std::string descriptionStr_;
    std::string buttonTitle_;
    bool isActionEnable_ = false;
    bool isSettingEnable_ = false;
};
