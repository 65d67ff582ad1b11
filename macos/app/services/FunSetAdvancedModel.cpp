#include "macos/app/services/FunSetAdvancedModel.h"

#include <iterator>

#include "macos/app/services/LanguageManager.h"

namespace {

struct AdvancedTexts {
    const char* title;
    const char* placeholder;
};

// By type 0 to 13.
const AdvancedTexts kAdvancedTexts[] = {
    {"function_advanced_empty_view", nullptr},
    {"function_advanced_PPT_full_screen", nullptr},
    {"function_advanced_sound_off", nullptr},
    {"function_advanced_video_play_pause", nullptr},
    {"function_advanced_video_speed", nullptr},
    {"function_advanced_volume_size", nullptr},
    {"function_advanced_mouse_scroll", nullptr},
    {"function_advanced_explorer", nullptr},
    {"function_advanced_laser_color", nullptr},
    {"function_advanced_postil_color", nullptr},
    {"function_advanced_webpage", "function_advanced_webpage_placeholder"},
    {"function_advanced_custom", "function_advanced_custom_placeholder"},
    {"function_advanced_none", nullptr},
    {"function_advanced_maximize", nullptr},
};

std::string AdvancedRowText(const char* key)
{
    return key ? LanguageManager::localizedStringWithKey(key) : std::string();
}

}  // namespace

void FunSetAdvancedModel::setAdvancedType(uint64_t type)
{
    advancedType_ = type;
    isActionEnable_ = true;
    isSettingEnable_ = false;
    if (type >= std::size(kAdvancedTexts)) return;
    const AdvancedTexts& t = kAdvancedTexts[type];
    advancedTitle_ = AdvancedRowText(t.title);
    placeholderStr_ = AdvancedRowText(t.placeholder);
    descriptionStr_.clear();
    // Only the blank screen has settings of its own.
    buttonTitle_ =
        type == 0 ? AdvancedRowText("function_advanced_empty_setting_button") + "..." : std::string();
    isSettingEnable_ = type == 0;
    setSubStr("");
}

std::shared_ptr<FunSetAdvancedModel> FunSetAdvancedModel::copy() const
{
    auto row = std::make_shared<FunSetAdvancedModel>();
    row->setAdvancedTitle(advancedTitle_);
    row->setSubStr(subStr());
    row->setPlaceholderStr(placeholderStr_);
    row->setDescriptionStr(descriptionStr_);
    row->setButtonTitle(buttonTitle_);
    row->setAdvancedType(advancedType_);
    row->setIsActionEnable(isActionEnable_);
    row->setIsSettingEnable(isSettingEnable_);
    return row;
}
