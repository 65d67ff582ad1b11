/*
 * Checks the packed resource archive in two ways. The first test reads the entry names with
 * minizip and unpacks nothing; the second unpacks into a temporary folder and compares the result
 * with the source files and with the paths the language lookup builds.
 */
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <set>
#include <string>

#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/ZipUtils.h"

namespace {

// An archive that cannot be opened gives an empty set, so a caller must check for that before it
// loops over the names, or the loop would pass without checking anything.
std::set<std::string> EntryNames(const std::string& archive)
{
    std::set<std::string> names;
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip) return names;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[512];
        if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK)
            names.insert(name);
    }
    unzClose(zip);
    return names;
}

TEST(ImgResArchive, EveryEntryLivesUnderImgResWithItsFolders)
{
    const std::set<std::string> names = EntryNames(ImgResZipPath());
    ASSERT_FALSE(names.empty()) << ImgResZipPath();
    // A search from the right limited to position 0 can match just at the start, so 0 means the
    // name has the prefix.
    for (const std::string& name : names) EXPECT_EQ(0u, name.rfind("ImgRes/", 0)) << name;
    // The unpacker makes folders only from folder entries.
    EXPECT_TRUE(names.count("ImgRes/"));
    EXPECT_TRUE(names.count("ImgRes/skin/"));
    EXPECT_TRUE(names.count("ImgRes/language/"));
}

TEST(ImgResArchive, UnpacksSkinsAndLanguagesAsInTheSources)
{
    TempFolder folder;
    ASSERT_EQ(0, UnzipToFolder(ImgResZipPath().c_str(), folder.string().c_str()));
    const std::string source = HostPath(std::string(CLIKORA_SOURCE_DIR) + "/windows/resources/");
    for (const char* skin : {"ToolTipUI.xml", "MessageBoxUI.xml"}) {
        const std::string unpacked = folder.string(std::string("ImgRes\\skin\\") + skin);
        ASSERT_TRUE(FileExists(unpacked)) << unpacked;
        // Compares the bytes, so a changed line end would fail too.
        EXPECT_EQ(ReadBytes(source + "skin\\" + skin), ReadBytes(unpacked)) << skin;
    }
    ASSERT_TRUE(FileExists(folder.string("ImgRes\\language\\english.ini")));
    // The paths the language lookup opens, relative to the program folder.
    for (int language = 1; language <= 17; ++language)
        EXPECT_TRUE(FileExists(folder.string(LanguageFilePath(language)))) << LanguageFilePath(language);
}

}  // namespace
