/*
 * Picks the language file for the user's Windows locale and reads texts from it. Init maps the
 * locale to a language number and that number to a file path, both kept in static members;
 * GetString then reads from that path on every call. Until Init has run, texts come from the
 * English file.
 */
#include "windows/app/settings/CLanguageConfig.h"

#include <cstring>
#include <iterator>

#include "windows/app/settings/IniFile.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr int kEnglish = 2;
// Values are at most 511 bytes of UTF-8.
constexpr size_t kValueBuffer = 512;

// Several locales may share a language number, which is the 1-based position of its file in
// kLanguageFiles.
struct LocaleEntry {
    LCID locale;
    int language;
};

// One row per language.
// clang-format off
constexpr LocaleEntry kLocales[] = {
    {0x0804, 1},
    {0x0409, 2},  {0x0809, 2},  {0x0C09, 2},  {0x1009, 2},  {0x1409, 2},  {0x1809, 2},  {0x1C09, 2},
    {0x2009, 2},  {0x2809, 2},  {0x2C09, 2},
    {0x0404, 3},  {0x0C04, 3},  {0x1404, 3},
    {0x0411, 4},
    {0x0412, 5},
    {0x041E, 6},
    {0x042A, 7},
    {0x0421, 8},
    {0x043E, 9},
    {0x0456, 10}, {0x080A, 10}, {0x0C0A, 10}, {0x100A, 10}, {0x140A, 10}, {0x180A, 10}, {0x1C0A, 10},
    {0x200A, 10}, {0x240A, 10}, {0x280A, 10}, {0x2C0A, 10}, {0x300A, 10}, {0x340A, 10}, {0x380A, 10},
    {0x3C0A, 10}, {0x400A, 10}, {0x440A, 10}, {0x480A, 10}, {0x4C0A, 10}, {0x500A, 10},
    {0x0401, 11}, {0x0801, 11}, {0x0C01, 11}, {0x1001, 11}, {0x1401, 11}, {0x1C01, 11}, {0x2001, 11},
    {0x2401, 11}, {0x2801, 11}, {0x2C01, 11}, {0x3001, 11}, {0x3401, 11}, {0x3801, 11}, {0x3C01, 11},
    {0x4001, 11},
    {0x0419, 12}, {0x0819, 12},
    {0x040C, 13}, {0x080C, 13}, {0x0C0C, 13}, {0x100C, 13}, {0x140C, 13},
    {0x0410, 14}, {0x0810, 14},
    {0x0416, 15}, {0x0816, 15},
    {0x0415, 16}, {0x0437, 16},
    {0x0407, 17},
};
// clang-format on

constexpr const char* kLanguageFiles[] = {
    "ImgRes\\language\\simplified_chinese.ini",
    "ImgRes\\language\\english.ini",
    "ImgRes\\language\\traditional_chinese.ini",
    "ImgRes\\language\\Japanese.ini",
    "ImgRes\\language\\Korean.ini",
    "ImgRes\\language\\Thai.ini",
    "ImgRes\\language\\Vietnamese.ini",
    "ImgRes\\language\\Indonesian.ini",
    "ImgRes\\language\\Malaysian.ini",
    "ImgRes\\language\\Spanish.ini",
    "ImgRes\\language\\Arabic.ini",
    "ImgRes\\language\\Russian.ini",
    "ImgRes\\language\\French.ini",
    "ImgRes\\language\\Italian.ini",
    "ImgRes\\language\\Portuguese.ini",
    "ImgRes\\language\\Polish.ini",
    "ImgRes\\language\\German.ini",
};

}  // namespace

int LanguageForLocale(LCID locale)
{
    // Only exact matches count: 0x0407 gives 17, while 0x0C07 has no row and falls through to
    // English.
    for (const LocaleEntry& entry : kLocales)
        if (entry.locale == locale) return entry.language;
    return kEnglish;
}

const char* LanguageFilePath(int language)
{
    // Numbers start at 1, so 17 reads index 16, German.ini; 0 and 18 give null.
    if (language < 1 || language > static_cast<int>(std::size(kLanguageFiles))) return nullptr;
    return kLanguageFiles[language - 1];
}

int CLanguageConfig::m_nSelLanguage = kEnglish;
// Has to name the same language as m_nSelLanguage above, as both serve until Init replaces them.
char CLanguageConfig::m_szLanguagePath[MAX_PATH] = "ImgRes\\language\\english.ini";

void CLanguageConfig::Init()
{
    LCID locale = GetUserDefaultLCID();
    m_nSelLanguage = LanguageForLocale(locale);
    WriteLog(KMB_LOG_INFO, "CLanguageConfig::Init language:%d m_nSelLanguage:%d", static_cast<int>(locale),
             m_nSelLanguage);
    // The copy cannot take null, so every language number in kLocales needs an entry in
    // kLanguageFiles.
    strcpy(m_szLanguagePath, LanguageFilePath(m_nSelLanguage));
}

std::wstring CLanguageConfig::GetString(const char* section, const char* key)
{
    char value[kValueBuffer];
    // The empty default lets callers test for a missing text and use their own, as the
    // start-failure message does.
    IniGetString(section, key, m_szLanguagePath, value, sizeof(value), "");
    return Utf8ToWide(value);
}

int CLanguageConfig::GetLanguage() { return m_nSelLanguage; }
