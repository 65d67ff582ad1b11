// Display texts and per-language style lists, from one language file chosen at start
// from the user's locale.
#pragma once

#include <windows.h>

#include <string>

// Number of the language file for a locale identifier: 1..17, 2 (English) for any
// identifier the table does not list.
int LanguageForLocale(LCID locale);
// "ImgRes\language\<file>.ini" of a language number, or null outside 1..17.
const char* LanguageFilePath(int language);

class CLanguageConfig {
public:
    // Picks the language of the user's default locale. Runs once at start, before any
    // other thread looks a text up.
    static void Init();
    // The UTF-8 value of (section, key) as wide text; empty when the file, section or key
    // is missing.
    static std::wstring GetString(const char* section, const char* key);
    static int GetLanguage();

private:
    static int m_nSelLanguage;
    static char m_szLanguagePath[MAX_PATH];
};
