/*
 * Checks that unusual text in config.ini does not damage the settings around it: very long lines,
 * NUL and Ctrl+Z bytes, a UTF-16 file, line breaks inside a value and CR LF line ends. These tests
 * call the ini functions on files in temporary folders, then compare both the value read back and
 * the bytes on disk. The fixture further down goes through the config functions instead, which use
 * one fixed file beside the test program, so its tests cannot run at the same time as others that
 * use that file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/settings/IniFile.h"
#include "windows/app/settings/PresenterDeviceSettings.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"

namespace {

std::string Value(const std::string& path, const char* section, const char* key)
{
    char value[1024];
    if (IniGetString(section, key, path.c_str(), value, sizeof(value), "<none>") != 0) return "<none>";
    return value;
}

TEST(IniLongLines, AWebPageAtItsLimitReadsBackWholeAndHidesNothing)
{
    TempFolder folder;
    const std::string path = folder.string("config.ini");
    ASSERT_TRUE(WriteBytes(path, "[CustomKey]\nkey = 8\nweburl = x\nkeybordValue1 = 5\nSelectType = 0\n"));
    // The address before the filler has 19 characters, so the page is 1023 long. With "weburl = "
    // in front, its line takes 1032 bytes and does not fit a line buffer of 1024.
    const std::string page = "http://example.com/" + std::string(1023 - 19, 'a');
    ASSERT_EQ(1023u, page.size());
    ASSERT_EQ(0, IniSetString("CustomKey", "weburl", page.c_str(), path.c_str()));
    EXPECT_EQ(page, Value(path, "CustomKey", "weburl"));
    EXPECT_EQ("5", Value(path, "CustomKey", "keybordValue1"));
    EXPECT_EQ("0", Value(path, "CustomKey", "SelectType"));

    // A shorter page replaces the whole line: nothing of the long one stays behind.
    ASSERT_EQ(0, IniSetString("CustomKey", "weburl", "http://short", path.c_str()));
    EXPECT_EQ("[CustomKey]\nkey = 8\nweburl = http://short\nkeybordValue1 = 5\nSelectType = 0\n",
              ReadBytes(path));
    EXPECT_EQ("5", Value(path, "CustomKey", "keybordValue1"));
}

TEST(IniLongLines, ALongLineWrittenByHandIsOneLine)
{
    TempFolder folder;
    const std::string path = folder.string("t.ini");
    // 3000 bytes with an "=" only near the end: read in pieces, the piece without it would end the
    // section, and the piece with it would look like a key.
    const std::string longLine = std::string(2990, 'z') + "=1";
    ASSERT_TRUE(WriteBytes(path, "[S]\nnote " + longLine + "\nk = 7\n"));
    EXPECT_EQ("7", Value(path, "S", "k"));
    ASSERT_EQ(0, IniSetString("S", "k", "8", path.c_str()));
    // The long line must also be copied unbroken when a key below it is replaced.
    EXPECT_EQ("[S]\nnote " + longLine + "\nk = 8\n", ReadBytes(path));
}

// Odd bytes in a value (a NUL, a Ctrl+Z that text mode takes for the end) hide no other key, and a write
// keeps every byte it does not replace.
TEST(IniOddBytes, NoByteHidesAnotherKey)
{
    TempFolder folder;
    const std::string path = folder.string("config.ini");
    // The length is given because the text holds a NUL, at which a plain C string would end. The
    // write below turns "c=3" into "c= 4", one byte more, hence 23 there.
    const std::string before = std::string("[S]\na=x\0y\nz=\x1A\nb=2\nc=3\n", 22);
    ASSERT_TRUE(WriteBytes(path, before));
    // The value is handed over as a C string, so it ends at the NUL; the "y" behind it stays in
    // the file but is not returned.
    EXPECT_EQ("x", Value(path, "S", "a"));
    EXPECT_EQ("2", Value(path, "S", "b"));
    EXPECT_EQ("3", Value(path, "S", "c"));
    ASSERT_EQ(0, IniSetString("S", "c", "4", path.c_str()));
    EXPECT_EQ(std::string("[S]\na=x\0y\nz=\x1A\nb=2\nc= 4\n", 23), ReadBytes(path));
    EXPECT_EQ("4", Value(path, "S", "c"));
}

// A config.ini saved as UTF-16LE (with its byte-order mark) by an editor: what the program writes there
// reads back, and the file's own bytes stay.
TEST(IniOddBytes, AKeyWrittenIntoAUtf16FileReadsBack)
{
    TempFolder folder;
    const std::string path = folder.string("config.ini");
    std::string utf16 = "\xFF\xFE";
    // In UTF-16LE an ASCII character is its own byte followed by a zero byte.
    for (char c : std::string("[UpdateVersion]\r\nIsCheckUpdate=1\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    ASSERT_TRUE(WriteBytes(path, utf16));
    ASSERT_EQ(0, IniSetString("UpdateVersion", "IsFirstRun", "0", path.c_str()));
    EXPECT_EQ("0", Value(path, "UpdateVersion", "IsFirstRun"));
    // The second write must find the key the first one added, although the text before it is in
    // another encoding.
    ASSERT_EQ(0, IniSetString("UpdateVersion", "IsFirstRun", "1", path.c_str()));
    EXPECT_EQ("1", Value(path, "UpdateVersion", "IsFirstRun"));
    // The old content is still the start of the file, so the new section was put behind it.
    EXPECT_EQ(0u, ReadBytes(path).rfind(utf16, 0));
}

TEST(IniLineBreaks, AValueWithALineBreakIsRefusedAndTheFileKept)
{
    TempFolder folder;
    const std::string path = folder.string("config.ini");
    const std::string before = "[CustomKey]\nweburl = http://a\n[FunSelect]\nSelValue = 123456\n";
    ASSERT_TRUE(WriteBytes(path, before));
    LogLines log;
    // Written as it stands, the first value would add a second FunSelect section with a key of its
    // own. The others try a lone CR, a CR LF pair and a value that is nothing but a line feed.
    for (const char* value :
         {"http://a\n[FunSelect]\nSelValue = 111111", "http://a\r[X]", "a\r\nb = c", "\n"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(-1, IniSetString("CustomKey", "weburl", value, path.c_str()));
        EXPECT_EQ(before, ReadBytes(path));
        EXPECT_FALSE(FileExists(path + ".tmp"));
        const std::vector<std::string> lines = log.Take();
        ASSERT_EQ(1u, lines.size());
        // The log line names the section and the key but leaves out the refused value.
        EXPECT_EQ("IniSetString() refused a value with a line break [CustomKey] weburl", lines[0]);
    }
    EXPECT_EQ("123456", Value(path, "FunSelect", "SelValue"));
}

TEST(IniLineEnds, ACrLfFileStaysCrLf)
{
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* after;
    };
    // One case for each way a write can go: replace a line, insert below the header, append a
    // section. The added lines, the blank one included, must end in CR LF as well.
    const Case cases[] = {
        {"replaced", "S", "k", "[S]\r\nk= v\r\nz=2\r\n"},
        {"inserted", "S", "n", "[S]\r\nn = v\r\nk=1\r\nz=2\r\n"},
        {"appended", "T", "n", "[S]\r\nk=1\r\nz=2\r\n\r\n[T]\r\nn = v\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.string("t.ini");
        ASSERT_TRUE(WriteBytes(path, "[S]\r\nk=1\r\nz=2\r\n"));
        ASSERT_EQ(0, IniSetString(c.section, c.key, "v", path.c_str()));
        EXPECT_EQ(c.after, ReadBytes(path));
        EXPECT_EQ("v", Value(path, c.section, c.key));
    }
}

// config.ini beside the test program, as the settings tests keep it.
class ConfigTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = WideToAnsi(GetModuleDir()) + "\\config.ini";
        // The old file goes first, so the defaults are written into a new one and no test sees the
        // values of the one before.
        DeleteFileA(path.c_str());
        SetDisplayMonitors({{0, 0, 1920, 1080}});
        InitConfigDefaults();
    }
    void TearDown() override
    {
        DeleteFileA(path.c_str());
        ResetDisplayMonitors();
    }
    std::string path;
};

TEST_F(ConfigTextTest, TextsTheCodePageCannotHoldAreRefused)
{
    // No ANSI code page holds an emoji.
    const std::wstring page = L"http://example.com/\U0001F600";
    // Taken after the defaults were written, to show that four refused writes change no byte.
    const std::string before = ReadBytes(path);
    LogLines log;
    EXPECT_EQ(-1, WriteWebUrl(page.c_str()));
    EXPECT_EQ(-1, WriteWebUrlForMouse(page.c_str()));
    EXPECT_EQ(-1, WriteImageUrl(1, L"C:\\pictures\\\U0001F600.png"));
    EXPECT_EQ(-1, WriteImageUrlForMouse(2, L"C:\\pictures\\\U0001F600.png"));
    EXPECT_EQ(before, ReadBytes(path));
    EXPECT_EQ(4u, log.Take().size()) << "each refusal is logged";

    CPresenterConfig* config = CPresenterConfig::GetInstance();
    // The config object is shared by the whole process, so it is loaded again from the fresh file
    // before use.
    config->Load();
    config->SetWebUrl(L"http://kept.example", true, 0);
    // A refused page must leave the memory and the file alike: both still give the page set before
    // it.
    config->SetWebUrl(page, true, 0);
    EXPECT_EQ(L"http://kept.example", config->GetWebUrl(0));
    EXPECT_EQ(L"http://kept.example", ReadWebUrl());

    // Plain text still goes through, and a web page at its limit reads back exactly.
    const std::wstring longPage = L"http://example.com/" + std::wstring(1023 - 19, L'b');
    EXPECT_EQ(0, WriteWebUrlForMouse(longPage.c_str()));
    EXPECT_EQ(longPage, ReadWebUrlForMouse());
    EXPECT_EQ(0, WriteImageUrl(1, L"C:\\pictures\\one.png"));
    EXPECT_EQ(L"C:\\pictures\\one.png", ReadImageUrl(1));
    // A number setting must still read as unset after the long line was written.
    EXPECT_EQ(-1, ReadKeybordValue1());
}

TEST_F(ConfigTextTest, LoadIsUsedReloadsTheEnableListForTheDeviceLink)
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    config->Load();
    // Six digits and the closing NUL.
    char text[7];
    config->GetIsUsed(text);
    EXPECT_STREQ("111110", text);
    // Changes the list in the file. The load through the device settings must then bring it into
    // the shared config object, which is where it is read below.
    ASSERT_EQ(0, WriteIsUsed("101011"));
    PresenterDeviceSettings settings;
    settings.LoadIsUsed();
    config->GetIsUsed(text);
    EXPECT_STREQ("101011", text);
    EXPECT_EQ(1, config->GetIsUsedAt(5));
    config->GetSelValue(text);
    // The other six-digit list keeps its value when the enable list is reloaded.
    EXPECT_STREQ("123456", text);
}

}  // namespace
