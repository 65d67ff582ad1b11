// The blank screen down to the pixels of the screens it covers: its colours, the user's picture, the
// slide in and out on the manual clock, and the central controller showing and hiding it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/MainService.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/tests/WindowStage.h"
#include "macos/app/windows/EmptyWindowController.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/Screen.h"
#include "macos/platform/UserDefaults.h"
#include "macos/platform/ViewAnimation.h"
#include "macos/platform/WindowList.h"

using mk::Pixel;
using mk::Rect;

namespace {

class EmptyWindowTest : public WindowStage {
protected:
    void SetUp() override
    {
        WindowStage::SetUp();
        DeviceManager::sharedInstance().setDeviceType(1);
        Screens({Rect(0, 0, 1920, 1080)});
    }
    void TearDown() override
    {
        controllers_.clear();
        controller_.reset();
        clock_.advance(1000);
        WindowStage::TearDown();
        DeviceManager::sharedInstance().setDeviceType(0);
    }
    // As the central controller makes them: no screen index, the screen's rectangle, the top level.
    std::shared_ptr<EmptyWindowController> Blank(size_t screen)
    {
        auto c = std::make_shared<EmptyWindowController>();
        c->setWindowRect(mk::Screen::frameOf(screen));
        c->window()->setLevel(kTopLevel);
        controllers_.push_back(c);
        return c;
    }
    // As the central controller shows it on screen i.
    static void Present(EmptyWindowController& c, size_t screen)
    {
        auto w = c.window();
        w->setFrame(mk::Screen::frameOf(screen));
        w->setViewsNeedDisplay();
        w->orderFront();
        c.windowShow();
    }
    // A 400 x 200 picture: red left half, blue right half.
    std::string Picture(const std::string& name = "picture.png")
    {
        mk::Image image(400, 200);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 400; ++x) image.setPixel(x, y, x < 200 ? kRed : kBlue);
        }
        const std::string path = folder_.string(name);
        EXPECT_TRUE(image.writePNG(path));
        return path;
    }
    static void Set(const char* key, const mk::Value& value)
    {
        mk::UserDefaults::standard()->setObject(value, key);
    }

    mk::ManualClock clock_;
    std::vector<std::shared_ptr<EmptyWindowController>> controllers_;
    std::unique_ptr<MainViewController> controller_;
};

