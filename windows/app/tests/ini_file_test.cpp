/*
 * Pins down byte for byte what the ini reader and writer do with a given file text. Two tables of
 * cases run through one loop each; the tests after them cover cut values, number conversion,
 * failing replaces, the write probe and threads that write at once. A write makes a copy beside
 * the file, named with .tmp, and puts it in the file's place, so the failure tests block either
 * that name or the replace. No state is shared: each test works in temporary folders of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "windows/app/settings/IniFile.h"
#include "windows/app/tests/TestFiles.h"

namespace {

struct ReadCase {
    const char* name;
    const char* content;  // null: no file
    const char* section;
    const char* key;
    // 0 when the key was found, -1 when the value is the default instead.
    int result;
    const char* value;  // the default is "dflt"
};

// Spaces around the = are dropped but those at the end of a value stay, so "k=  v w  " gives "v w
// ". The key is the first word from the very start of the line, which is why an indented line has
// an empty one. A blank line or the next header ends a section; a comment line does not.
const ReadCase kReadCases[] = {
    {"no spaces", "[TimerSet]\nCountdown=45\n", "TimerSet", "Countdown", 0, "45"},
    {"one space each side", "[TimerSet]\nCountdown = 45\n", "TimerSet", "Countdown", 0, "45"},
    {"several spaces after =", "[TimerSet]\nCountdown=    45\n", "TimerSet", "Countdown", 0, "45"},
    {"indented line has an empty key", "[TimerSet]\n Countdown=45\n", "TimerSet", "Countdown", -1, "dflt"},
    {"trailing spaces stay", "[S]\nk=  v w  \n", "S", "k", 0, "v w  "},
    {"value holds =", "[S]\nk=a=b\n", "S", "k", 0, "a=b"},
    {"last line without line feed", "[S]\nk=v", "S", "k", 0, "v"},
    {"first word of two is the key", "[S]\ntwo words=5\n", "S", "two", 0, "5"},
    {"two words are no key", "[S]\ntwo words=5\n", "S", "two words", -1, "dflt"},
    {"two words run together are no key", "[S]\ntwo words=5\n", "S", "twowords", -1, "dflt"},
    {"keys are case-sensitive", "[S]\nKey=1\n", "S", "key", -1, "dflt"},
    {"blank line ends the section", "[S]\n\nk=1\n", "S", "k", -1, "dflt"},
    {"next header ends the section", "[A]\nx=1\n[B]\nk=2\n", "A", "k", -1, "dflt"},
    {"same key in two sections", "[A]\nk=1\n[B]\nk=2\n", "B", "k", 0, "2"},
    {"header text must match whole", "[FunSet_Set]\nk=1\n", "FunSet", "k", -1, "dflt"},
    {"text after ] is ignored", "[S] ; note\nk=1\n", "S", "k", 0, "1"},
    {"comments never match", "[S]\n//k=1\n#k=2\n", "S", "k", -1, "dflt"},
    {"comments do not end a section", "[S]\n# note\n// note\nk=3\n", "S", "k", 0, "3"},
    {"CR LF lines", "[S]\r\nk=v\r\n", "S", "k", 0, "v"},
    {"missing section", "[A]\nk=1\n", "B", "k", -1, "dflt"},
    {"missing file", nullptr, "S", "k", -1, "dflt"},
    {"UTF-8 bytes pass through", "[S]\nk=\xE4\xB8\xAD\n", "S", "k", 0, "\xE4\xB8\xAD"},
};

TEST(IniFile, ReadCases)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string path = folder.string("t.ini");
        if (c.content) {
            ASSERT_TRUE(WriteBytes(path, c.content));
        }
        // Filled beforehand so that a reader that returns -1 without copying the default is
        // noticed.
        char value[64] = "garbage";
        EXPECT_EQ(c.result, IniGetString(c.section, c.key, path.c_str(), value, sizeof(value), "dflt"));
        EXPECT_STREQ(c.value, value);
    }
}

TEST(IniFile, ValueIsCutToTheBuffer)
{
    TempFolder folder;
    std::string path = folder.string("t.ini");
    ASSERT_TRUE(WriteBytes(path, "[S]\nk=123456789\n"));
    // Five bytes hold four characters and the closing NUL, so "123456789" comes back as "1234".
    // The cut is not reported: the result is still 0.
    char value[5];
    EXPECT_EQ(0, IniGetString("S", "k", path.c_str(), value, sizeof(value), ""));
    EXPECT_STREQ("1234", value);
}

// The fraction is dropped toward zero, so -1.9 gives -1 and not -2. Reading stops at the first
// character that is no decimal digit, so "0x10" gives 0. The default 7 stands for a missing key; a
// key that is there with no number or no value gives 0.
TEST(IniFile, NumbersAreDecimalAndTruncated)
{
    TempFolder folder;
    std::string path = folder.string("t.ini");
    ASSERT_TRUE(WriteBytes(path, "[S]\na=1.9\nb=-1.9\nc=abc\nd=0x10\ne=42\nf=2.5\ng=\n"));
    const char* p = path.c_str();
    EXPECT_EQ(1, IniGetInt("S", "a", p, 7));
    EXPECT_EQ(-1, IniGetInt("S", "b", p, 7));
    EXPECT_EQ(0, IniGetInt("S", "c", p, 7));
    EXPECT_EQ(0, IniGetInt("S", "d", p, 7));
    EXPECT_EQ(42, IniGetInt("S", "e", p, 7));
    EXPECT_EQ(0, IniGetInt("S", "g", p, 7));
    EXPECT_EQ(7, IniGetInt("S", "missing", p, 7));
    EXPECT_FLOAT_EQ(2.5f, IniGetFloat("S", "f", p, 0.5f));
    EXPECT_FLOAT_EQ(0.5f, IniGetFloat("S", "missing", p, 0.5f));
}

// One write and the exact file text expected after it, untouched lines included.
struct WriteCase {
    const char* name;
    const char* before;  // null: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// A replaced line keeps its text up to and including the =, then gets one space and the new value:
// "k   =   old  " becomes "k   = new". A new key is written as "k = v" right below its header,
// where no blank line can hide it. A new section goes to the end after a line feed; that makes a
// blank line, unless the last line had no line feed, in which case it just ends that line.
const WriteCase kWriteCases[] = {
    {"existing key keeps its key part", "[TimerSet]\nCountdown=45\n", "TimerSet", "Countdown", "30",
     "[TimerSet]\nCountdown= 30\n"},
    {"spacing before = stays", "[S]\nk   =   old  \nz=1\n", "S", "k", "new", "[S]\nk   = new\nz=1\n"},
    {"missing section is appended", "[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n\n[B]\nk = v\n"},
    {"missing file is created", nullptr, "B", "k", "v", "\n[B]\nk = v\n"},
    {"missing key goes right after the header", "[S]\na=1\n", "S", "k", "v", "[S]\nk = v\na=1\n"},
    {"key hidden by a blank line", "[S]\n\nk=1\n", "S", "k", "2", "[S]\nk = 2\n\nk=1\n"},
    {"later section's key is untouched", "[FunSet_Set]\nMouseDPI=80\n[TimerSet]\nShockIntensity=2\n",
     "FunSet_Set", "ShockIntensity", "3",
     "[FunSet_Set]\nShockIntensity = 3\nMouseDPI=80\n[TimerSet]\nShockIntensity=2\n"},
    {"comments are copied and never match", "[S]\n#k=1\n//k=2\nk=3\n", "S", "k", "4",
     "[S]\n#k=1\n//k=2\nk= 4\n"},
    {"only the first match is replaced", "[S]\nk=1\nk=2\n", "S", "k", "9", "[S]\nk= 9\nk=2\n"},
    {"header on the last line", "[S]", "S", "k", "v", "[S]\nk = v\n"},
    {"last line without line feed", "[A]\nx=1", "B", "k", "v", "[A]\nx=1\n[B]\nk = v\n"},
    {"CR LF lines stay CR LF", "[S]\r\nk=1\r\nz=2\r\n", "S", "k", "5", "[S]\r\nk= 5\r\nz=2\r\n"},
};

TEST(IniFile, WriteCases)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string path = folder.string("t.ini");
        if (c.before) {
            ASSERT_TRUE(WriteBytes(path, c.before));
        }
        EXPECT_EQ(0, IniSetString(c.section, c.key, c.value, path.c_str()));
        EXPECT_EQ(c.after, ReadBytes(path));
        EXPECT_FALSE(FileExists(path + ".tmp"));
        // The reader must find what was written, also where an older line with the same key stays
        // further down.
        char value[64];
        EXPECT_EQ(0, IniGetString(c.section, c.key, path.c_str(), value, sizeof(value), ""));
        EXPECT_STREQ(c.value, value);
    }
}

TEST(IniFile, NumbersAreWrittenWithPrintfFormats)
{
    TempFolder folder;
    std::string path = folder.string("t.ini");
    ASSERT_EQ(0, IniSetInt("S", "i", -12, path.c_str()));
    ASSERT_EQ(0, IniSetFloat("S", "f", 0.5f, path.c_str()));
    // The second key stands first because a new key goes right below the header. The leading line
    // feed is the one put before a new section, even in a new file.
    EXPECT_EQ("\n[S]\nf = 0.500000\ni = -12\n", ReadBytes(path));
}

TEST(IniFile, TemporaryFileThatCannotBeCreatedLeavesTheFileAlone)
{
    TempFolder folder;
    std::string path = folder.string("t.ini");
    ASSERT_TRUE(WriteBytes(path, "[S]\nk=1\n"));
    // A folder that already has the temporary file's name keeps the writer from creating it.
    ASSERT_TRUE(CreateDirectoryA((path + ".tmp").c_str(), nullptr));
    EXPECT_EQ(-1, IniSetString("S", "k", "2", path.c_str()));
    EXPECT_EQ("[S]\nk=1\n", ReadBytes(path));
}

TEST(IniFile, FailedReplaceKeepsTheOldFileAndNoTemporary)
{
    TempFolder folder;
    std::string path = folder.string("t.ini");
    ASSERT_TRUE(WriteBytes(path, "[S]\nk=1\n"));
    // An open handle without delete sharing makes the replace fail.
    HANDLE held =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Read sharing still lets the writer read the old text, so the failure comes at the replace,
    // after the temporary copy was made. That copy must then be removed.
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(-1, IniSetString("S", "k", "2", path.c_str()));
    CloseHandle(held);
    EXPECT_EQ("[S]\nk=1\n", ReadBytes(path));
    EXPECT_FALSE(FileExists(path + ".tmp"));
}

// What a start asks before it goes on: a file the writer could not replace is told apart from one it can.
TEST(IniFile, CanWriteTellsWhetherAWriteWouldStay)
{
    // Each obstacle is checked twice, with the probe and with a real write, because the two must
    // agree. The file is also read back after the probe, which must not alter it.
    TempFolder folder;
    const std::string path = folder.string("config.ini");
    EXPECT_TRUE(IniCanWrite(path.c_str())) << "a missing file is made by the first write";
    ASSERT_TRUE(WriteBytes(path, "[S]\nk=1\n"));
    EXPECT_TRUE(IniCanWrite(path.c_str()));
    EXPECT_FALSE(FileExists(path + ".tmp")) << "the probe leaves nothing behind";
    EXPECT_EQ("[S]\nk=1\n", ReadBytes(path));

    {
        // Held by another program that shares nothing: every write would fail.
        HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        EXPECT_FALSE(IniCanWrite(path.c_str()));
        EXPECT_EQ(-1, IniSetString("S", "k", "2", path.c_str()));
        CloseHandle(held);
    }
    {
        // No temporary copy can be made beside it.
        ASSERT_TRUE(CreateDirectoryA((path + ".tmp").c_str(), nullptr));
        EXPECT_FALSE(IniCanWrite(path.c_str()));
        EXPECT_EQ(-1, IniSetString("S", "k", "2", path.c_str()));
        // Removed again so that the last two checks meet a file with nothing in its way.
        ASSERT_TRUE(RemoveDirectoryA((path + ".tmp").c_str()));
    }
    // A folder in the file's place.
    const std::string folderPath = folder.string("folder.ini");
    ASSERT_TRUE(CreateDirectoryA(folderPath.c_str(), nullptr));
    EXPECT_FALSE(IniCanWrite(folderPath.c_str()));
    EXPECT_EQ(-1, IniSetString("S", "k", "2", folderPath.c_str()));

    EXPECT_TRUE(IniCanWrite(path.c_str()));
    EXPECT_EQ(0, IniSetString("S", "k", "2", path.c_str()));
}

// Each write reads the file and replaces it as a whole, so two writers that overlap without a lock
// would drop each other's keys. Six threads write 15 keys each, 90 in total, with three threads
// competing in each of the two sections.
TEST(IniFile, ConcurrentWritersLoseNoKey)
{
    TempFolder folder;
    std::string path = folder.string("t.ini");
    constexpr int kThreads = 6;
    constexpr int kKeys = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run. The path is captured by reference and outlives them thanks to the joins below.
        threads.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
                // The values differ for each key, from 0 to 514, so a mixed-up value shows as well
                // as a lost one. The result is not checked here; a failed write shows up when the
                // keys are read back.
                IniSetInt(t % 2 ? "Odd" : "Even", key.c_str(), t * 100 + k, path.c_str());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kKeys; ++k) {
            std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
            // The default -1 is never written, so it can only mean a lost key.
            EXPECT_EQ(t * 100 + k, IniGetInt(t % 2 ? "Odd" : "Even", key.c_str(), path.c_str(), -1)) << key;
        }
    }
}

}  // namespace
