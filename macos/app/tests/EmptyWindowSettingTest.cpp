// The blank-screen settings panel over the main view, driven by clicks and the open panel's scripted
// user: uploads into the picture folder, deletions, the one mark of the chosen cell, OK and Cancel,
// the reset, and what the panel shows in pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "macos/app/services/ColorModel.h"
#include "macos/app/services/EmptyWindowSettingServer.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/settings/EmptyWindowColorItem.h"
#include "macos/app/settings/EmptyWindowPicItem.h"
#include "macos/app/settings/EmptyWindowSettingController.h"
#include "macos/app/tests/SettingsStage.h"
#include "macos/platform/OpenPanel.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/TimeZone.h"
#include "macos/platform/tests/JpegFile.h"

namespace {

namespace fs = std::filesystem;

// 2025-03-03 14:05:09 in Berlin.
constexpr int64_t kPanelUploadWallMs = 1741007109000;
constexpr mk::Pixel kPanelCard{17, 52, 84, 255};
constexpr mk::Pixel kPanelMark{34, 141, 241, 255};
constexpr mk::Pixel kPanelCloseButton{44, 47, 53, 255};

class EmptyWindowSettingTest : public SettingsStage {
protected:
    void SetUp() override
    {
        SettingsStage::SetUp();
        auto zone = mk::TimeZone::timeZoneWithName("Europe/Berlin");
        ASSERT_TRUE(zone.has_value());
        mk::TimeZone::setDefaultTimeZone(*zone);
        clock_.setWallMs(kPanelUploadWallMs);
        fs::create_directories(EmptyWindowSettingServer::rootPicPath());
        main_ = std::make_shared<mk::View>(mk::Rect(0, 0, 846, 688));
        Present(main_);
        panel_ = std::make_unique<EmptyWindowSettingController>();
    }
    void TearDown() override
    {
        mk::OpenPanel::setUser(nullptr);
        mk::TimeZone::resetDefaultTimeZone();
        panel_.reset();
        main_.reset();
        SettingsStage::TearDown();
    }

    // As the central controller's block opens it for the advanced panel's device kind.
    void Open(uint64_t kind)
    {
        panel_->setDeviceType(kind);
        auto view = panel_->view();
        if (view->superview()) return;
        main_->addSubview(view);
        view->setFrame(main_->bounds());
    }
    bool IsOpen() { return panel_->view()->superview() == main_; }

    // A picture file of one colour: in the picture folder under its stored name, or anywhere to upload.
    std::string Picture(const std::string& name, mk::Pixel colour, const std::string& folder = "")
    {
        const std::string path =
            (folder.empty() ? EmptyWindowSettingServer::rootPicPath() : folder) + "/" + name;
        mk::Image picture(160, 100);
        picture.fill(mk::Color::rgba(colour.r / 255.0, colour.g / 255.0, colour.b / 255.0));
        EXPECT_TRUE(picture.writePNG(path));
        return path;
    }
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The user presses the upload button and picks the file in the open panel.
    void Upload(const std::string& path)
    {
        mk::OpenPanel::setUser([path](const mk::OpenPanel&, std::vector<std::string>& chosen) {
            chosen.push_back(path);
            return mk::ModalResponse::OK;
        });
        Click(*panel_->submitButton);
    }

    EmptyWindowPicItem& Pic(int64_t i)
    {
        auto item = std::dynamic_pointer_cast<EmptyWindowPicItem>(
            panel_->colorCollectionView->itemAtIndexPath({0, i}));
        EXPECT_TRUE(item) << "picture slot " << i;
        return *item;
    }
    EmptyWindowColorItem& Colour(int64_t i)
    {
        auto item = std::dynamic_pointer_cast<EmptyWindowColorItem>(
            panel_->colorCollectionView->itemAtIndexPath({1, i}));
        EXPECT_TRUE(item) << "colour " << i;
        return *item;
    }
    static bool Marked(mk::CollectionViewItem& item)
    {
        const auto& layer = item.view()->layer();
        return layer && layer->borderWidth() == 2 &&
               layer->borderColor() == mk::Color::rgba(34 / 255.0, 141 / 255.0, 241 / 255.0);
    }
    // Which cells carry the mark: "p<i>" for pictures, "c<i>" for colours.
    std::vector<std::string> Marks()
    {
        std::vector<std::string> marks;
        for (int64_t i = 0; i < 3; ++i) {
            if (Marked(Pic(i))) marks.push_back("p" + std::to_string(i));
        }
        for (int64_t i = 0; i < 10; ++i) {
            if (Marked(Colour(i))) marks.push_back("c" + std::to_string(i));
        }
        return marks;
    }
    static mk::Value Stored(const char* key) { return UserDefaultsUtils::objectForKey(key); }

