/*
 * Copies, moves and removes real files in a temporary folder through MyFileManager, and checks how
 * it derives the library path. Copy and move first try directly and fall back to a command when
 * that fails, for instance because the destination is an existing folder. The command leaves a
 * line in the system log, "(null)" after a success and an error number after a failure, and
 * several tests count those lines to tell which way was taken. The log keeps growing across calls,
 * so a count has to be taken before the call and compared afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "macos/app/services/MyFileManager.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/SystemLog.h"
#include "testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class MyFileManagerTest : public ::testing::Test {
protected:
    // The library path belongs to the whole process, so what one test sets must not remain for the
    // next.
    void TearDown() override { mk::LibraryFolder::setPath(""); }

    std::string Path(const std::string& name) const { return folder_.string(name); }
    static void Write(const std::string& path, const std::string& text)
    {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the function returns. An existing file is replaced, not extended.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path)
    {
        // A file that cannot be opened reads as an empty string, so a missing file fails a
        // comparison with real text without throwing.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The test framework makes a new fixture for each test, so tests can use the same file names
    // without meeting each other's files.
    TempFolder folder_;
};

// Names that a command text would split, unquote, expand or take for an option.
const std::vector<std::string> kAwkwardNames = {
    "plain.plist",      "with blank.plist", "it's.plist",
    "say \"hi\".plist", "-n dash.plist",    "$(touch x) `y`;z.plist",
};

}  // namespace

TEST_F(MyFileManagerTest, CopyToAFreePathTakesTheFirstAttempt)
{
    Write(Path("a.plist"), "one");
    const size_t nulls = mk::SystemLog::count("(null)");
    EXPECT_TRUE(MyFileManager::copyFileFromPath(Path("a.plist"), Path("b.plist")));
    EXPECT_EQ(Read(Path("b.plist")), "one");
    // No command ran.
    EXPECT_EQ(mk::SystemLog::count("(null)"), nulls);

    fs::create_directories(Path("tree/sub"));
    Write(Path("tree/sub/f"), "deep");
    EXPECT_TRUE(MyFileManager::copyFileFromPath(Path("tree"), Path("copy")));
    EXPECT_EQ(Read(Path("copy/sub/f")), "deep");
}

TEST_F(MyFileManagerTest, CopyIntoAFolderFallsBackAndReplacesTheItemThere)
{
    for (const std::string& name : kAwkwardNames) {
        SCOPED_TRACE(name);
        // The destination has quotes and a blank of its own, so both paths of the command are put
        // to the test. The folder stays from one name to the next, and creating it again does no
        // harm.
        const std::string folder = Path("Presenter's \"folder\"");
        fs::create_directories(folder);
        Write(Path(name), "first");
        const size_t nulls = mk::SystemLog::count("(null)");
        EXPECT_TRUE(MyFileManager::copyFileFromPath(Path(name), folder));
        EXPECT_EQ(Read(folder + "/" + name), "first");
        EXPECT_EQ(mk::SystemLog::count("(null)"), nulls + 1);

        Write(Path(name), "second");
        EXPECT_TRUE(MyFileManager::copyFileFromPath(Path(name), folder));
        EXPECT_EQ(Read(folder + "/" + name), "second");
    }
    // Nothing was run by a shell.
    EXPECT_FALSE(fs::exists("x"));
    // One of the names contains a command that would create a file x if a shell expanded it. It
    // could land in the working directory or in the test's folder, so both are checked.
    EXPECT_FALSE(fs::exists(Path("x")));
}

TEST_F(MyFileManagerTest, FailedFallbackAnswersNoAndLogsTheError)
{
    const size_t errors = mk::SystemLog::count("NSAppleScriptErrorNumber = 1;");
    const size_t named = mk::SystemLog::count("missing it's.plist");
    EXPECT_FALSE(MyFileManager::copyFileFromPath(Path("missing it's.plist"), Path("dest")));
    EXPECT_FALSE(fs::exists(Path("dest")));
    EXPECT_FALSE(MyFileManager::removeFileWithPath(Path("missing \"too\"")));
    // Two more error lines, one from the copy and one from the removal. The name of the missing
    // file appears only once more, because only the copy used it.
    EXPECT_EQ(mk::SystemLog::count("NSAppleScriptErrorNumber = 1;"), errors + 2);
    EXPECT_EQ(mk::SystemLog::count("missing it's.plist"), named + 1);
}

TEST_F(MyFileManagerTest, RemoveTakesFilesAndWholeFolders)
{
    for (const std::string& name : kAwkwardNames) {
        SCOPED_TRACE(name);
        Write(Path(name), "x");
        EXPECT_TRUE(MyFileManager::removeFileWithPath(Path(name)));
        EXPECT_FALSE(fs::exists(Path(name)));
    }
    fs::create_directories(Path("a folder/with 'inner'"));
    Write(Path("a folder/with 'inner'/f"), "x");
    EXPECT_TRUE(MyFileManager::removeFileWithPath(Path("a folder")));
    EXPECT_FALSE(fs::exists(Path("a folder")));
}

TEST_F(MyFileManagerTest, MoveFirstAttemptAndFallback)
{
    Write(Path("it's here"), "moved");
    EXPECT_TRUE(MyFileManager::moveFileFromPath(Path("it's here"), Path("now \"there\"")));
    EXPECT_EQ(Read(Path("now \"there\"")), "moved");
    EXPECT_FALSE(fs::exists(Path("it's here")));

    // Onto an existing folder: the command moves the source folder (named with a slash) into it.
    fs::create_directories(Path("src 'dir'"));
    Write(Path("src 'dir'/f"), "inside");
    fs::create_directories(Path("dest dir"));
    EXPECT_TRUE(MyFileManager::moveFileFromPath(Path("src 'dir'"), Path("dest dir")));
    EXPECT_EQ(Read(Path("dest dir/src 'dir'/f")), "inside");
    EXPECT_FALSE(fs::exists(Path("src 'dir'")));

    // A file named with a slash is no folder: the command refuses and the file stays.
    Write(Path("file"), "stays");
    EXPECT_FALSE(MyFileManager::moveFileFromPath(Path("file"), Path("dest dir")));
    EXPECT_EQ(Read(Path("file")), "stays");
}

TEST_F(MyFileManagerTest, MoveAcrossVolumesTakesTheFirstAttempt)
{
    struct stat here = {}, there = {};
    // The device number identifies the volume. A plain rename works only within one volume, so the
    // test means something only when the two numbers differ.
    if (stat(folder_.string().c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 ||
        here.st_dev == there.st_dev) {
        GTEST_SKIP() << "no second volume at /dev/shm";
    }
    // mkdtemp writes the unique name over the X characters, so this must be a writable array, and
    // it holds the real path afterwards.
    char pattern[] = "/dev/shm/nelva-move-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string other = pattern;

    // A file: the command would refuse it (named with a slash), so only the first attempt can move it.
    Write(Path("it's.plist"), "file");
    EXPECT_TRUE(MyFileManager::moveFileFromPath(Path("it's.plist"), other + "/moved.plist"));
    EXPECT_EQ(Read(other + "/moved.plist"), "file");
    EXPECT_FALSE(fs::exists(Path("it's.plist")));

    fs::create_directories(Path("tree/sub"));
    Write(Path("tree/sub/f"), "deep");
    EXPECT_TRUE(MyFileManager::moveFileFromPath(Path("tree"), other + "/tree"));
    EXPECT_EQ(Read(other + "/tree/sub/f"), "deep");
    EXPECT_FALSE(fs::exists(Path("tree")));
    // This folder lies outside the fixture's temporary folder, so the test removes it itself.
    fs::remove_all(other);
}

TEST_F(MyFileManagerTest, LibraryPathLeavesTheContainer)
{
    struct Case {
        std::string library;
        std::string expected;
    };
    // Everything from the first "/Containers/" on is cut away. The third path contains a second
    // one further along and still gives /Users/ann/Library, while a path without one comes back
    // unchanged, blank included.
    for (const Case& c : std::vector<Case>{
             {"/Users/ann lee/Library", "/Users/ann lee/Library"},
             {"/Users/ann/Library/Containers/com.example.nelva/Data/Library", "/Users/ann/Library"},
             {"/Users/ann/Library/Containers/a/Data/Library/Containers/b", "/Users/ann/Library"},
         }) {
        mk::LibraryFolder::setPath(c.library);
        EXPECT_EQ(MyFileManager::libraryPath(), c.expected);
    }
}

TEST_F(MyFileManagerTest, CopyIntoAFolderReplacesAnOlderFolderOfTheSameName)
{
    // An older copy of a bundle with a file the new one no longer has: cp alone would merge the two.
    fs::create_directories(Path("new/Tribunet/Contents"));
    Write(Path("new/Tribunet/Contents/Info.plist"), "new");
    fs::create_directories(Path("Presenter/Tribunet/Contents/Resources"));
    Write(Path("Presenter/Tribunet/Contents/Info.plist"), "old");
    Write(Path("Presenter/Tribunet/Contents/Resources/stale"), "stale");
    Write(Path("Presenter/neighbour"), "kept");

    // The destination is the existing parent folder, so the item to replace is the one in it with
    // the source's last name, Tribunet. Its neighbour must be left alone.
    EXPECT_TRUE(MyFileManager::copyFileFromPath(Path("new/Tribunet"), Path("Presenter")));
    EXPECT_EQ(Read(Path("Presenter/Tribunet/Contents/Info.plist")), "new");
    EXPECT_FALSE(fs::exists(Path("Presenter/Tribunet/Contents/Resources")));
    EXPECT_EQ(Read(Path("Presenter/neighbour")), "kept");
    EXPECT_EQ(Read(Path("new/Tribunet/Contents/Info.plist")), "new");

    // Copying an item into its own folder takes nothing away.
    EXPECT_FALSE(MyFileManager::copyFileFromPath(Path("Presenter/neighbour"), Path("Presenter")));
    // Here the source is the very item that would be replaced. Removing it first would destroy the
    // only copy, so the call has to answer no and leave the file.
    EXPECT_EQ(Read(Path("Presenter/neighbour")), "kept");
}
