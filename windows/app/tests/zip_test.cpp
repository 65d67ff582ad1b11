/*
 * Builds small archives on the spot, unpacks them with UnzipToFolder and compares the return code
 * and the files on disk with what is expected. Where stray output matters, ListTree walks the
 * result into a set compared as a whole, so an extra file fails the test just as a missing one
 * does. Pattern supplies bulk data whose bytes reveal a lost or shifted block. ASSERT guards the
 * set-up steps, since later checks mean nothing without them. Each test works in its own
 * TempFolder.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/ZipUtils.h"

namespace {

// Every file and folder under root, relative, folders with a final "/".
void ListTree(const std::string& root, const std::string& prefix, std::set<std::string>& out)
{
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((root + "\\*").c_str(), &entry);
    // A folder that is missing or cannot be read adds nothing, so it looks the same as an empty
    // one.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = entry.cFileName;
        // Following "." or ".." would recurse without end. In a do-while, continue still evaluates
        // the condition, so the search moves on to the next entry.
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.insert(prefix + name + "/");
            // The disk path grows with a backslash and the reported name with "/", so results
            // compare directly with archive entry names.
            ListTree(root + "\\" + name, prefix + name + "/", out);
        } else {
            out.insert(prefix + name);
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

// The i / 7 term keeps the bytes from repeating every 256: byte 0 is 0, byte 256 is 36. Byte 16384
// is 36 too, so a 16 KiB block written twice or out of place changes the comparison.
std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return data;
}

TEST(UnzipToFolder, UnpacksFoldersFilesAndEmptyFiles)
{
    TempFolder temp;
    std::string archive = temp.string("ImgRes.zip");
    std::string big = Pattern(40000);  // several 16 KiB chunks
    ASSERT_TRUE(MakeArchive(archive, {{"top.txt", "hello"},
                                      {"dir/", ""},
                                      {"dir/sub/", ""},
                                      {"dir/sub/deep.bin", big},
                                      {"dir/empty.txt", ""},
                                      {"empty.ini", ""},
                                      {"nofolder/lost.txt", "x"}}));
    std::string out = temp.string("out");
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));
    // These 24 bytes must be replaced by the 5 of "hello"; overwriting without truncating would
    // leave the old tail behind.
    ASSERT_TRUE(WriteBytes(out + "\\top.txt", "an older and longer text"));

    // The result is 0 even though nofolder/lost.txt is not written: an entry whose folder has no
    // entry of its own is not a failure.
    EXPECT_EQ(0, UnzipToFolder(archive.c_str(), out.c_str()));

    EXPECT_EQ("hello", ReadBytes(out + "\\top.txt"));
    EXPECT_EQ(big, ReadBytes(out + "\\dir\\sub\\deep.bin"));
    EXPECT_TRUE(FileExists(out + "\\dir\\empty.txt")) << "an empty file stays a file";
    EXPECT_TRUE(FileExists(out + "\\empty.ini"));
    std::set<std::string> tree;
    ListTree(out, "", tree);
    // Folders come only from the archive's own folder entries.
    EXPECT_EQ((std::set<std::string>{"top.txt", "dir/", "dir/sub/", "dir/sub/deep.bin", "dir/empty.txt",
                                     "empty.ini"}),
              tree);
}

TEST(UnzipToFolder, CreatesTheTargetFolder)
{
    TempFolder temp;
    std::string archive = temp.string("a.zip");
    ASSERT_TRUE(MakeArchive(archive, {{"a.txt", "a"}}));
    std::string out = temp.string("new");
    EXPECT_EQ(0, UnzipToFolder(archive.c_str(), out.c_str()));
    EXPECT_EQ("a", ReadBytes(out + "\\a.txt"));
}

TEST(UnzipToFolder, RefusesEntriesThatLeaveTheFolder)
{
    TempFolder temp;
    std::string archive = temp.string("hostile.zip");
    ASSERT_TRUE(MakeArchive(archive, {{"../evil1.txt", "x"},
                                      {"dir/", ""},
                                      {"dir/../../evil2.txt", "x"},
                                      {"dir\\..\\..\\evil3.txt", "x"},
                                      {"../", ""},
                                      {"../evildir/", ""},
                                      {"/evil4.txt", "x"},
                                      {"C:evil5.txt", "x"},
                                      {"C:/evil6.txt", "x"},
                                      {"ok.txt", "fine"}}));
    std::string out = temp.string("out");
    // Refused names are skipped, not treated as errors: the call still returns 0 and ok.txt, the
    // last entry, is unpacked.
    EXPECT_EQ(0, UnzipToFolder(archive.c_str(), out.c_str()));

    std::set<std::string> tree;
    ListTree(out, "", tree);
    EXPECT_EQ((std::set<std::string>{"dir/", "ok.txt"}), tree);
    std::set<std::string> outside;
    // Listing the parent as well catches a "../" entry that landed beside out, which the first
    // listing cannot see.
    ListTree(temp.string(), "", outside);
    EXPECT_EQ((std::set<std::string>{"hostile.zip", "out/", "out/dir/", "out/ok.txt"}), outside);
}

TEST(UnzipToFolder, EntryNameRules)
{
    struct Case {
        const char* name;
        bool safe;
    };
    // Only a whole ".." component is refused, so "..a/b" passes. "a\..\b" would resolve to b
    // inside the folder and is refused all the same: the parts count, not where the path ends up.
    // A colon is refused anywhere, as a drive or as a stream name.
    const Case cases[] = {
        {"a.txt", true}, {"a/b/c.txt", true},  {"a/", true},        {"..a/b", true}, {"a/..b", true},
        {"../a", false}, {"a/../../b", false}, {"a\\..\\b", false}, {"..", false},   {"/a", false},
        {"\\a", false},  {"C:a", false},       {"a:stream", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.safe, IsSafeZipEntryName(c.name)) << c.name;
}

TEST(UnzipToFolder, MissingArchiveFails)
{
    TempFolder temp;
    EXPECT_EQ(-1, UnzipToFolder(temp.string("none.zip").c_str(), temp.string("out").c_str()));
    // A file that exists but is no archive gives the same -1 as one that is absent.
    ASSERT_TRUE(WriteBytes(temp.string("bad.zip"), "not an archive"));
    EXPECT_EQ(-1, UnzipToFolder(temp.string("bad.zip").c_str(), temp.string("out").c_str()));
}

// A damaged archive is never reported as unpacked: one cut short (its directory gone) and one whose data
// was changed in the middle (bad data or a checksum that does not match).
TEST(UnzipToFolder, DamagedArchiveFails)
{
    TempFolder temp;
    const std::string whole = temp.string("whole.zip");
    // The "skin/" entry is needed, since big.bin would otherwise be skipped and its data not
    // tested.
    ASSERT_TRUE(MakeArchive(whole, {{"skin/", ""}, {"skin/big.bin", Pattern(200000)}}));
    const std::string bytes = ReadBytes(whole);
    // The archive must be large enough for its middle byte to lie in big.bin's data, not in the
    // headers around it.
    ASSERT_GT(bytes.size(), 1000u);
    // The undamaged archive has to unpack first; otherwise the -1 results below could have another
    // cause.
    EXPECT_EQ(0, UnzipToFolder(whole.c_str(), temp.string("whole").c_str()));

    std::string changed = bytes;
    // XOR with a nonzero value changes the byte whatever it was, and the length stays the same.
    changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 0x55);
    const std::pair<const char*, std::string> damaged[] = {{"cut", bytes.substr(0, bytes.size() / 2)},
                                                           {"changed", changed}};
    for (const auto& [name, content] : damaged) {
        SCOPED_TRACE(name);
        const std::string archive = temp.string(std::string(name) + ".zip");
        ASSERT_TRUE(WriteBytes(archive, content));
        // Each variant unpacks into a folder of its own, so nothing left by one can affect the
        // next.
        EXPECT_EQ(-1, UnzipToFolder(archive.c_str(), temp.string(name).c_str()));
    }
}

}  // namespace