    std::shared_ptr<mk::View> main_;
    std::unique_ptr<EmptyWindowSettingController> panel_;
};

TEST_F(EmptyWindowSettingTest, EveryTextAndTheGridAreSetUpWhenItOpens)
{
    Open(1);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(panel_->view()->frame(), main_->bounds());
    EXPECT_EQ(panel_->settingTitleLabel->stringValue(), "Blank Screen Settings");
    EXPECT_EQ(panel_->submitTitleLabel->stringValue(), "Picture");
    EXPECT_EQ(panel_->submitButton->title(), "Choose Picture");
    EXPECT_EQ(panel_->sureButton->title(), "OK");
    EXPECT_EQ(panel_->cancelButton->title(), "Cancel");
    mk::CollectionView& grid = *panel_->colorCollectionView;
    ASSERT_EQ(grid.numberOfSections(), 2);
    EXPECT_EQ(grid.numberOfItemsInSection(0), 3);
    EXPECT_EQ(grid.numberOfItemsInSection(1), 10);
    // Three 90 x 60 slots fill the 290-point top line; a 10-point spacer, then two lines of five discs.
    EXPECT_EQ(grid.frameForItemAtIndexPath({0, 2}), mk::Rect(200, 120, 90, 60));
    EXPECT_EQ(grid.frameForItemAtIndexPath({1, 0}), mk::Rect(0, 60, 50, 50));
    EXPECT_EQ(grid.frameForItemAtIndexPath({1, 9}), mk::Rect(240, 0, 50, 50));
    // Nothing uploaded: three empty slots without close buttons; the first colour is the default.
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(Pic(i).picPath());
        EXPECT_TRUE(Pic(i).closeButton->isHidden());
        EXPECT_TRUE(Pic(i).myImageView->image().isEmpty());
    }
    EXPECT_EQ(Marks(), std::vector<std::string>{"c0"});

    // Opening again while open only loads the other kind's state.
    UserDefaultsUtils::setObject(mk::Value(5), kEmptyColorTypeKeyForMouse);
    Open(2);
    EXPECT_EQ(main_->subviews().size(), 1u);
    EXPECT_EQ(Marks(), std::vector<std::string>{"c4"});
}

TEST_F(EmptyWindowSettingTest, UploadsLandInThePictureFolderUpToThreePerKind)
{
    Open(1);
    const std::string red = Picture("red.png", kRed, folder_.string());
    Upload(red);
    const std::string first = EmptyWindowSettingServer::rootPicPath() + "/2025-03-03 14-05-09presenter.png";
    ASSERT_TRUE(fs::exists(first));
    EXPECT_EQ(Bytes(first), Bytes(red));
    EXPECT_EQ(Pic(0).picPath(), first);
    EXPECT_FALSE(Pic(0).closeButton->isHidden());
    EXPECT_FALSE(Pic(0).myImageView->image().isEmpty());
    // An upload chooses nothing.
    EXPECT_EQ(Marks(), std::vector<std::string>{"c0"});

    clock_.setWallMs(kPanelUploadWallMs + 1000);
    Upload(Picture("green.png", kGreen, folder_.string()));
    EXPECT_TRUE(Pic(1).picPath());
    EXPECT_FALSE(Pic(2).picPath());
    EXPECT_TRUE(Pic(2).closeButton->isHidden());
    // A JPEG is stored under a png name and still shows.
    clock_.setWallMs(kPanelUploadWallMs + 2000);
    mk::Image blue(160, 100);
    blue.fill(mk::Color::rgba(0, 0, 1));
    ASSERT_TRUE(WriteJpeg(blue, folder_.string("blue.jpg")));
    Upload(folder_.string("blue.jpg"));
    EXPECT_EQ(Pic(2).picPath(),
              EmptyWindowSettingServer::rootPicPath() + "/2025-03-03 14-05-11presenter.png");
    EXPECT_PIXEL_WITHIN(Pic(2).myImageView->image(), 80, 50, kBlue, 4);

    // The fourth upload: no open panel, only the log line.
    clock_.setWallMs(kPanelUploadWallMs + 3000);
    const int shown = mk::OpenPanel::shownCount();
    const size_t refused = mk::SystemLog::count("上传图片最大3张");
    Upload(red);
    EXPECT_EQ(mk::OpenPanel::shownCount(), shown);
    EXPECT_EQ(mk::SystemLog::count("上传图片最大3张"), refused + 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(EmptyWindowSettingServer::rootPicPath()),
                            fs::directory_iterator()),
              3);

    // The mouse has its own three.
    Open(2);
    for (int64_t i = 0; i < 3; ++i) EXPECT_FALSE(Pic(i).picPath());
    Upload(red);
    EXPECT_EQ(Pic(0).picPath(), EmptyWindowSettingServer::rootPicPath() + "/2025-03-03 14-05-12mouse.png");
    EXPECT_EQ(mk::OpenPanel::shownCount(), shown + 1);

    // A cancelled open panel changes nothing.
    mk::OpenPanel::setUser(
        [](const mk::OpenPanel&, std::vector<std::string>&) { return mk::ModalResponse::Cancel; });
    Click(*panel_->submitButton);
    EXPECT_FALSE(Pic(1).picPath());
}

