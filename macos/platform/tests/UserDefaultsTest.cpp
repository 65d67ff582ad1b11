/*
 * Drives the settings store through its file: values are set on the standard store, the store is
 * dropped, and a new one reads them back from a property list under the library folder. The folder
 * and the standard store are process-wide, so the fixture points both at a temporary folder and
 * resets them afterwards. Apart from plain round trips, the tests cover what happens to a file
 * that cannot be used, which is moved aside under another name, and to values the program itself
 * does not know.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "macos/platform/Bundle.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/PropertyList.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/UserDefaults.h"
#include "testing/DeepPropertyLists.h"
#include "testing/TempFolder.h"

using namespace mk;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    // The folder is set before the reset, so the first call to standard() in a test builds its
    // store from the temporary folder.
    void SetUp() override
    {
        LibraryFolder::setPath(folder_.string());
        UserDefaults::resetStandard();
    }
    // The reverse order: the store is dropped while the library folder still names the temporary
    // one, and only then is the path cleared. folder_ outlives this, as members are destroyed
    // after TearDown.
    void TearDown() override
    {
        UserDefaults::resetStandard();
        LibraryFolder::setPath("");
    }
    // The store as the next start of the program reads it.
    std::shared_ptr<UserDefaults> Reloaded()
    {
        // Dropping the store also writes out unsaved changes; the test with deeply nested files
        // relies on this, as it reloads without calling synchronize.
        UserDefaults::resetStandard();
        return UserDefaults::standard();
    }

    // Reads raw bytes, without parsing, so a file kept aside can be compared exactly. A file that
    // cannot be opened gives an empty string.
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempFolder folder_;
};

}  // namespace

TEST_F(UserDefaultsTest, FreshUserHasNoKeysAndNoFile)
{
    auto defaults = UserDefaults::standard();
    EXPECT_EQ(defaults->path(),
              folder_.string() + "/Preferences/" + Bundle::main().bundleIdentifier() + ".plist");
    EXPECT_TRUE(defaults->objectForKey("kLaserColor").isNull());
    EXPECT_EQ(defaults->integerForKey("kLaserColor"), 0);
    EXPECT_FALSE(defaults->stringForKey("kLaserColor").has_value());
    // Looking up missing keys does not create the file.
    EXPECT_FALSE(std::filesystem::exists(defaults->path()));
}

TEST_F(UserDefaultsTest, TypedValuesSurviveAReload)
{
    auto defaults = UserDefaults::standard();
    // Rows of differing shape, the second without a name, so nested values and their types are
    // compared as a whole.
    const Value rows(
        Value::Array{Value::Dictionary{{"actionType", 1}, {"status", true}, {"actionName", "Laser"}},
                     Value::Dictionary{{"actionType", 4}, {"status", false}}});
    defaults->setInteger(-7, "int");
    defaults->setObject(Value(uint64_t{70}), "unsigned");
    defaults->setDouble(1000.0, "double");
    defaults->setBool(true, "bool");
    defaults->setObject("~/Library/Presenter/pic.png", "text");
    defaults->setObject(rows, "rows");
    defaults->setObject(Value::Dictionary{{"k", Value::Array{1, 2, 3}}}, "dict");
    defaults->setObject(Value::Data{0, 1, 255}, "data");
    EXPECT_TRUE(defaults->hasUnsavedChanges());
    ASSERT_TRUE(defaults->synchronize());

    auto again = Reloaded();
    // The old store is still held here, so a different pointer proves that the values below come
    // from a newly built one.
    ASSERT_NE(again.get(), defaults.get());
    EXPECT_EQ(again->integerForKey("int"), -7);
    EXPECT_EQ(again->integerForKey("unsigned"), 70);
    EXPECT_EQ(again->doubleForKey("double"), 1000.0);
    EXPECT_EQ(again->objectForKey("bool"), Value(true));
    EXPECT_EQ(again->stringForKey("text"), "~/Library/Presenter/pic.png");
    EXPECT_EQ(again->objectForKey("rows"), rows);
    EXPECT_EQ(again->dictionaryForKey("dict")->at("k"), Value(Value::Array{1, 2, 3}));
    EXPECT_EQ(again->dataForKey("data"), (Value::Data{0, 1, 255}));
    // The array holds dictionaries, not strings, so the typed getter gives no value instead of a
    // partial list.
    EXPECT_FALSE(again->stringArrayForKey("rows").has_value());
}

TEST_F(UserDefaultsTest, FloatRoundTripGivesTheSinglePrecisionValue)
{
    // 0.65 has no exact float. Stored as a double it comes back as 0.65 and is narrowed only when
    // read as a float; stored as a float it is already 0.6499999761581421, and reading it as a
    // double does not bring 0.65 back.
    auto defaults = UserDefaults::standard();
    defaults->setDouble(0.65, "kSearchlightHeightPercent");
    defaults->setFloat(0.65f, "float");
    defaults->synchronize();
    auto again = Reloaded();
    EXPECT_EQ(again->doubleForKey("kSearchlightHeightPercent"), 0.65);
    EXPECT_EQ(static_cast<double>(again->floatForKey("kSearchlightHeightPercent")), 0.6499999761581421);
    EXPECT_EQ(again->doubleForKey("float"), 0.6499999761581421);
}

TEST_F(UserDefaultsTest, NullRemovesTheKeyAlsoFromTheFile)
{
    auto defaults = UserDefaults::standard();
    defaults->setObject("/pictures/a.png", "kEmptyBackGroundImageKey");
    defaults->setObject("keep", "other");
    defaults->synchronize();
    // A null value acts as a removal. It takes effect in memory at once and in the file with the
    // next synchronize, while the other key stays.
    defaults->setObject(Value(), "kEmptyBackGroundImageKey");
    EXPECT_TRUE(defaults->objectForKey("kEmptyBackGroundImageKey").isNull());
    defaults->synchronize();
    auto again = Reloaded();
    EXPECT_TRUE(again->objectForKey("kEmptyBackGroundImageKey").isNull());
    EXPECT_EQ(again->stringForKey("other"), "keep");
}

TEST_F(UserDefaultsTest, TextUnderAnIntegerKeyParses)
{
    auto defaults = UserDefaults::standard();
    defaults->setObject("42", "kSettingMouseSpeed");
    // Leading space is skipped and the fraction dropped, so " 3.9" reads as 3. The conversion
    // happens on reading: the text itself stays stored, and a stored integer can likewise be read
    // as text.
    defaults->setObject(" 3.9", "kLaserColor");
    EXPECT_EQ(defaults->integerForKey("kSettingMouseSpeed"), 42);
    EXPECT_EQ(defaults->integerForKey("kLaserColor"), 3);
    EXPECT_EQ(defaults->stringForKey("kSettingMouseSpeed"), "42");
    defaults->setInteger(5, "n");
    EXPECT_EQ(defaults->stringForKey("n"), "5");
}

TEST_F(UserDefaultsTest, ChangesReachTheFileOnlyOnSynchronize)
{
    auto defaults = UserDefaults::standard();
    defaults->setInteger(1, "kTimerType");
    EXPECT_FALSE(std::filesystem::exists(defaults->path()));
    defaults->synchronize();
    // The file is parsed directly here, so a value held only in memory could not pass for a saved
    // one.
    auto onDisk = PropertyList::readFile(defaults->path());
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->get("kTimerType"), Value(1));
}

TEST_F(UserDefaultsTest, DamagedFileIsKeptAsideBeforeTheStoreStartsAfresh)
{
    std::filesystem::create_directories(folder_.child("Preferences"));
    const std::string path = UserDefaults::standardPath();
    // Settings written by an earlier start, then the file cut off mid-way.
    ASSERT_TRUE(PropertyList::writeFile(path, Value::Dictionary{{"kLaserColor", 2}, {"kTimerType", 1}},
                                        PropertyList::Format::Binary));
    // A binary property list ends in a 32-byte trailer that locates everything else, so losing the
    // last 10 bytes makes the whole file unreadable.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10);
    const std::string cutOff = ReadAll(path);
    // The log is counted before the store is built, because building it is what moves the file and
    // writes the line.
    const size_t logged = SystemLog::count("kept as " + path + ".damaged");

    auto defaults = UserDefaults::standard();
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
    EXPECT_EQ(SystemLog::count("kept as " + path + ".damaged"), logged + 1);
    defaults->setBool(false, "kLaserHoldState");
    ASSERT_TRUE(defaults->synchronize());
    // The fresh store saves under the original path again, and the copy kept aside is left as it
    // was.
    EXPECT_EQ(Reloaded()->objectForKey("kLaserHoldState"), Value(false));
    EXPECT_EQ(ReadAll(path + ".damaged"), cutOff);

    // A second damaged file does not replace the first one kept.
    std::ofstream(path, std::ios::trunc) << "not a property list";
    // The store being dropped has nothing unsaved, so it does not write over the bad file before
    // the new one reads it. As ".damaged" is taken, this file goes to ".damaged.1".
    EXPECT_TRUE(Reloaded()->dictionaryRepresentation().empty());
    EXPECT_EQ(ReadAll(path + ".damaged"), cutOff);
    EXPECT_EQ(ReadAll(path + ".damaged.1"), "not a property list");
}

TEST_F(UserDefaultsTest, FileThatIsNotADictionaryIsKeptAsideToo)
{
    std::filesystem::create_directories(folder_.child("Preferences"));
    const std::string path = UserDefaults::standardPath();
    // A well-formed property list, but with an array at the top where the store needs a
    // dictionary.
    ASSERT_TRUE(PropertyList::writeFile(path, Value::Array{1, 2}));
    EXPECT_TRUE(UserDefaults::standard()->dictionaryRepresentation().empty());
    // The file is moved, not copied, so nothing is left under the original path.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(PropertyList::readFile(path + ".damaged"), Value(Value::Array{1, 2}));
}

TEST_F(UserDefaultsTest, DeeplyNestedFileIsKeptAsideAndTheStoreStartsAfresh)
{
    std::filesystem::create_directories(folder_.child("Preferences"));
    const std::string path = UserDefaults::standardPath();
    for (const DeepPropertyList& c : DeepPropertyLists("<key>kTimerType</key><integer>3</integer>")) {
        SCOPED_TRACE(c.name);
        // Within the size limit, so the refusal is due to the nesting and not to the length.
        ASSERT_LE(c.bytes.size(), PropertyList::kMaxFileBytes);
        std::ofstream(path, std::ios::binary) << c.bytes;
        const std::string line = "UserDefaults: " + path + " cannot be read; kept as " + path + ".damaged,";
        const size_t before = SystemLog::count(line);
        // Reloaded, not standard(): from the second round on, a store from the round before exists
        // and would be handed out without reading the new file.
        auto defaults = Reloaded();
        EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
        EXPECT_EQ(SystemLog::count(line), before + 1);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(ReadAll(path + ".damaged"), c.bytes);
        // Removed so that the next round finds the plain ".damaged" name free and does not get a
        // numbered one.
        std::filesystem::remove(path + ".damaged");
        // The store works on as for a new user.
        defaults->setInteger(2, "kTimerType");
        EXPECT_EQ(Reloaded()->integerForKey("kTimerType"), 2);
    }
}

TEST_F(UserDefaultsTest, AnotherLibraryFolderGivesAnotherStore)
{
    auto first = UserDefaults::standard();
    first->setInteger(3, "kTimerType");  // unsaved: written when the store is switched
    const std::string other = folder_.string("other");
    // Only the path changes here, with no reset; the next call to standard() has to notice it and
    // build a store for the new folder.
    LibraryFolder::setPath(other);
    auto second = UserDefaults::standard();
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(second->objectForKey("kTimerType").isNull());
    LibraryFolder::setPath(folder_.string());
    // The first store is still held by this test, so the 3 was written by the switch and not by
    // its destruction.
    EXPECT_EQ(Reloaded()->integerForKey("kTimerType"), 3);
}

// The file holds dates, one of them nested, and 9223372036854775813, which is 2^63 + 5 and so too
// large for a signed 64-bit integer. Each has to come through loading and saving with its type and
// value intact.
TEST_F(UserDefaultsTest, ValuesTheProgramDoesNotReadSurviveTheNextSave)
{
    const std::string path = UserDefaults::standardPath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>SULastCheckTime</key><date>2024-03-05T07:08:09Z</date>
<key>SUUnknownCounter</key><integer>9223372036854775813</integer>
<key>SUFeed</key><dict><key>seen</key><array><date>2023-01-02T03:04:05Z</date><data>AAH/</data></array></dict>
</dict></plist>)";
    auto defaults = UserDefaults::standard();
    // An unrelated change gives synchronize something to write, which makes it rewrite the whole
    // file.
    defaults->setDouble(0.5, "kSearchlightAlpha");
    ASSERT_TRUE(defaults->synchronize());
    const std::string written = ReadAll(path);
    // Searched as text, so the saved file must still be XML; the first entry also fixes the line
    // break and tab between a key and its value.
    for (const char* kept : {"<key>SULastCheckTime</key>\n\t<date>2024-03-05T07:08:09Z</date>",
                             "<integer>9223372036854775813</integer>", "<date>2023-01-02T03:04:05Z</date>",
                             "AAH/", "<key>kSearchlightAlpha</key>"}) {
        EXPECT_NE(written.find(kept), std::string::npos) << kept << " in\n" << written;
    }
}
