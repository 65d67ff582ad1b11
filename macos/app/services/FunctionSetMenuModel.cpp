#include "macos/app/services/FunctionSetMenuModel.h"

#include "macos/app/services/LanguageManager.h"

void FunctionSetMenuModel::setSettingType(uint64_t type)
{
    settingType_ = type;
    static const char* const kTitles[] = {
        TextKey("function_choose_searchlight"), TextKey("function_choose_laser"),
        TextKey("function_choose_magnify"),     TextKey("function_choose_postil"),
        TextKey("function_advanced"),           TextKey("function_setting")};
    if (type < 6) menuTitle_ = LanguageManager::localizedStringWithKey(kTitles[type]);
}
