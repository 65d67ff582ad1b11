// The application bundle: identity, version, paths, resources and localized string tables.
// Headless, the string tables are handed in by the program instead of read from .lproj folders.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/KMBSingleton.h"
#include "macos/platform/StringTable.h"

namespace mk {

class Bundle {
public:
    static Bundle& main();

    std::string bundleIdentifier() const;
    void setBundleIdentifier(const std::string& identifier);
    // "CFBundleShortVersionString" and "CFBundleVersion".
    std::string shortVersionString() const;
    std::string bundleVersion() const;
    void setVersion(const std::string& shortVersion, const std::string& bundleVersion);

    // Default: $NELVA_BUNDLE_DIR, else the folder of the executable.
    std::string bundlePath() const;
    void setBundlePath(const std::string& path);
    // Default: bundlePath + "/Contents/Resources".
    std::string resourcePath() const;
    void setResourcePath(const std::string& path);
    std::string executablePath() const;
    void setExecutablePath(const std::string& path);
    // resourcePath/name.type when that file exists, else "".
    std::string pathForResource(const std::string& name, const std::string& type) const;

    // Tables by language ("en") and name ("" means "Localizable").
    void setStringTable(const std::string& language, const std::string& table, StringTable strings);
    // Languages in order of preference; default: the user's locale language.
    void setPreferredLanguages(const std::vector<std::string>& languages);
    std::vector<std::string> localizations() const;
    // The first preferred language the bundle has tables for, else the development language "en".
    std::string preferredLocalization() const;
    // The text of the key; when the key has no entry: value, or the key itself when value is empty.
    std::string localizedString(const std::string& key, const std::string& value,
                                const std::string& table = "") const;

private:
    friend class KMBSingleton<Bundle>;
    Bundle();
    std::string preferredLocalizationLocked() const;

    mutable std::mutex mutex_;
    std::string identifier_;
    std::string shortVersion_;
    std::string bundleVersion_;
    std::string bundlePath_;
    std::string resourcePath_;
    std::string executablePath_;
    std::vector<std::string> preferredLanguages_;
    std::map<std::string, std::map<std::string, StringTable>> tables_;
};

}  // namespace mk