TEST_F(EmptyWindowTest, WindowIsAScreenSizedPanelHoldingAProportionalPictureView)
{
    Screens({Rect(0, 0, 1920, 1080), Rect(-1280, 0, 1280, 1024)});
    auto blank = Blank(1);
    auto w = blank->window();
    // No screen index is set, so the window starts at the first screen's size.
    EXPECT_EQ(w->frame().size, (mk::Size{1920, 1080}));
    EXPECT_EQ(w->styleMask() & BaseWindow::kStyleNonactivatingPanel, BaseWindow::kStyleNonactivatingPanel);
    EXPECT_FALSE(w->ignoresMouseEvents());
    EXPECT_TRUE(w->contentView()->wantsLayer());
    auto picture = blank->backGroundImageView();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->superview(), w->contentView());
    EXPECT_EQ(picture->frame(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(picture->imageScaling(), mk::ImageView::kScaleProportionallyUpOrDown);

    blank->setCurrentScreenIndex(5);
    blank->initSubViews();
    EXPECT_EQ(blank->window()->frame().size, (mk::Size{0, 0})) << "a screen that is gone";
}

TEST_F(EmptyWindowTest, SlidesInFromTheRightAndOutToTheRightWithTheCompletionAtTheEnd)
{
    Set(kEmptyColorTypeKey, mk::Value(int64_t{3}));
    auto blank = Blank(0);
    auto content = blank->window()->contentView();
    Present(*blank, 0);

    // The part left of the content's edge shows the desktop, the rest the blank screen.
    auto expectEdge = [&](const std::string& name) {
        const double edge = content->frame().minX();
        const mk::Image shot = mk::Screen::snapshot(0);
        Save(shot, name);
        if (edge > 5) {
            EXPECT_PIXEL(shot, int(edge) - 5, 540, kDesktop);
        }
        if (edge < 1915) {
            EXPECT_PIXEL(shot, int(edge) + 5, 540, kRed);
        }
        return edge;
    };
    EXPECT_EQ(expectEdge("blank_slide_in_0ms"), 1920);
    double last = 1920;
    for (int step : {100, 200}) {
        clock_.advance(100);
        const double edge = expectEdge("blank_slide_in_" + std::to_string(step) + "ms");
        EXPECT_LT(edge, last);
        EXPECT_GT(edge, 0);
        // Linear: within one step of where the time says.
        EXPECT_NEAR(edge, 1920.0 * (300 - step) / 300, 1920.0 * mk::ViewAnimation::kStepMs / 300);
        last = edge;
    }
    clock_.advance(100);
    EXPECT_EQ(expectEdge("blank_slide_in_300ms"), 0);
    EXPECT_EQ(content->frame(), Rect(0, 0, 1920, 1080));

    int completions = 0;
    blank->windowHidenCompletion([&] { ++completions; });
    last = 0;
    for (int step : {100, 200}) {
        clock_.advance(100);
        const double edge = expectEdge("blank_slide_out_" + std::to_string(step) + "ms");
        EXPECT_GT(edge, last);
        EXPECT_LT(edge, 1920);
        last = edge;
    }
    clock_.advance(99);
    EXPECT_EQ(completions, 0);
    clock_.advance(1);
    EXPECT_EQ(completions, 1) << "0.3 s after the hide began";
    EXPECT_EQ(content->frame(), Rect(1920, 0, 1920, 1080));
    EXPECT_EQ(blank->windowShows(), 1);
    EXPECT_EQ(blank->windowHides(), 1);

    // A hide without a completion slides out all the same, from where the content now stands.
    blank->windowHidenCompletion({});
    EXPECT_EQ(content->frame(), Rect(0, 0, 1920, 1080));
    clock_.advance(300);
    EXPECT_EQ(content->frame(), Rect(1920, 0, 1920, 1080));
    EXPECT_EQ(blank->windowHides(), 2);
}

TEST_F(EmptyWindowTest, ColourTypesFillTheScreen)
{
    struct Case {
        const char* name;
        std::optional<int64_t> stored;
        Pixel expected;
    };
    const std::vector<Case> cases = {
        {"none", std::nullopt, kBlack},
        {"0", 0, kBlack},
        {"1", 1, kBlack},
        {"2", 2, kWhite},
        {"3", 3, Of(mk::Color::rgba(1.0, 0.0, 0.0))},
        {"4", 4, Of(mk::Color::rgba(1.0, 0.5, 0.0))},
        {"5", 5, Of(mk::Color::rgba(0.0, 0.0, 1.0))},
        {"6", 6, Of(mk::Color::rgba(0.5, 0.0, 0.5))},
        {"7", 7, Of(mk::Color::rgba(1.0, 45.0 / 255.0, 85.0 / 255.0))},
        {"8", 8, Of(mk::Color::rgba(0.0, 1.0, 1.0))},
        {"9", 9, Of(mk::Color::rgba(0.6, 0.4, 0.2))},
        {"10", 10, Of(mk::Color::rgba(1.0, 1.0, 0.0))},
        // Out of range: clear, so the desktop shows.
        {"11", 11, kDesktop},
        {"-1", -1, kDesktop},
    };
    auto blank = Blank(0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Set(kEmptyColorTypeKey, k.stored ? mk::Value(*k.stored) : mk::Value());
        Present(*blank, 0);
        clock_.advance(300);
        const mk::Image shot = mk::Screen::snapshot(0);
        Save(shot, std::string("blank_colour_") + k.name);
        for (int x : {0, 960, 1919}) EXPECT_PIXEL(shot, x, 540, k.expected);
        EXPECT_TRUE(blank->backGroundImageView()->image().isEmpty());
    }
}

TEST_F(EmptyWindowTest, PictureIsScaledProportionallyOnWhiteAndWinsOverTheColour)
{
    Screens({Rect(0, 0, 1920, 1080), Rect(-1280, 0, 1280, 1024)});
    Set(kEmptyColorTypeKey, mk::Value(int64_t{3}));
    Set(kEmptyBackGroundImageKey, mk::Value(Picture()));
    auto first = Blank(0);
    auto second = Blank(1);
    Present(*first, 0);
    Present(*second, 1);
    clock_.advance(300);

    // 400 x 200 scaled up by 4.8 fills the width, white bars of 60 above and below.
    const mk::Image one = mk::Screen::snapshot(0);
    Save(one, "blank_picture_screen0");
    EXPECT_PIXEL(one, 960, 30, kWhite);
    EXPECT_PIXEL(one, 960, 1050, kWhite);
    EXPECT_PIXEL(one, 10, 540, kRed);
    EXPECT_PIXEL(one, 1910, 540, kBlue);
    EXPECT_PIXEL(one, 955, 70, kRed);
    EXPECT_PIXEL(one, 965, 1010, kBlue);

    // The second screen is smaller and in another shape: scaled by 3.2, bars of 192, still centred.
    const mk::Image two = mk::Screen::snapshot(1);
    Save(two, "blank_picture_screen1");
    EXPECT_PIXEL(two, 640, 100, kWhite);
    EXPECT_PIXEL(two, 640, 924, kWhite);
    EXPECT_PIXEL(two, 10, 512, kRed);
    EXPECT_PIXEL(two, 1270, 512, kBlue);
    EXPECT_PIXEL(two, 635, 200, kRed);
    EXPECT_PIXEL(two, 645, 820, kBlue);
}

TEST_F(EmptyWindowTest, UnreadablePictureLeavesWhite)
{
    const std::string notAPicture = folder_.string("broken.png");
    std::ofstream(notAPicture) << "not a picture";
    // JPEG is not decoded here: it shows as white too.
    const std::string jpeg = folder_.string("photo.jpg");
    std::ofstream(jpeg) << "\xff\xd8\xff\xe0 not decoded";
    for (const std::string& path : {notAPicture, jpeg, folder_.string("missing.png")}) {
        SCOPED_TRACE(path);
        Set(kEmptyBackGroundImageKey, mk::Value(path));
        auto blank = Blank(0);
        Present(*blank, 0);
        clock_.advance(300);
        const mk::Image shot = mk::Screen::snapshot(0);
        for (int x : {0, 960, 1919}) EXPECT_PIXEL(shot, x, 540, kWhite);
        blank->window()->setIsVisible(false);
    }
}

TEST_F(EmptyWindowTest, MouseKindsReadTheKeysForTheMouse)
{
    // The presenter's keys hold a picture and red; a mouse ignores them.
    Set(kEmptyBackGroundImageKey, mk::Value(Picture()));
    Set(kEmptyColorTypeKey, mk::Value(int64_t{3}));
    auto blank = Blank(0);
    auto centre = [&](const std::string& name) {
        Present(*blank, 0);
        clock_.advance(300);
        const mk::Image shot = mk::Screen::snapshot(0);
        Save(shot, name);
        return std::make_pair(shot.pixelAt(960, 20), shot.pixelAt(10, 540));
    };
    for (uint64_t kind : {2u, 4u}) {
        SCOPED_TRACE(kind);
        DeviceManager::sharedInstance().setDeviceType(kind);
        Set(kEmptyBackGroundImageKeyForMouse, mk::Value());
        Set(kEmptyColorTypeKeyForMouse, mk::Value());
        auto [top, left] = centre("blank_mouse_default");
        EXPECT_TRUE(Near(top, kBlack)) << Show(top);
        Set(kEmptyColorTypeKeyForMouse, mk::Value(int64_t{5}));
        std::tie(top, left) = centre("blank_mouse_blue");
        EXPECT_TRUE(Near(left, kBlue)) << Show(left);
        Set(kEmptyBackGroundImageKeyForMouse, mk::Value(Picture("mouse.png")));
        std::tie(top, left) = centre("blank_mouse_picture");
        EXPECT_TRUE(Near(top, kWhite)) << Show(top);
        EXPECT_TRUE(Near(left, kRed)) << Show(left);
    }
    // A presenter kind goes back to its own keys.
    DeviceManager::sharedInstance().setDeviceType(3);
    Set(kEmptyBackGroundImageKey, mk::Value());
    auto [top, left] = centre("blank_presenter_red");
    EXPECT_TRUE(Near(top, kRed)) << Show(top);
}

TEST_F(EmptyWindowTest, AShowBeforeTheDelayedHideKeepsTheBlankScreenUp)
{
    auto blank = Blank(0);
    Present(*blank, 0);
    clock_.advance(300);
    int completions = 0;
    blank->windowHidenCompletion([&] { ++completions; });
    clock_.advance(100);
    Present(*blank, 0);
    clock_.advance(300);
    EXPECT_EQ(completions, 0) << "the earlier hide is out of date";
    EXPECT_EQ(blank->window()->contentView()->frame(), Rect(0, 0, 1920, 1080));

    // A hide after that show completes as usual.
    blank->windowHidenCompletion([&] { ++completions; });
    clock_.advance(300);
    EXPECT_EQ(completions, 1);
}

// The central controller's side.
class BlankScreenControllerTest : public EmptyWindowTest {
protected:
    MainViewController& Make()
    {
        controller_ = MainViewController::makeDetached();
        mk::MainLoop::runUntilIdle();
        return *controller_;
    }
    // A blank-screen request as the remote makes it, and the slide it starts run to its end.
    void Request(MainViewController& c, bool hidden)
    {
        c.emptyWindowHiden(hidden);
        mk::MainLoop::runUntilIdle();
        clock_.advance(EmptyWindowController::kSlideMs);
    }
};

TEST_F(BlankScreenControllerTest, HideThenShowWithinTheSlideLeavesEveryScreenCovered)
{
    Screens({Rect(0, 0, 1920, 1080), Rect(1920, 0, 1280, 1024)});
    MainViewController& c = Make();
    Request(c, false);
    const MainViewController::EmptySource blanks = c.emptySource();
    ASSERT_EQ(blanks.size(), 2u);

    c.emptyWindowHiden(true);
    mk::MainLoop::runUntilIdle();
    clock_.advance(150);
    for (const auto& blank : blanks) EXPECT_TRUE(blank->window()->isVisible()) << "still sliding out";
    Request(c, false);
    for (size_t i = 0; i < blanks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(blanks[i]->window()->isVisible());
        const mk::Image shot = mk::Screen::snapshot(i);
        Save(shot, "blank_controller_screen" + std::to_string(i));
        EXPECT_PIXEL(shot, 10, 10, kBlack);
        EXPECT_PIXEL(shot, int(mk::Screen::frameOf(i).width()) - 10, 500, kBlack);
    }
    EXPECT_FALSE(c.mainService()->isEmptyWindowHiden());

    Request(c, true);
    for (const auto& blank : blanks) EXPECT_FALSE(blank->window()->isVisible());
}

TEST_F(BlankScreenControllerTest, AScreenCountChangeTakesTheOldBlankScreensDown)
{
    Screens({Rect(0, 0, 1920, 1080), Rect(1920, 0, 1280, 1024)});
    MainViewController& c = Make();
    Request(c, false);
    const MainViewController::EmptySource old = c.emptySource();
    ASSERT_EQ(old.size(), 2u);

    Screens({Rect(0, 0, 1920, 1080)});
    const MainViewController::EmptySource fresh = c.emptySource();
    ASSERT_EQ(fresh.size(), 1u);
    mk::MainLoop::runUntilIdle();
    clock_.advance(300);
    EXPECT_TRUE(c.mainService()->isEmptyWindowHiden());
    for (const auto& blank : old) EXPECT_FALSE(blank->window()->isVisible());
    for (const auto& blank : fresh) EXPECT_FALSE(blank->isWindowLoaded() && blank->window()->isVisible());
    const mk::Image shot = mk::Screen::snapshot(0);
    Save(shot, "blank_after_screen_change");
    EXPECT_PIXEL(shot, 960, 540, kDesktop);
}

TEST_F(BlankScreenControllerTest, TheFirstShowAfterAScreenCountChangeStaysUp)
{
    Screens({Rect(0, 0, 1920, 1080), Rect(1920, 0, 1280, 1024)});
    MainViewController& c = Make();
    ASSERT_EQ(c.emptySource().size(), 2u);

    Screens({Rect(0, 0, 1920, 1080)});
    Request(c, false);
    mk::MainLoop::runUntilIdle();
    const MainViewController::EmptySource blanks = c.emptySource();
    ASSERT_EQ(blanks.size(), 1u);
    EXPECT_FALSE(c.mainService()->isEmptyWindowHiden());
    EXPECT_TRUE(blanks[0]->window()->isVisible());
    const mk::Image shot = mk::Screen::snapshot(0);
    Save(shot, "blank_first_show_after_screen_change");
    EXPECT_PIXEL(shot, 960, 540, kBlack);
}

}  // namespace
