/*
 * Checks that the program's text table and the keys used by the code agree. One test holds the
 * table against a fixed list of keys, another against the keys that a scan of the source folder
 * finds, so a lookup added without a text fails even if the list wasn't updated. The lookup
 * returns an unknown key unchanged, so without these checks a missing text would show up only as a
 * raw key on the screen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/LanguageTexts.h"

namespace {

// Every text key the macOS program's screens, services and help pages look up.
const char* const kProgramTextKeys[] = {
    "about_menu",
    "about_updating_auto_title",
    "about_updating_button_title",
    "about_version_title",
    "app_mouse_name",
    "app_name",
    "app_status_offline",
    "app_status_online",
    "fun_advanced_url_error",
    "fun_advanced_volume_message",
    "fun_set_circle",
    "fun_set_color_blue",
    "fun_set_color_colors",
    "fun_set_color_green",
    "fun_set_color_red",
    "fun_set_mouse_speed_title",
    "fun_set_reset_alert_cancel",
    "fun_set_reset_alert_message",
    "fun_set_reset_alert_sure",
    "fun_set_reset_alert_title",
    "fun_set_setting_title",
    "fun_set_shake_middle",
    "fun_set_shake_strong",
    "fun_set_shake_title",
    "fun_set_shake_weak",
    "fun_set_status",
    "function_advanced",
    "function_advanced_PPT_full_screen",
    "function_advanced_custom",
    "function_advanced_custom_placeholder",
    "function_advanced_empty_setting_button",
    "function_advanced_empty_submit_pic",
    "function_advanced_empty_title_pic",
    "function_advanced_empty_view",
    "function_advanced_empty_view_setting",
    "function_advanced_explorer",
    "function_advanced_laser_color",
    "function_advanced_maximize",
    "function_advanced_mouse_scroll",
    "function_advanced_none",
    "function_advanced_postil_color",
    "function_advanced_sound_off",
    "function_advanced_title_pre",
    "function_advanced_title_pre_for_mouse",
    "function_advanced_title_suffix",
    "function_advanced_video_play_pause",
    "function_advanced_video_speed",
    "function_advanced_volume_size",
    "function_advanced_webpage",
    "function_advanced_webpage_placeholder",
    "function_choose_laser",
    "function_choose_magnify",
    "function_choose_menu",
    "function_choose_mouse",
    "function_choose_postil",
    "function_choose_searchlight",
    "function_choose_title",
    "function_fast_action_title",
    "function_setting",
    "function_setting_menu",
    "function_status_reset",
    "function_status_unable",
    "help_animation_end1_gif",
    "help_animation_end22_gif",
    "help_animation_end2_gif",
    "help_for_presenter_do_down",
    "help_for_presenter_do_sub_title",
    "help_for_presenter_do_title",
    "help_for_presenter_do_up",
    "help_for_presenter_down_sub_title",
    "help_for_presenter_down_title",
    "help_for_presenter_function_sub_title",
    "help_for_presenter_pair",
    "help_for_presenter_switch_sub_title1",
    "help_for_presenter_switch_sub_title2",
    "help_for_presenter_switch_title",
    "help_for_presenter_typec_receiver",
    "help_for_presenter_up_sub_title",
    "help_for_presenter_up_title",
    "help_for_presenter_usb_receiver",
    "help_fun1_gif",
    "help_fun2_gif",
    "help_introduce1_end",
    "help_introduce1_gif",
    "help_introduce2_end",
    "help_introduce2_gif",
    "help_laser12_gif",
    "help_laser1_gif",
    "help_laser22_gif",
    "help_laser2_gif",
    "help_magnify12_gif",
    "help_magnify1_gif",
    "help_magnify22_gif",
    "help_magnify2_gif",
    "help_menu",
    "help_next1_gif",
    "help_next2_gif",
    "help_pre1_gif",
    "help_pre2_gif",
    "help_searchlight12_gif",
    "help_searchlight1_gif",
    "help_searchlight22_gif",
    "help_searchlight2_gif",
    "help_source_image",
    "language_type",
    "local_language",
    "lumavexion_not_found",
    "open_main_ui",
    "timer_absolute_button_title",
    "timer_absolute_remind_title",
    "timer_absolute_system_title",
    "timer_menu",
    "timer_relative_alert_title",
    "timer_relative_button_title",
    "timer_relative_minute_unit_title",
    "timer_shake_time_title",
    "timer_sound_title",
    "timer_start_button_title",
    "timer_stop_button_title",
    "timer_timeinterval_error",
    "timer_timeinterval_larger_then_4hour_error",
    "tray_close",
};

// Literal keys handed to localizedStringWithKey or marked with TextKey in the macOS sources (tests
// excepted), with the file each was found in.
std::map<std::string, std::string> KeysUsedInSources()
{
    // Group 1 is the key between the quotes. The space pattern also matches line breaks, so a key
    // on the line after the bracket is found. The backslash before the last quote matters to C++:
    // without it, the bracket and quote together would end the raw string early. Keys put together
    // at run time are not matched.
    const std::regex use(R"((?:localizedStringWithKey|TextKey)\(\s*"([^"]*)\")");
    std::map<std::string, std::string> keys;
    // The folder comes from the build as a macro, so the scan reads the source tree and doesn't
    // depend on the working directory.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(NELVA_MACOS_SOURCE_DIR)) {
        const auto& path = entry.path();
        const std::string ext = path.extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".mm")) continue;
        // Tests look up made-up keys on purpose, such as no_such_text_key in this file, and those
        // have no entry.
        if (path.string().find("/tests/") != std::string::npos) continue;
        std::ifstream in(path);
        std::stringstream text;
        // The whole file is read as one string, because a call may be spread over several lines.
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), use), end; it != end; ++it) {
            // An insertion doesn't replace an existing entry, so a key used in several places is
            // reported with the first file the scan met.
            keys.emplace((*it)[1].str(), path.string());
        }
    }
    return keys;
}

}  // namespace

TEST(LanguageManagerTest, KnownKeysHaveTextsAndUnknownKeysShowThemselves)
{
    // Covers the three outcomes of a lookup: a known key gives its text, an unknown one comes back
    // as it is, and an empty key stays empty.
    EXPECT_EQ(LanguageManager::localizedStringWithKey("function_choose_laser"), "Laser");
    EXPECT_EQ(LanguageManager::localizedStringWithKey("no_such_text_key"), "no_such_text_key");
    EXPECT_EQ(LanguageManager::localizedStringWithKey(""), "");
    EXPECT_EQ(LanguageManager::localLanguage(), 1);
    EXPECT_FALSE(LanguageManager::localDisplayName().empty());
}

TEST(LanguageManagerTest, EveryProgramTextKeyHasAnEntry)
{
    // Checked in both directions: each listed key must be in the table, and each key in the table,
    // listed or not, must have a text that isn't empty. An entry with an empty text would pass the
    // first loop and fail the second.
    const mk::StringTable english = LanguageTexts::english();
    for (const char* key : kProgramTextKeys) EXPECT_TRUE(english.contains(key)) << key;
    for (const std::string& key : english.keys()) EXPECT_FALSE(english.find(key)->empty()) << key;
}

TEST(LanguageManagerTest, EveryKeyTheSourcesLookUpHasAnEntry)
{
    // Works on what the sources contain now. If the folder were wrong, the scan would find nothing
    // and the loop below would pass without checking anything, so one known key is required first.
    const auto used = KeysUsedInSources();
    // The scan sees the sources: the action names are looked up by literal key.
    ASSERT_TRUE(used.count("function_choose_postil"));
    const mk::StringTable english = LanguageTexts::english();
    for (const auto& [key, file] : used) {
        // The pattern also accepts an empty literal, for which no entry is expected.
        if (key.empty()) continue;
        EXPECT_TRUE(english.contains(key)) << key << " used in " << file;
    }
}
