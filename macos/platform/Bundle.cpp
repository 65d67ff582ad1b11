/*
 * Answers questions about the application's identity, paths and localized texts from fields
 * guarded by one mutex. Paths build on one another: pathForResource starts from resourcePath,
 * which falls back to bundlePath, which falls back to the environment and then to the executable's
 * folder. Texts are found by first settling on one language and then looking up table and key in
 * it. The mutex is not recursive, so a method that holds it must not call a public getter.
 */
#include "macos/platform/Bundle.h"

#include <cstdlib>
#include <filesystem>

#include "core/KMBSingleton.h"
#include "macos/platform/Locale.h"

namespace mk {

namespace {

const char kDevelopmentLanguage[] = "en";

std::string TableName(const std::string& table) { return table.empty() ? "Localizable" : table; }

}  // namespace

Bundle& Bundle::main() { return KMBSingleton<Bundle>::Shared(); }

Bundle::Bundle() : identifier_("com.korva.Nelva"), shortVersion_("1.0.0"), bundleVersion_("1")
{
    std::error_code ec;
    // With the error code a failed read gives an empty path instead of throwing out of the
    // constructor.
    executablePath_ = std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

std::string Bundle::bundleIdentifier() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return identifier_;
}

void Bundle::setBundleIdentifier(const std::string& identifier)
{
    std::lock_guard<std::mutex> lock(mutex_);
    identifier_ = identifier;
}

std::string Bundle::shortVersionString() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return shortVersion_;
}

std::string Bundle::bundleVersion() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bundleVersion_;
}

void Bundle::setVersion(const std::string& shortVersion, const std::string& bundleVersion)
{
    std::lock_guard<std::mutex> lock(mutex_);
    shortVersion_ = shortVersion;
    bundleVersion_ = bundleVersion;
}

std::string Bundle::bundlePath() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!bundlePath_.empty()) return bundlePath_;
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("NELVA_BUNDLE_DIR"); env && *env) return env;
    // An executable at /opt/x/tool gives /opt/x, and resourcePath then answers
    // /opt/x/Contents/Resources.
    return std::filesystem::path(executablePath_).parent_path().string();
}

void Bundle::setBundlePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bundlePath_ = path;
}

std::string Bundle::resourcePath() const
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!resourcePath_.empty()) return resourcePath_;
    }
    return bundlePath() + "/Contents/Resources";
}

void Bundle::setResourcePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    resourcePath_ = path;
}

std::string Bundle::executablePath() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return executablePath_;
}

void Bundle::setExecutablePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    executablePath_ = path;
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type) const
{
    // Without this an empty name with type "txt" would look for a file called ".txt".
    if (name.empty()) return std::string();
    std::string path = resourcePath() + "/" + name;
    if (!type.empty()) path += "." + type;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

void Bundle::setStringTable(const std::string& language, const std::string& table, StringTable strings)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the whole table of that name; entries of an earlier one are not merged in. "" and
    // "Localizable" reach the same table.
    tables_[language][TableName(table)] = std::move(strings);
}

void Bundle::setPreferredLanguages(const std::vector<std::string>& languages)
{
    std::lock_guard<std::mutex> lock(mutex_);
    preferredLanguages_ = languages;
}

std::vector<std::string> Bundle::localizations() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    // The map is sorted, so the languages come out in the order of their codes, not of preference.
    for (const auto& [language, tables] : tables_) out.push_back(language);
    return out;
}

// The caller must hold mutex_. It exists apart from preferredLocalization so that localizedString
// can use it under its own lock.
std::string Bundle::preferredLocalizationLocked() const
{
    std::vector<std::string> wanted = preferredLanguages_;
    if (wanted.empty()) wanted.push_back(Locale::currentLanguageCode());
    for (const std::string& language : wanted) {
        // Codes must match exactly: "en-GB" does not find tables stored under "en". Wanted "fr",
        // "de" with tables for "de" and "en" gives "de".
        if (tables_.count(language)) return language;
    }
    return kDevelopmentLanguage;
}

std::string Bundle::preferredLocalization() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return preferredLocalizationLocked();
}

std::string Bundle::localizedString(const std::string& key, const std::string& value,
                                    const std::string& table) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The fallback language may have no tables at all, so the lookup can still fail. A key missing
    // from the chosen language is not searched for in the others.
    auto language = tables_.find(preferredLocalizationLocked());
    if (language != tables_.end()) {
        auto strings = language->second.find(TableName(table));
        if (strings != language->second.end()) {
            // The text is copied into the result while the lock is still held, so the pointer does
            // not outlive its table.
            if (const std::string* text = strings->second.find(key)) return *text;
        }
    }
    return value.empty() ? key : value;
}

}  // namespace mk
