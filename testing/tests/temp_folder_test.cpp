/*
 * Checks that two folders alive together differ, that a folder goes with its contents, and that
 * the wide and narrow forms lead to the same place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(TempFolder, FreshAndGoneWithEverythingInIt)
{
    fs::path gone;
    {
        TempFolder a;
        TempFolder b;
        EXPECT_NE(a.path(), b.path());
        ASSERT_TRUE(fs::is_directory(a.path()));
        EXPECT_TRUE(fs::is_empty(a.path()));
        fs::create_directories(a.child("sub") / "deeper");
        // The unnamed stream closes at the end of the statement, so no open file stands in the way
        // of the removal on Windows.
        std::ofstream(a.child("sub") / "deeper" / "f.txt") << "x";
        // Copied out, because the path is needed after the folder object has ended.
        gone = a.path();
    }
    EXPECT_FALSE(fs::exists(gone));
}

TEST(TempFolder, EveryFormNamesTheSamePlace)
{
    TempFolder folder;
    EXPECT_EQ(fs::path(folder.wstring()), folder.path());
    EXPECT_EQ(fs::path(folder.wstring("f.txt")), folder.path() / "f.txt");
    // No final separator: callers add their own.
    ASSERT_FALSE(folder.string().empty());
    EXPECT_NE(folder.string().back(), '/');
    EXPECT_NE(folder.string().back(), '\\');
    // The narrow form is what the narrow file calls open.
    std::ofstream(folder.string("f.txt")) << "x";
    EXPECT_TRUE(fs::exists(folder.child("f.txt")));
    // The form with a name must begin with the folder's own narrow path.
    EXPECT_EQ(folder.string(), folder.string("x").substr(0, folder.string().size()));
}

}  // namespace