TEST_F(EmptyWindowSettingTest, ChoosingMovesTheOneMarkAndOKStoresTheChoiceOfThatKind)
{
    Picture("2025-03-01 09-00-00presenter.png", kRed);
    const std::string second = Picture("2025-03-02 09-00-00presenter.png", kGreen);
    Open(1);
    Click(*Colour(2).view());
    EXPECT_EQ(Marks(), std::vector<std::string>{"c2"});
    Click(*Pic(1).view());
    EXPECT_EQ(Marks(), std::vector<std::string>{"p1"});
    // The empty slot chooses nothing.
    Click(*Pic(2).view());
    EXPECT_EQ(Marks(), std::vector<std::string>{"p1"});
    EXPECT_EQ(panel_->settingServer().selectedColorType(), 0u);

    Click(*panel_->sureButton);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Stored(kEmptyColorTypeKey).unsignedValue(), 0u);
    EXPECT_EQ(Stored(kEmptyBackGroundImageKey).stringValue(), second);
    EXPECT_TRUE(Stored(kEmptyColorTypeKeyForMouse).isNull());
    EXPECT_TRUE(Stored(kEmptyBackGroundImageKeyForMouse).isNull());

    // A colour again drops the picture from the store.
    Open(1);
    EXPECT_EQ(Marks(), std::vector<std::string>{"p1"});
    Click(*Colour(9).view());
    Click(*panel_->sureButton);
    EXPECT_EQ(Stored(kEmptyColorTypeKey).unsignedValue(), 10u);
    EXPECT_TRUE(Stored(kEmptyBackGroundImageKey).isNull());
}

TEST_F(EmptyWindowSettingTest, CancelDropsThePickAndOpeningAgainShowsTheStoredChoice)
{
    UserDefaultsUtils::setObject(mk::Value(4), kEmptyColorTypeKey);
    Open(1);
    EXPECT_EQ(Marks(), std::vector<std::string>{"c3"});
    Click(*Colour(6).view());
    EXPECT_EQ(Marks(), std::vector<std::string>{"c6"});
    Click(*panel_->cancelButton);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Stored(kEmptyColorTypeKey).unsignedValue(), 4u);

    Open(1);
    EXPECT_EQ(Marks(), std::vector<std::string>{"c3"});
    // The cancelled colour can be chosen again at once.
    Click(*Colour(6).view());
    EXPECT_EQ(Marks(), std::vector<std::string>{"c6"});
    Click(*panel_->sureButton);
    EXPECT_EQ(Stored(kEmptyColorTypeKey).unsignedValue(), 7u);
}

