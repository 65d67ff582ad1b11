// The static code check over bundles on disk: what a signature covers and what breaks it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "macos/platform/PropertyList.h"
#include "macos/platform/StaticCode.h"
#include "testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Missing parent folders are made first, because an ofstream does not create them. Opening
// truncates, so writing to an existing path replaces the whole file, and the temporary stream
// closes at the end of its statement, which puts the bytes on disk before the caller goes on.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Lays out an unsigned bundle: a property list, a program of 200000 bytes and one resource. The
// cases below change or remove these files by the same relative paths.
std::string MakeApp(const TempFolder& folder, const std::string& name)
{
    const fs::path app = folder.child(name);
    Write(app / "Contents/Info.plist", "<plist><dict/></plist>");
    Write(app / "Contents/MacOS/Mirror", std::string(200000, 'x'));
    Write(app / "Contents/Resources/icon.png", "icon");
    return app.string();
}

TEST(StaticCodeTest, ASignatureHoldsWhileTheBundleIsUnchanged)
{
    TempFolder folder;
    const std::string app = MakeApp(folder, "Mirror.app");
    int32_t status = 1;
    auto code = mk::StaticCode::createWithPath(app, &status);
    ASSERT_TRUE(code);
    EXPECT_EQ(status, mk::StaticCode::kSuccess);
    EXPECT_EQ(code->checkValidity(), mk::StaticCode::kUnsigned);
    EXPECT_EQ(code->teamIdentifier(), "");

    // The code object made before signing is asked again, so both answers must come from the
    // bundle as it is now and not from what was found at creation.
    ASSERT_TRUE(mk::StaticCode::sign(app, "K7QV3M9RXA"));
    EXPECT_EQ(code->checkValidity(), mk::StaticCode::kSuccess);
    EXPECT_EQ(code->teamIdentifier(), "K7QV3M9RXA");

    EXPECT_FALSE(mk::StaticCode::createWithPath(folder.string("Missing.app"), &status));
    EXPECT_EQ(status, mk::StaticCode::kNotFound);
    EXPECT_FALSE(mk::StaticCode::createWithPath("", &status));
}

TEST(StaticCodeTest, AnyChangeAfterSigningBreaksTheSignature)
{
    const fs::path seal = "Contents/_CodeSignature/CodeResources";
    struct Case {
        const char* change;
        std::function<void(const fs::path&)> apply;
    };
    // The program case writes 199999 + 1 = 200000 bytes, the same size as before, so only the
    // content can give it away.
    const Case cases[] = {
        {"one byte of the program", [](const fs::path& a) { Write(a / "Contents/MacOS/Mirror", std::string(199999, 'x') + "y"); }},
        {"a file added", [](const fs::path& a) { Write(a / "Contents/MacOS/payload", "#!/bin/sh\n"); }},
        {"a file removed", [](const fs::path& a) { fs::remove(a / "Contents/Resources/icon.png"); }},
        {"a link put in", [](const fs::path& a) { fs::create_symlink("/bin/sh", a / "Contents/MacOS/sh"); }},
        {"the seal damaged", [&](const fs::path& a) { Write(a / seal, "not a property list"); }},
        {"the seal without its team",
         [&](const fs::path& a) {
             // The seal is read back and rewritten with one key gone; its other entries stay, so
             // the failure comes from the missing team alone.
             mk::Value kept = *mk::PropertyList::readFile((a / seal).string());
             mk::Value::Dictionary d = *kept.asDictionary();
             d.erase("TeamIdentifier");
             mk::PropertyList::writeFile((a / seal).string(), mk::Value(d));
         }},
        {"the seal listing nothing",
         [&](const fs::path& a) {
             // Here the team is present but no file is listed, so the files in the bundle are not
             // covered.
             mk::PropertyList::writeFile((a / seal).string(),
                                         mk::Value(mk::Value::Dictionary{{"TeamIdentifier", "K7QV3M9RXA"},
                                                                         {"Files", mk::Value::Dictionary{}}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A new folder for each case keeps one change from adding to the next.
        TempFolder folder;
        const std::string app = MakeApp(folder, "Mirror.app");
        ASSERT_TRUE(mk::StaticCode::sign(app, "K7QV3M9RXA"));
        c.apply(app);
        // Creation still succeeds on a changed bundle; the damage shows only in checkValidity.
        auto code = mk::StaticCode::createWithPath(app);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->checkValidity(), mk::StaticCode::kSignatureFailed);
        // The team is withheld once the check fails, even where the seal still names it, as after
        // the changed program byte.
        EXPECT_EQ(code->teamIdentifier(), "");
    }
}

}  // namespace
