/*
 * Answers text lookups from the main bundle's string table, which the first lookup fills exactly
 * once, even when several threads ask together.
 */
#include "macos/app/services/LanguageManager.h"

#include <mutex>

#include "macos/app/services/LanguageTexts.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/Locale.h"
#include "macos/platform/Value.h"

namespace {

mk::Bundle& TextBundle()
{
    static std::once_flag once;
    std::call_once(once, [] { LanguageTexts::install(mk::Bundle::main()); });
    return mk::Bundle::main();
}

}  // namespace

std::string LanguageManager::localizedStringWithKey(const std::string& key)
{
    return TextBundle().localizedString(key, "", "");
}

int64_t LanguageManager::localLanguage()
{
    // A missing entry comes back as the key, which is no number and so reads as 0.
    return mk::Value(localizedStringWithKey("local_language")).integerValue();
}

std::string LanguageManager::localDisplayName() { return mk::Locale::currentIdentifier(); }
