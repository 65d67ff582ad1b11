/*
 * The blank-screen settings are tested with real files in a temporary folder: uploading a picture,
 * listing and deleting pictures, and choosing either a colour or a picture. An upload goes from a
 * simulated user's choice in the open panel, through checks of the file, to a copy named by local
 * time and device kind, and then to a completion that gets the new list. Setting the device kind
 * loads that kind's stored choice, so it comes before any other use of a server; edits last only
 * once dataInfoSave has written them. The fixed clock and time zone make the copies' names
 * predictable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "macos/app/services/EmptyWindowSettingServer.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/OpenPanel.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/TimeZone.h"
#include "macos/platform/UserDefaults.h"
#include "macos/platform/tests/JpegFile.h"
#include "testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// 2025-03-03 14:05:09 in Berlin (UTC+1 in March before summer time).
constexpr int64_t kUploadWallMs = 1741007109000;

class EmptyWindowSettingServerTest : public ::testing::Test {
protected:
    // The stored names are built from local time, so zone and clock are both fixed here. The
    // library folder and the defaults are replaced as well, which keeps a test away from the real
    // user's data.
    void SetUp() override
    {
        mk::LibraryFolder::setPath(folder_.string());
        mk::UserDefaults::resetStandard();
        auto zone = mk::TimeZone::timeZoneWithName("Europe/Berlin");
        ASSERT_TRUE(zone.has_value());
        mk::TimeZone::setDefaultTimeZone(*zone);
        clock_.setWallMs(kUploadWallMs);
        fs::create_directories(pictures());
    }
    void TearDown() override
    {
        // The panel's user, the time zone, the defaults and the library path belong to the
        // process, so each one is put back for the tests that follow.
        mk::OpenPanel::setUser(nullptr);
        mk::TimeZone::resetDefaultTimeZone();
        mk::UserDefaults::resetStandard();
        mk::LibraryFolder::setPath("");
    }

    // Both device kinds keep their pictures in this one folder; the end of the file name tells
    // them apart.
    std::string pictures() const { return folder_.string() + "/Presenter"; }
    std::string source(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder_.string(name);
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The user picks this file (or cancels with an empty path).
    static void userPicks(const std::string& path)
    {
        // The path is captured by value because the simulated user stays installed after this
        // function has returned.
        mk::OpenPanel::setUser([path](const mk::OpenPanel&, std::vector<std::string>& chosen) {
            if (path.empty()) return mk::ModalResponse::Cancel;
            chosen.push_back(path);
            return mk::ModalResponse::OK;
        });
    }
    // Uploads a picture and answers the list the completion got (or nothing when it was not called).
    std::optional<std::vector<std::string>> upload(EmptyWindowSettingServer& server, const std::string& path)
    {
        userPicks(path);
        // Stays empty unless the completion runs, which tells a call with an empty list from no
        // call at all. The completion has to run before openPicPanel returns, as the value is read
        // straight after.
        std::optional<std::vector<std::string>> got;
        server.openPicPanel([&](const std::vector<std::string>& paths) { got = paths; });
        return got;
    }

    // A small real picture's bytes: PNG, or JPEG.
    std::string picture(bool jpeg)
    {
        mk::Image image(32, 16);
        image.fill(mk::Color::rgba(0.2, 0.4, 0.8));
        const std::string path = folder_.string(jpeg ? "made.jpg" : "made.png");
        // The writers produce files, so the bytes are read back from one. It lies beside the
        // picture folder and not in it, so it never appears in a listing.
        EXPECT_TRUE(jpeg ? WriteJpeg(image, path) : image.writePNG(path));
        return read(path);
    }

    TempFolder folder_;
    mk::ManualClock clock_;
};

TEST_F(EmptyWindowSettingServerTest, UploadCopiesThePictureUnderItsTimeAndKind)
{
    EmptyWindowSettingServer server;
    server.setDeviceType(1);
    const std::string jpeg = source("holiday.jpg", picture(true));

    const auto paths = upload(server, jpeg);

    // The clock stands at 13:05:09 UTC, which is 14:05:09 in Berlin. The time's colons become
    // dashes, and the name ends in .png although the source is a JPEG.
    const std::string stored = pictures() + "/2025-03-03 14-05-09presenter.png";
    ASSERT_TRUE(paths.has_value());
    EXPECT_EQ(*paths, std::vector<std::string>{stored});
    EXPECT_EQ(read(stored), read(jpeg));  // the bytes unchanged, whatever the name says
    const mk::OpenPanel& panel = *server.openPanel();
    EXPECT_EQ(panel.prompt, "OK");
    EXPECT_FALSE(panel.canChooseDirectories);
    EXPECT_FALSE(panel.canCreateDirectories);
    EXPECT_FALSE(panel.allowsMultipleSelection);
    EXPECT_EQ(panel.allowedFileTypes, (std::vector<std::string>{"png", "jpg", "jpeg"}));

    // A server for the mouse lists nothing, although the presenter's picture lies in the folder
    // they share.
    EmptyWindowSettingServer mouse;
    mouse.setDeviceType(2);
    EXPECT_TRUE(mouse.picPathSource().empty());
}

TEST_F(EmptyWindowSettingServerTest, CancelOrAFailedCopyChangesNothingAndCallsNothing)
{
    EmptyWindowSettingServer server;
    server.setDeviceType(1);
    // Cancelling must leave the completion uncalled, so the result is no value and not an empty
    // list.
    EXPECT_FALSE(upload(server, "").has_value());
    EXPECT_TRUE(fs::is_empty(pictures()));

    // A file the panel would not offer is no choice either.
    EXPECT_FALSE(upload(server, source("notes.txt", "text")).has_value());
    EXPECT_TRUE(fs::is_empty(pictures()));

    // The picture folder cannot take the copy.
    fs::remove_all(pictures());
    // With a plain file at the folder's path nothing can be created below it, so the copy fails at
    // its start.
    std::ofstream(pictures()) << "a file where the folder should be";
    EXPECT_FALSE(upload(server, source("a.png", picture(false))).has_value());
    EXPECT_EQ(mk::SystemLog::count("图片保存失败:" + pictures() + "/2025-03-03 14-05-09presenter.png"), 1u);

    // The copy is written but cannot take the picture's name (a folder holds it): a failure too,
    // and the half-done copy goes.
    fs::remove(pictures());
    const std::string target = pictures() + "/2025-03-03 14-05-09presenter.png";
    // A folder with something inside cannot be replaced by a file, so this failure comes at the
    // last step, after the bytes have been written.
    fs::create_directories(target + "/inside");
    EXPECT_FALSE(upload(server, source("b.png", picture(false))).has_value());
    // The clock has not moved, so both failures log the same target name and the count goes from 1
    // to 2.
    EXPECT_EQ(mk::SystemLog::count("图片保存失败:" + target), 2u);
    EXPECT_FALSE(fs::exists(target + ".tmp"));
    EXPECT_TRUE(fs::is_directory(target));
}

// Only files that decode as pictures, of a bounded size, are kept: anything else would cost the grid
// and the blank screen what its header declares, or show nothing.
TEST_F(EmptyWindowSettingServerTest, UploadTakesOnlyWholePicturesOfBoundedSize)
{
    EmptyWindowSettingServer server;
    server.setDeviceType(1);
    const std::string png = picture(false);
    const std::string jpeg = picture(true);
    // The JPEG's frame header declares 30000 x 30000 pixels.
    std::string huge = jpeg;
    // FF C0 opens a baseline JPEG's frame header. Two length bytes and one precision byte follow
    // the marker, so height and width start at offset 5 with two bytes each; 0x7530 is 30000.
    const size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    huge.replace(frame + 5, 4, std::string("\x75\x30\x75\x30", 4));
    std::string padded = png;
    // The file still begins with a whole PNG, and the zeros take it to one byte over the limit.
    padded.resize(static_cast<size_t>(EmptyWindowSettingServer::kMaxPictureBytes) + 1, '\0');
    const struct {
        const char* name;
        // The cut files begin as true pictures and lose their tail, so a look at their first bytes
        // would not be enough to refuse them.
        std::string bytes;
    } refused[] = {
        {"notes.png", "just some text, named as a picture"},
        {"empty.png", ""},
        {"cut.png", png.substr(0, png.size() / 2)},
        {"cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3)},
        {"huge.jpg", huge},
        {"padded.png", padded},
    };
    const std::string target = pictures() + "/2025-03-03 14-05-09presenter.png";
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // With the clock fixed, each refusal logs the same line, so the increase is compared and
        // not the total.
        const size_t before = mk::SystemLog::count("图片保存失败:" + target);
        EXPECT_FALSE(upload(server, source(r.name, r.bytes)).has_value());
        // An empty folder also rules out a temporary copy left behind by the refusal.
        EXPECT_TRUE(fs::is_empty(pictures()));
        EXPECT_EQ(mk::SystemLog::count("图片保存失败:" + target), before + 1);
    }
    EXPECT_GE(mk::SystemLog::count("30000 x 30000 pixels"), 1u);

    // The same picture whole is taken.
    ASSERT_TRUE(upload(server, source("whole.png", png)).has_value());
    // The refused uploads aimed at this same name, so this also shows that they left nothing in
    // its way.
    EXPECT_EQ(read(target), png);
}

TEST_F(EmptyWindowSettingServerTest, ListsOnlyTheKindsPicturesOldestFirst)
{
    for (const char* name : {"2025-03-03 14-05-09presenter.png", "2024-12-31 23-59-59presenter.png",
                             "2025-03-03 09-00-00presenter.png", "2025-01-01 00-00-00mouse.png",
                             "readme.txt", "2025-02-02 10-00-00presenter.gif"})
        std::ofstream(pictures() + "/" + name) << "x";
    // "mouse.png" itself holds ".png": listed without any other extension.
    std::ofstream(pictures() + "/old mouse.png") << "x";
    // Left by a copy that never finished: not a picture, and not one of the three.
    std::ofstream(pictures() + "/2025-03-04 08-00-00presenter.png.tmp") << "x";
    std::ofstream(pictures() + "/2025-03-04 08-00-00mouse.png.tmp") << "x";

    EmptyWindowSettingServer server;
    server.setDeviceType(1);
    // Names begin with the time from year to second at a fixed width, so sorting them as text puts
    // the oldest first. The .gif is left out despite its kind. The files hold a single letter, so
    // a listing goes by name and does not decode.
    EXPECT_EQ(server.picPathSource(),
              (std::vector<std::string>{pictures() + "/2024-12-31 23-59-59presenter.png",
                                        pictures() + "/2025-03-03 09-00-00presenter.png",
                                        pictures() + "/2025-03-03 14-05-09presenter.png"}));
    server.setDeviceType(2);
    // A name without a time is still listed, and its letter sorts after the digits of the dated
    // one.
    EXPECT_EQ(server.picPathSource(), (std::vector<std::string>{pictures() + "/2025-01-01 00-00-00mouse.png",
                                                                pictures() + "/old mouse.png"}));

    // A folder that cannot be read lists nothing.
    EXPECT_TRUE(server.picPathsFromRootPath(folder_.string() + "/missing").empty());
}

TEST_F(EmptyWindowSettingServerTest, SelectionIsColourOrPictureAndSavesUnderTheKindsKeys)
{
    EmptyWindowSettingServer server;
    server.setDeviceType(1);
    EXPECT_EQ(server.selectedColorType(), 1u);  // nothing stored: black
    EXPECT_FALSE(server.selectedPicPath().has_value());

    server.setSelectedPicPath(std::string("/pics/a.png"));
    // Colour and picture exclude each other: choosing a picture sets the colour type to 0, and
    // choosing a colour below drops the picture.
    EXPECT_EQ(server.selectedColorType(), 0u);
    server.dataInfoSave();
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kEmptyColorTypeKey).integerValue(), 0);
    EXPECT_EQ(UserDefaultsUtils::stringForKey(kEmptyBackGroundImageKey), "/pics/a.png");
    // Saving for the presenter must leave the mouse's keys untouched.
    EXPECT_TRUE(UserDefaultsUtils::objectForKey(kEmptyBackGroundImageKeyForMouse).isNull());

    server.setSelectedColorType(5);
    EXPECT_FALSE(server.selectedPicPath().has_value());
    server.dataInfoSave();
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kEmptyColorTypeKey).integerValue(), 5);
    // Saving a colour also removes the stored path, so the old picture cannot come back on the
    // next load.
    EXPECT_TRUE(UserDefaultsUtils::objectForKey(kEmptyBackGroundImageKey).isNull());

    // The mouse has its own keys; switching kinds drops unsaved edits.
    server.setDeviceType(2);
    server.setSelectedColorType(8);
    server.dataInfoSave();
    // The 8 was saved and this 3 is not. Each change of kind reads the stored choice again, so the
    // return to kind 2 finds 8.
    server.setSelectedColorType(3);
    server.setDeviceType(1);
    EXPECT_EQ(server.selectedColorType(), 5u);
    server.setDeviceType(2);
    EXPECT_EQ(server.selectedColorType(), 8u);
}

TEST_F(EmptyWindowSettingServerTest, ResetChoosesBlackForBothKindsAndKeepsTheFiles)
{
    const std::string picture = pictures() + "/2025-03-03 14-05-09presenter.png";
    std::ofstream(picture) << "x";
    // Both kinds get a choice other than black, so the checks after the reset cannot pass on
    // values that were already there.
    UserDefaultsUtils::setObject(mk::Value(0), kEmptyColorTypeKey);
    UserDefaultsUtils::setObject(mk::Value(picture), kEmptyBackGroundImageKey);
    UserDefaultsUtils::setObject(mk::Value(7), kEmptyColorTypeKeyForMouse);
    UserDefaultsUtils::setObject(mk::Value("/m.png"), kEmptyBackGroundImageKeyForMouse);

    EmptyWindowSettingServer server;
    server.setDeviceType(1);
    EXPECT_EQ(server.selectedPicPath(), picture);
    // The server is set to kind 1 here, yet the reset has to reach the mouse's keys too.
    server.reset();

    EXPECT_EQ(server.selectedColorType(), 1u);
    EXPECT_FALSE(server.selectedPicPath().has_value());
    for (const char* key : {kEmptyColorTypeKey, kEmptyColorTypeKeyForMouse})
        EXPECT_EQ(UserDefaultsUtils::objectForKey(key).integerValue(), 1) << key;
    for (const char* key : {kEmptyBackGroundImageKey, kEmptyBackGroundImageKeyForMouse})
        EXPECT_TRUE(UserDefaultsUtils::objectForKey(key).isNull()) << key;
    // Resetting changes the choice and not the collection: the picture can still be chosen again.
    EXPECT_TRUE(fs::exists(picture));
}

TEST_F(EmptyWindowSettingServerTest, DeleteRemovesTheFileOrReportsWhy)
{
    const std::string picture = pictures() + "/2025-03-03 14-05-09presenter.png";
    std::ofstream(picture) << "x";
    EmptyWindowSettingServer server;
    server.setDeviceType(1);
    std::string error;
    EXPECT_TRUE(server.picDeleteWithPicPath(picture, &error));
    EXPECT_FALSE(fs::exists(picture));
    // The file is gone by now, so the second delete fails and has to fill in the reason.
    EXPECT_FALSE(server.picDeleteWithPicPath(picture, &error));
    EXPECT_FALSE(error.empty());
}

TEST(ColorModelTest, TypesMapToTheNamedColoursAndOthersToClear)
{
    EmptyWindowSettingServer server;
    ASSERT_EQ(server.colorDataSource().size(), 10u);
    // Index i holds type i + 1, so the list runs from 1 to 10. Type 0 is not in it, as it stands
    // for a chosen picture.
    for (uint64_t i = 0; i < 10; ++i) EXPECT_EQ(server.colorDataSource()[i].emptyColorType(), i + 1);
    EXPECT_EQ(ColorModel::colorFromColorType(1), mk::Color::black());
    EXPECT_EQ(ColorModel::colorFromColorType(2), mk::Color::white());
    EXPECT_EQ(ColorModel::colorFromColorType(3), mk::Color::rgba(1, 0, 0));
    EXPECT_EQ(ColorModel::colorFromColorType(5), mk::Color::rgba(0, 0, 1));
    EXPECT_EQ(ColorModel::colorFromColorType(10), mk::Color::rgba(1, 1, 0));
    // 0 and 11 lie just outside the range on either side, and both give clear instead of a
    // neighbour's colour.
    EXPECT_EQ(ColorModel::colorFromColorType(0), mk::Color::clear());
    EXPECT_EQ(ColorModel::colorFromColorType(11), mk::Color::clear());
}

}  // namespace