TEST_F(EmptyWindowSettingTest, DeletingAPictureKeepsOrDropsTheChoiceAsItWasChosen)
{
    struct Case {
        const char* name;
        int64_t deleted;
        std::vector<std::string> marksAfter;
    };
    const Case cases[] = {
        {"the chosen picture", 0, {}},
        {"another picture", 1, {"p0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = Picture("2025-03-01 09-00-00presenter.png", kRed);
        const std::string second = Picture("2025-03-02 09-00-00presenter.png", kGreen);
        const std::string kept = c.deleted == 0 ? second : first;
        panel_ = std::make_unique<EmptyWindowSettingController>();
        mk::UserDefaults::resetStandard();
        Open(1);
        Click(*Pic(0).view());
        const size_t done = mk::SystemLog::count("删除成功！");

        Click(*Pic(c.deleted).closeButton);
        EXPECT_FALSE(fs::exists(c.deleted == 0 ? first : second));
        EXPECT_EQ(mk::SystemLog::count("删除成功！"), done + 1);
        EXPECT_EQ(Pic(0).picPath(), kept);
        EXPECT_FALSE(Pic(1).picPath());
        EXPECT_EQ(Marks(), c.marksAfter);

        Click(*panel_->sureButton);
        EXPECT_EQ(Stored(kEmptyColorTypeKey).unsignedValue(), 0u);
        EXPECT_EQ(Stored(kEmptyBackGroundImageKey).isNull(), c.deleted == 0);
        fs::remove(kept);
    }
}

TEST_F(EmptyWindowSettingTest, FailedDeletionChangesNothing)
{
    Picture("2025-03-01 09-00-00presenter.png", kRed);
    const std::string second = Picture("2025-03-02 09-00-00presenter.png", kGreen);
    Open(1);
    Click(*Pic(1).view());
    // Gone behind the panel's back.
    fs::remove(second);
    const size_t failed = mk::SystemLog::count("删除失败：");
    const size_t done = mk::SystemLog::count("删除成功！");
    Click(*Pic(1).closeButton);
    EXPECT_EQ(mk::SystemLog::count("删除失败："), failed + 1);
    EXPECT_EQ(mk::SystemLog::count("删除成功！"), done);
    EXPECT_EQ(Pic(1).picPath(), second);
    EXPECT_EQ(Marks(), std::vector<std::string>{"p1"});
}

TEST_F(EmptyWindowSettingTest, ResetTakesBothKindsBackToTheFirstColour)
{
    const std::string picture = Picture("2025-03-01 09-00-00presenter.png", kRed);
    UserDefaultsUtils::setObject(mk::Value(0), kEmptyColorTypeKey);
    UserDefaultsUtils::setObject(mk::Value(picture), kEmptyBackGroundImageKey);
    UserDefaultsUtils::setObject(mk::Value(5), kEmptyColorTypeKeyForMouse);
    Open(1);
    EXPECT_EQ(Marks(), std::vector<std::string>{"p0"});

    panel_->emptySettingReset();
    EXPECT_EQ(Marks(), std::vector<std::string>{"c0"});
    for (const char* key : {kEmptyColorTypeKey, kEmptyColorTypeKeyForMouse})
        EXPECT_EQ(Stored(key).unsignedValue(), 1u);
    for (const char* key : {kEmptyBackGroundImageKey, kEmptyBackGroundImageKeyForMouse})
        EXPECT_TRUE(Stored(key).isNull());
    EXPECT_TRUE(fs::exists(picture));
    Open(2);
    EXPECT_EQ(Marks(), std::vector<std::string>{"c0"});
}

TEST_F(EmptyWindowSettingTest, PanelRendersDiscsSlotsAndTheMarkOverTheTintedMainView)
{
    Picture("2025-03-01 09-00-00presenter.png", kRed);
    UserDefaultsUtils::setObject(mk::Value(3), kEmptyColorTypeKey);
    Open(1);
    const mk::Image& image = Render("empty_window_setting");
    auto probe = [&](const mk::View& view, mk::Point p, mk::Pixel expected, const std::string& what) {
        const auto [x, y] = PixelOf(view, p);
        EXPECT_PIXEL_WITHIN(image, x, y, expected, 3) << what;
    };
    for (int64_t i = 0; i < 10; ++i) {
        const mk::View& disc = *Colour(i).view();
        const mk::Pixel colour = Of(ColorModel::colorFromColorType(uint64_t(i + 1)));
        probe(disc, mk::Point{25, 25}, colour, "disc " + std::to_string(i));
        // The mark is a ring inside the disc's edge.
        probe(disc, mk::Point{1, 25}, i == 2 ? kPanelMark : colour, "edge of disc " + std::to_string(i));
    }
    // Between the discs the card shows through the grid.
    probe(*Colour(0).view(), mk::Point{55, 25}, kPanelCard, "gap");
    probe(*Pic(0).view(), mk::Point{45, 30}, kRed, "picture");
    // Inside the close button's disc, off its cross.
    probe(*Pic(0).view(), mk::Point{79, 44}, kPanelCloseButton, "close button");
    probe(*Pic(1).view(), mk::Point{45, 30}, kWhite, "empty slot");
    probe(*Pic(1).view(), mk::Point{79, 44}, kWhite, "no close button");
    // Outside the card, the tint over the window's background (30, 32, 36).
    probe(*main_, mk::Point{10, 10}, mk::Pixel{26, 78, 118, 255}, "tint");
}

}  // namespace
