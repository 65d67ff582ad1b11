/*
 * Checks how a Windows locale id leads to a language number, a file and finally a text, and
 * whether the language files on disk can serve the lookups the program makes. The lookup tests
 * write a small ini file into a temporary folder, make that folder current and read it back
 * through CLanguageConfig. The file tests collect section and key pairs from a hand-kept list and
 * from a scan of the sources, then read each pair from each listed file with IniGetString. English
 * is the reference: its sections steer the scan, and its values set the format specifiers that
 * translations must carry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/IniFile.h"
#include "windows/app/tests/TestFiles.h"

namespace {

using Pair = std::pair<std::string, std::string>;

// The whole locale id decides, not its primary language. 2058 and 1034 both have 10 in their low
// ten bits, yet 2058 gives language 10 and 1034 falls back to 2.
TEST(LanguageTable, LocaleSelectsTheFile)
{
    struct Case {
        LCID locale;
        int language;
    };
    const Case cases[] = {
        {2052, 1},
        {1033, 2},
        {2057, 2},
        {11273, 2},
        {1028, 3},
        {3076, 3},
        {5124, 3},
        {1041, 4},
        {1042, 5},
        {1054, 6},
        {1066, 7},
        {1057, 8},
        {1086, 9},
        {1110, 10},
        {2058, 10},
        {3082, 10},
        {20490, 10},
        {1025, 11},
        {16385, 11},
        {1049, 12},
        {2073, 12},
        {1036, 13},
        {5132, 13},
        {1040, 14},
        {2064, 14},
        {1046, 15},
        {2070, 15},
        {1045, 16},
        {1079, 16},
        {1031, 17},
        // Not listed: English.
        {1034, 2},
        {4100, 2},
        {6145, 2},
        {2055, 2},
        {0, 2},
        {0x7FFFFFFF, 2},
    };
    // The locale is streamed into the message because the cases share one line, so a failure would
    // otherwise not tell which entry broke.
    for (const Case& c : cases) EXPECT_EQ(c.language, LanguageForLocale(c.locale)) << c.locale;
    // From here the number is turned into a path. The paths are relative, which is why the lookup
    // depends on the current folder.
    EXPECT_STREQ("ImgRes\\language\\Spanish.ini", LanguageFilePath(LanguageForLocale(2058)));
    EXPECT_STREQ("ImgRes\\language\\english.ini", LanguageFilePath(LanguageForLocale(1034)));
    EXPECT_STREQ("ImgRes\\language\\Polish.ini", LanguageFilePath(LanguageForLocale(1079)));
    EXPECT_STREQ("ImgRes\\language\\simplified_chinese.ini", LanguageFilePath(1));
    EXPECT_STREQ("ImgRes\\language\\German.ini", LanguageFilePath(17));
    // 0 and 18 lie just outside the valid range of 1 to 17. The result there is a null pointer and
    // not the English path, so a caller with an unchecked number has to test it.
    EXPECT_EQ(nullptr, LanguageFilePath(0));
    EXPECT_EQ(nullptr, LanguageFilePath(18));
}

// The lookup reads the file of the user's locale relative to the current folder, which
// start-up sets to the program folder.
class LanguageLookup : public ::testing::Test {
protected:
    // The order matters: the old folder is stored before the first assertion, because a failed
    // assertion skips the test body but still runs TearDown, which needs a path to go back to.
    // Init comes last, once the temporary folder is current.
    void SetUp() override
    {
        char current[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, current);
        m_previous = current;
        // CreateDirectoryA makes one level only, so ImgRes has to exist before its language
        // subfolder can be created.
        ASSERT_TRUE(CreateDirectoryA(m_folder.string("ImgRes").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(m_folder.string("ImgRes\\language").c_str(), nullptr));
        ASSERT_TRUE(SetCurrentDirectoryA(m_folder.string().c_str()));
        CLanguageConfig::Init();
    }
    // Runs before the fixture's members are destroyed. Windows will not remove a folder that is a
    // process's current one, so leaving it here comes ahead of the end of m_folder. It also keeps
    // the change from reaching later tests, since the current folder belongs to the whole process.
    void TearDown() override { SetCurrentDirectoryA(m_previous.c_str()); }

    // Builds the path from the language in use on this machine, so the tests write the very file
    // the lookup will open, whatever locale they run under. Valid only after Init has chosen the
    // language.
    std::string LanguageFile() const
    {
        return m_folder.string(LanguageFilePath(CLanguageConfig::GetLanguage()));
    }

    TempFolder m_folder;
    std::string m_previous;
};

// The expected value is computed from the machine's own locale instead of being fixed, so the test
// holds on any system.
TEST_F(LanguageLookup, InitFollowsTheUserLocale)
{
    EXPECT_EQ(LanguageForLocale(GetUserDefaultLCID()), CLanguageConfig::GetLanguage());
}

// Pins the parsing rules on one small file: a leading comment line is skipped, blanks after the
// equals sign are dropped while trailing ones stay, and the bytes are read as UTF-8.
TEST_F(LanguageLookup, TextsComeFromTheChosenFile)
{
    ASSERT_TRUE(
        WriteBytes(LanguageFile(),
                   "// test\n[funsel]\napp_name=   Spaced  \nfunction_laser=\xE6\xBF\x80\xE5\x85\x89\n\n"
                   "hidden=after a blank line\n[funsel_style]\nfunsel_style_bk1=pos=\"1,2,3,4\"\n"));
    EXPECT_EQ(L"Spaced  ", CLanguageConfig::GetString("funsel", "app_name"));
    // The three bytes E6 BF 80 decode to U+6FC0 and E5 85 89 to U+5149, so six bytes in the file
    // become two wide characters.
    EXPECT_EQ(L"\x6FC0\x5149", CLanguageConfig::GetString("funsel", "function_laser"));
    // The key is in the file, but a blank line stands between it and its section header. The
    // lookup stops at that line, so a language file must not have blank lines inside a section.
    EXPECT_EQ(L"", CLanguageConfig::GetString("funsel", "hidden"));
    // An absent key and an absent section look the same to the caller: both give an empty text and
    // no error.
    EXPECT_EQ(L"", CLanguageConfig::GetString("funsel", "missing"));
    EXPECT_EQ(L"", CLanguageConfig::GetString("nosection", "app_name"));
    // The value contains an equals sign and quotes of its own. Only the first equals sign splits
    // the line, and the quotes are kept, which attribute lists rely on.
    EXPECT_EQ(L"pos=\"1,2,3,4\"", CLanguageConfig::GetString("funsel_style", "funsel_style_bk1"));
}

// The fixture creates the folders but no ini file, so this lookup has nothing to open and must
// still return normally.
TEST_F(LanguageLookup, MissingFileGivesEmptyTexts)
{
    EXPECT_EQ(L"", CLanguageConfig::GetString("funsel", "app_name"));
}

// --- The shipped language files -------------------------------------------------

const char* const kLanguageFiles[] = {
    "simplified_chinese.ini",
    "english.ini",
    "traditional_chinese.ini",
    "Japanese.ini",
    "Korean.ini",
    "Thai.ini",
    "Vietnamese.ini",
    "Indonesian.ini",
    "Malaysian.ini",
    "Spanish.ini",
    "Arabic.ini",
    "Russian.ini",
    "French.ini",
    "Italian.ini",
    "Portuguese.ini",
    "Polish.ini",
    "German.ini",
};

std::string LanguageDir() { return HostPath(CLIKORA_LANGUAGE_DIR); }

// The set drops duplicates, so a name listed twice, or also found by the source scan, is checked
// once.
void Add(std::set<Pair>& keys, const std::string& section, const std::vector<std::string>& names)
{
    for (const std::string& name : names) keys.insert({section, name});
}

// Every text and style list that the program's windows look up by name.
std::set<Pair> NamedKeys()
{
    std::set<Pair> keys;
    Add(keys, "other",
        {"tray_setting", "tray_close", "app_status_charging", "app_status_online", "app_status_offline",
         "app_start_failed_folder", "app_start_failed_resources", "app_start_failed_settings"});
    Add(keys, "funsel",
        {"app_min_button", "app_close_button", "function_choose_menu", "app_name", "app_name_mouse",
         "function_choose_title", "function_hot_key_setting", "function_mouse", "function_style_Reset",
         "function_searchlight", "function_laser", "function_magnify", "function_postil",
         "function_sceenshot", "function_status_unable", "function_setting", "function_advanced_feaures"});
    Add(keys, "funset",
        {"function_setting_menu",
         "fun_set_FunSet_Searchlight_Bnt",
         "fun_set_FunSet_DigitalLaser_Bnt",
         "fun_set_FunSet_Zoom_Bnt",
         "fun_set_FunSet_Postil_Bnt",
         "fun_set_Advanced_Features_Bnt",
         "fun_set_FunSet_Set_Bnt_Pelmaruk",
         "fun_set_FunSet_demonstration",
         "fun_set_circle",
         "fun_set_status",
         "fun_set_color_red",
         "fun_set_color_green",
         "fun_set_color_blue",
         "fun_set_color_colors",
         "fun_set_advanced_features_ppt_full_screen",
         "fun_set_advanced_features_sound_off",
         "fun_set_advanced_features_video_play_pause",
         "fun_set_advanced_features_fun9_TipValue",
         "fun_set_advanced_features_fun10_TipValue",
         "fun_set_advanced_features_title1",
         "fun_set_advanced_features_title1_mouse",
         "fun_set_advanced_features_title3",
         "fun_set_advanced_features_Select_File_Tip",
         "fun_set_mouse_speed_title",
         "fun_set_reset_button_title"});
    // Adds the numbered names from fun1 to fun11. The TipValue names for 9 and 10 are separate
    // keys and stand in the list above.
    for (int n = 1; n <= 11; ++n)
        keys.insert({"funset", "fun_set_advanced_features_fun" + std::to_string(n)});
    Add(keys, "tooltip",
        {"multiDevice_tooltip", "no_lumavexion", "lumavexion_version_lower", "start_lumavexion",
         "searchlight_border_round_tooltip", "searchlight_aspect_ratio_tooltip", "searchlight_alpha_tooltip",
         "zoom_border_round_tooltip", "zoom_aspectratio_tooltip", "zoom_alpha_tooltip",
         "postil_line_size_tooltip", "setting_move_speed_toolTip", "time_set_shock_intensity"});
    Add(keys, "timer",
        {"timer_menu", "timer_remind_title", "timer_absolute_system_title", "timer_absolute_remind_title",
         "timer_relative_minute_unit_title", "timer_countdown_title", "timer_countdown_tip",
         "timer_start_button_title", "timer_stop_button_title", "timer_shake_time_title",
         "timer_timeinterval_audio_tooltip", "timer_timeinterval_error", "timer_timeinterval_error2",
         "timer_timeinterval_error3", "timer_timeinterval_error4", "timer_timeinterval_error5",
         "timer_timeinterval_larger_then_4hour_error"});
    Add(keys, "about",
        {"about_menu", "about_version_title", "about_updating_button_title", "about_updating_auto_title",
         "about_contact_us_title"});
    Add(keys, "help",
        {"help_menu", "help_image", "help_for_presenter_up_title", "help_for_presenter_up_sub_title",
         "help_for_presenter_switch_title", "help_for_presenter_switch_sub_title1",
         "help_for_presenter_switch_sub_title2", "help_for_presenter_down_title",
         "help_for_presenter_down_sub_title", "help_for_presenter_do_title",
         "help_for_presenter_do_sub_title", "help_for_presenter_function_title",
         "help_for_presenter_function_sub_title", "help_for_presenter_pair", "help_for_presenter_do_up",
         "help_for_presenter_do_down", "help_for_presenter_usb_receiver",
         "help_for_presenter_typec_receiver"});
    Add(keys, "update",
        {"update_alert_later", "update_alert_sure", "update_alert_title", "update_alert_message_new_version",
         "update_alert_cancel", "update_updating_button_title", "update_alert_message_version_newest",
         "update_alert_message", "update_alert_message_not_installed"});
    Add(keys, "blankscreen",
        {"blankscreen_Title_Label", "blankscreen_Insert_Image_Label", "blankscreen_Insert_Image_Button",
         "blankscreen_OK_Button", "blankscreen_Cancel_Button"});
    Add(keys, "reset",
        {"fun_set_reset_alert_message1", "fun_set_reset_alert_sure", "fun_set_reset_alert_cancel"});

    Add(keys, "main_style",
        {"main_windowbackground", "main_CaptionICON", "main_CaptionName", "main_minbtn", "main_closebtn",
         "main_Bnt_SelectFunction", "main_Bnt_SetFunction", "main_Bnt_Timer", "main_Bnt_AboutUs_Pelmaruk",
         "main_Bnt_Help_Pelmaruk", "main_Bnt_Help", "main_Line_NotSelect", "main_Line_Select",
         "main_ElectricQuantity_TipText", "main_CaptionICON_mouse", "main_CaptionICON_presenter"});
    // Six rows of seven parts make 42 keys, from funsel_style_bk1 to funsel_style_Down6. The
    // number comes last, directly after the part's name.
    for (int n = 1; n <= 6; ++n)
        for (const char* part : {"bk", "Number", "Text", "ToolTip", "Select", "Up", "Down"})
            keys.insert({"funsel_style", "funsel_style_" + std::string(part) + std::to_string(n)});
    Add(keys, "funsel_style",
        {"funsel_style_HotKey_Setting", "funsel_style_HotKey_Combox", "funsel_style_Reset"});

    // Style keys repeat their section as a prefix: section about_style with control Autorun_Text
    // gives the key about_style_Autorun_Text. A key that departs from this pattern has to be
    // inserted directly.
    auto styled = [&](const std::string& section, const std::vector<std::string>& controls) {
        for (const std::string& control : controls) keys.insert({section, section + "_" + control});
    };
    // A slider is described by three style entries. The prefix FunSet_W, for instance, yields
    // FunSet_W_ProgressBar1, FunSet_W_ProgressBar2 and FunSet_W_Slider.
    auto slider = [](const std::string& prefix) {
        return std::vector<std::string>{prefix + "_ProgressBar1", prefix + "_ProgressBar2",
                                        prefix + "_Slider"};
    };
    std::vector<std::string> spot = {"demonstration",         "demonstration_mouse_center",
                                     "FunSet_W_Logo",         "FunSet_W_H_Logo",
                                     "FunSet_H_Logo",         "FunSet_alpha_Logo",
                                     "FunSet_ShowMouse_Logo", "FunSet_ShowMouse_Text",
                                     "FunSet_ShowMouse_Bnt",  "FunSet_SaveStatu_Logo",
                                     "FunSet_SaveStatu_Text", "FunSet_SaveStatu_Bnt"};
    // Three sliders add nine names to the twelve above, so this section is checked for 21 keys.
    for (const char* s : {"FunSet_W", "FunSet_H", "FunSet_alpha"})
        for (const std::string& c : slider(s)) spot.push_back(c);
    styled("funset_searchlight_style", spot);

    std::vector<std::string> zoom = {"demonstration",
                                     "FunSet_ZoomWnd",
                                     "demonstration_mouse_center",
                                     "FunSet_Zoom_W_Logo",
                                     "FunSet_Zoom_W_H_Logo",
                                     "FunSet_Zoom_H_Logo",
                                     "FunSet_Zoom_alpha_Logo",
                                     "FunSet_ZoomMom_Logo",
                                     "FunSet_Zoom_ShowMouse_Logo",
                                     "FunSet_Zoom_ShowMouse_Text",
                                     "FunSet_Zoom_ShowMouse_Bnt",
                                     "FunSet_Zoom_SaveStatu_Logo",
                                     "FunSet_Zoom_SaveStatu_Text",
                                     "FunSet_Zoom_SaveStatu_Bnt"};
    for (const char* s : {"FunSet_Zoom_W", "FunSet_Zoom_H", "FunSet_Zoom_alpha"})
        for (const std::string& c : slider(s)) zoom.push_back(c);
    for (int n = 1; n <= 3; ++n) {
        zoom.push_back("FunSet_ZoomMom" + std::to_string(n) + "_Bnt");
        // The text entries are spelt SZoomMom and the button entries ZoomMom. Both spellings are
        // part of the key, so for 1 the pair is FunSet_ZoomMom1_Bnt and FunSet_SZoomMom1_Text.
        zoom.push_back("FunSet_SZoomMom" + std::to_string(n) + "_Text");
    }
    styled("funset_zoom_style", zoom);

    std::vector<std::string> laser = {"demonstration",
                                      "demonstration_mouse_center",
                                      "FunSet_laserPen_Color_Logo",
                                      "FunSet_laserPen_SaveStatu_Logo",
                                      "FunSet_laserPen_SaveStatu_Text",
                                      "FunSet_laserPen_SaveStatu_Bnt"};
    // Each colour has a button entry and a text entry whose name is the button's plus _Text, which
    // makes six more names.
    for (const char* c : {"Red", "Green", "Blue"}) {
        laser.push_back(std::string("FunSet_laserPen_") + c + "_Ratio");
        laser.push_back(std::string("FunSet_laserPen_") + c + "_Ratio_Text");
    }
    styled("funset_laserPen_style", laser);

    std::vector<std::string> postil = {"demonstration", "FunSet_PostilLine", "FunSet_Postil_W_Logo",
                                       "FunSet_Postil_Color_Logo"};
    for (const std::string& c : slider("FunSet_Postil_W")) postil.push_back(c);
    // Same pairing as for the laser colours, with Colours as a fourth choice.
    for (const char* c : {"Colours", "Red", "Green", "Blue"}) {
        postil.push_back(std::string("FunSet_Postil_") + c + "_Ratio");
        postil.push_back(std::string("FunSet_Postil_") + c + "_Ratio_Text");
    }
    styled("funset_postil_style", postil);

    std::vector<std::string> advanced = {
        "segment_presenter", "segment_mouse", "Title_bk", "Title1", "Title2", "Title3",
        "Web_Page",          "Custom_Button"};
    // Each function brings three entries; for 4 they are Fun4, Fun4_Line and Fun4_Radio.
    for (int n = 1; n <= 11; ++n) {
        std::string fun = "Fun" + std::to_string(n);
        advanced.insert(advanced.end(), {fun, fun + "_Line", fun + "_Radio"});
    }
    styled("funset_advanced_features_style", advanced);
    // Inserted by hand because its prefix has a capital S that the section name lacks, so styled()
    // would build a different string.
    keys.insert({"funset_advanced_features_style", "funSet_advanced_features_fun2_Setting"});

    std::vector<std::string> device = {"FunSet_Set_Text1", "FunSet_Set_Text2", "FunSet_RecoverSysSet_Bnt",
                                       "FunSet_Set_ShockIntensity"};
    for (const std::string& c : slider("FunSet_Set")) device.push_back(c);
    for (const char* c : {"Weak", "Medium", "Strong"}) {
        device.push_back(std::string("FunSet_Set_") + c + "_Ratio");
        device.push_back(std::string("FunSet_Set_") + c + "_Ratio_Text");
    }
    styled("funset_set_style", device);

    styled("timer_style", {"Customer_Time_Title",
                           "SystemTime",
                           "ReminderTime",
                           "SystemTime_Hour",
                           "SystemTime_Min",
                           "ReminderTime_Hour",
                           "ReminderTime_Min",
                           "CountDown_Value",
                           "CountDown_Value_Min",
                           "CountDown_Title",
                           "CountDown_Tip",
                           "Customer_Time_Button",
                           "CountDown_Button",
                           "ToolTip",
                           "Vibration_Time",
                           "ProgressBar1",
                           "ProgressBar2",
                           "Slider",
                           "AudioToolTip_Button",
                           "AudioToolTip_Label",
                           "ReminderTime_Hour_Line",
                           "ReminderTime_Min_Line",
                           "CountDown_Line",
                           "SystemTime_Hour_Line",
                           "SystemTime_Min_Line",
                           "SystemTime_Colon",
                           "ReminderTime_Colon",
                           "bk1",
                           "bk2",
                           "CountDown_Round"});
    styled("about_style", {"Ver_Info_Text1", "Ver_Info_Text2", "Ver_Update_Bnt1", "Ver_Update_Text",
                           "Autorun_Text", "Autorun_Bnt", "contactWay_Text", "contactWay_Bnt"});
    return keys;
}

// Binary mode keeps the bytes as stored, including carriage returns and a byte-order mark, which
// one of the tests looks for. A file that cannot be opened gives an empty string and no error, so
// callers that depend on the file check that it exists.
std::string ReadText(const std::string& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects the names of the sections in an ini file. A header counts only if its bracket is the
// first character of the line and its name consists of letters and underscores.
std::set<std::string> SectionsOf(const std::string& file)
{
    std::set<std::string> sections;
    std::istringstream lines(ReadText(file));
    std::string line;
    // The pattern is not anchored at the end, because lines read in binary mode may still carry a
    // carriage return after the closing bracket.
    static const std::regex header(R"(^\[([A-Za-z_]+)\])");
    std::smatch match;
    while (std::getline(lines, line))
        if (std::regex_search(line, match, header)) sections.insert(match[1]);
    return sections;
}

// Lookups written in the program's sources (tests excluded): every GetString call with
// literal arguments, and every literal pair whose first text names a language section.
std::set<Pair> KeysInSources(const std::set<std::string>& languageSections)
{
    std::set<Pair> keys;
    // Accepts narrow and wide literals and blanks around the parenthesis and comma. Calls whose
    // arguments are variables do not match; names used that way have to be in NamedKeys to be
    // checked.
    static const std::regex call(R"re(GetString\s*\(\s*L?"([A-Za-z0-9_]+)"\s*,\s*L?"([A-Za-z0-9_\-]+)")re");
    // Matches two neighbouring literals anywhere, for example in a table row, so it also hits
    // pairs that have nothing to do with languages and needs the section filter below.
    static const std::regex pair(R"re(L?"([A-Za-z0-9_]+)"\s*,\s*L?"([A-Za-z0-9_\-]+)")re");
    std::filesystem::path root(HostPath(std::string(CLIKORA_SOURCE_DIR) + "/windows"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        bool inTests = false;
        // Whole path components are compared, so a file is left out if a folder on its path is
        // called exactly tests. Without this the scan would read this file's own lookups, such as
        // the key "missing", and demand them from the language files.
        for (const auto& part : entry.path()) inTests = inTests || part == "tests";
        if (inTests) continue;
        std::string text = ReadText(entry.path().string());
        // The match iterators point into the text, so it has to be a named variable that outlives
        // the loop. The default-constructed iterator marks the end.
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
            keys.insert({(*it)[1], (*it)[2]});
        // Pairs from calls are taken without this filter, so a GetString call naming a section
        // that does not exist shows up as a missing key instead of being ignored.
        for (std::sregex_iterator it(text.begin(), text.end(), pair), end; it != end; ++it)
            if (languageSections.count((*it)[1])) keys.insert({(*it)[1], (*it)[2]});
    }
    return keys;
}

// Lists the printf-style specifiers of a text in sorted order, so two texts compare by kind and
// number and not by position: "%s of %d" and "%d: %s" both give %d, %s. A doubled percent sign
// counts as an entry. Blanks are accepted as flags, so "5% of" yields "% o".
std::vector<std::string> Specifiers(const std::string& text)
{
    static const std::regex specifier(R"(%[-+ #0-9.]*[a-zA-Z%])");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), specifier), end; it != end; ++it)
        found.push_back(it->str());
    std::sort(found.begin(), found.end());
    return found;
}

// The page binders' grammar: name="value" pairs separated by exactly one blank.
bool IsAttributeList(const std::string& list)
{
    // At least one pair is required, so an empty text fails. A value may be empty but cannot
    // contain a quote. a="1" b="2" passes; two blanks between the pairs, or one at the end, do
    // not.
    static const std::regex grammar(R"re(^([A-Za-z]+="[^"]*")( [A-Za-z]+="[^"]*")*$)re");
    return std::regex_match(list, grammar);
}

// Reads one value as raw bytes and passes the status on through result, where the callers take 0
// to mean found. A key that is not found is given an empty default.
std::string Value(const std::string& file, const Pair& key, int* result)
{
    // Twice the 511 bytes that the tests allow, so a value slightly too long arrives at its real
    // length and fails the check, instead of being cut to a size that passes.
    char value[1024];
    *result = IniGetString(key.first.c_str(), key.second.c_str(), file.c_str(), value, sizeof(value), "");
    return value;
}

// Missing keys are reported one by one, so a single run lists all the gaps of a file. A missing
// file ends the test at once, and the files after it in the list are not looked at.
TEST(LanguageFiles, EveryFileHoldsEveryLookedUpKey)
{
    std::string english = LanguageDir() + "\\english.ini";
    ASSERT_TRUE(FileExists(english)) << english;
    std::set<Pair> keys = NamedKeys();
    // Sections are taken from the English file alone, so a literal pair counts as a lookup only if
    // English has that section.
    std::set<Pair> inSources = KeysInSources(SectionsOf(english));
    keys.insert(inSources.begin(), inSources.end());

    for (const char* name : kLanguageFiles) {
        std::string file = LanguageDir() + "\\" + name;
        // Adds the file name to each failure in this pass, which the messages below do not contain
        // themselves.
        SCOPED_TRACE(name);
        ASSERT_TRUE(FileExists(file));
        EXPECT_NE("\xEF\xBB\xBF", ReadText(file).substr(0, 3)) << "a byte-order mark hides the first header";
        for (const Pair& key : keys) {
            int found = -1;
            std::string value = Value(file, key, &found);
            EXPECT_EQ(0, found) << "[" << key.first << "] " << key.second;
            // The limit is in bytes, not characters. A character that takes three bytes in UTF-8
            // fits 170 times, making 510 bytes, and not 171 times.
            EXPECT_LE(value.size(), 511u) << key.second;
        }
    }
}

// Compares each translation with English for the hand-listed keys. English is in the list too: its
// specifiers then match themselves, but its attribute lists are still put to the test.
TEST(LanguageFiles, TranslationsKeepFormatsAndAttributeLists)
{
    std::string english = LanguageDir() + "\\english.ini";
    std::set<Pair> keys = NamedKeys();
    for (const char* name : kLanguageFiles) {
        std::string file = LanguageDir() + "\\" + name;
        SCOPED_TRACE(name);
        for (const Pair& key : keys) {
            int found = -1, englishFound = -1;
            std::string value = Value(file, key, &found);
            std::string reference = Value(english, key, &englishFound);
            if (found != 0 || englishFound != 0) continue;  // reported by the test above
            EXPECT_EQ(Specifiers(reference), Specifiers(value)) << key.second << ": " << value;
            // The length test comes first because size() is unsigned: for "about", 5 - 6 would
            // wrap round to a huge position and compare would throw. For "about_style" the
            // comparison starts at 5 and finds the suffix.
            bool isStyle = key.first.size() > 6 && key.first.compare(key.first.size() - 6, 6, "_style") == 0;
            // The first twelve characters pick out the funset keys that start with fun_set_FunS.
            // They hold attribute lists although their section has no _style suffix, while plain
            // texts such as fun_set_circle stay out.
            bool isTab = key.first == "funset" && key.second.compare(0, 12, "fun_set_FunS") == 0;
            // This key holds an attribute list as well but does not share the prefix, so it is
            // named in full.
            if (isStyle || isTab || key.second == "fun_set_Advanced_Features_Bnt") {
                EXPECT_TRUE(IsAttributeList(value)) << key.second << ": " << value;
            }
        }
    }
}

// Each of these texts must contain exactly one %s and no other specifier. Only English is read
// here; the comparison in the test above carries the requirement over to the other languages.
TEST(LanguageFiles, TooltipFormatsTakeOneString)
{
    std::string english = LanguageDir() + "\\english.ini";
    for (const char* key :
         {"searchlight_border_round_tooltip", "searchlight_aspect_ratio_tooltip", "searchlight_alpha_tooltip",
          "zoom_border_round_tooltip", "zoom_aspectratio_tooltip", "zoom_alpha_tooltip",
          "postil_line_size_tooltip", "setting_move_speed_toolTip", "time_set_shock_intensity"}) {
        int found = -1;
        // The status is not checked, because a missing key gives an empty text with no specifiers
        // and so fails the comparison anyway.
        EXPECT_EQ(std::vector<std::string>{"%s"}, Specifiers(Value(english, {"tooltip", key}, &found)))
            << key;
    }
    // The same rule for one text in the update section, which the loop cannot cover because it
    // reads from tooltip only.
    int found = -1;
    EXPECT_EQ(std::vector<std::string>{"%s"},
              Specifiers(Value(english, {"update", "update_alert_message"}, &found)));
}

}  // namespace
