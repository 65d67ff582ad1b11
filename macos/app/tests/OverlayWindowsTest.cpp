// The laser spot, the pen-width sample and the HUD messages, down to the pixels of the screens they
// are shown on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/FunctionSetService.h"
#include "macos/app/tests/WindowStage.h"
#include "macos/app/windows/HudWindowController.h"
#include "macos/app/windows/LaserWindowController.h"
#include "macos/app/windows/MyAlertView.h"
#include "macos/app/windows/PostilLineWindowController.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/Screen.h"
#include "macos/platform/UserDefaults.h"
#include "macos/platform/WindowList.h"

using mk::Pixel;
using mk::Point;
using mk::Rect;

namespace {

constexpr Pixel kBubble{37, 153, 248, 255};

// The pixel of a screen picture under a point given in the screen's own bottom-left coordinates.
Pixel At(const mk::Image& screen, double x, double y)
{
    return screen.pixelAt(int(std::floor(x)), screen.pixelHeight() - 1 - int(std::floor(y)));
}

#define EXPECT_AT(image, x, y, expected)             \
    EXPECT_TRUE(Near(At(image, x, y), expected)) \
        << "at " << (x) << "," << (y) << ": " << Show(At(image, x, y)) << " not " << Show(expected)

// How many pixels of a rectangle (bottom-left screen coordinates) are near white.
int WhitePixels(const mk::Image& screen, Rect r)
{
    int count = 0;
    for (int y = int(r.minY()); y < int(r.maxY()); ++y) {
        for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
            const Pixel p = At(screen, x, y);
            if (p.r > 230 && p.g > 230 && p.b > 230) ++count;
        }
    }
    return count;
}

const std::vector<Rect> kLaptopScreen = {Rect(0, 0, 1280, 800)};
// A second screen to the left of the first, lower down: a negative origin.
const std::vector<Rect> kLaptopAndLeftScreens = {Rect(0, 0, 1280, 800), Rect(-1024, -200, 1024, 768)};

// The window stage and a hand-driven clock.
class OverlayWindowsTest : public WindowStage {
protected:
    void SetUp() override
    {
        WindowStage::SetUp();
        service_ = std::make_shared<FunctionSetService>();
    }
    void TearDown() override
    {
        lasers_.clear();
        service_.reset();
        WindowStage::TearDown();
        DeviceManager::sharedInstance().setDeviceType(0);
    }
    // A laser window per screen, raised and placed as the central controller does.
    void Lasers()
    {
        lasers_.clear();
        for (size_t i = 0; i < mk::Screen::count(); ++i) {
            auto c = LaserWindowController::initWithFunctionSetService(service_);
            c->setCurrentScreenIndex(int64_t(i));
            c->setWindowRect(mk::Screen::frameOf(i));
            c->window()->setLevel(kTopLevel);
            c->window()->setBackgroundColor(mk::Color::black().withAlpha(0.0));
            lasers_.push_back(c);
        }
    }
    // The central controller's show: the spot at a global point on one screen, nothing on the others.
    void ShowLaser(size_t active, Point global)
    {
        for (size_t i = 0; i < lasers_.size(); ++i) {
            auto w = lasers_[i]->window();
            w->setFrame(mk::Screen::frameOf(i));
            const Point origin = w->frame().origin;
            lasers_[i]->initLaserViewAtPoint(Point{global.x - origin.x, global.y - origin.y});
            lasers_[i]->functionActive(i == active);
            w->setBackgroundColor(mk::Color::black().withAlpha(0.01));
            w->orderFront();
        }
    }

    mk::ManualClock clock_;
    std::shared_ptr<FunctionSetService> service_;
    std::vector<std::shared_ptr<LaserWindowController>> lasers_;
};

}  // namespace

// --- The laser ---

TEST_F(OverlayWindowsTest, LaserSpotIsADotInAWhiteRingInTheSettingsColourAtThePoint)
{
    struct Case {
        uint64_t colorType;
        Pixel dot;
        double laserSize;
    };
    const Case cases[] = {{0, kRed, 30}, {1, kGreen, 60}, {2, kBlue, 150}, {7, kBlue, 40}};
    Screens(kLaptopScreen);
    Lasers();
    const Point p{400.5, 300.5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorType);
        service_->setLaserSize(c.laserSize);
        service_->setL_colorType(c.colorType);
        ShowLaser(0, p);
        const mk::Image screen = mk::Screen::snapshot(0);
        Save(screen, "laser_colour_" + std::to_string(c.colorType));
        const double r = c.laserSize / 2;
        // The dot, its edge, the ring of 4 points, the desktop (the 0.01 black barely shows).
        EXPECT_AT(screen, p.x, p.y, c.dot);
        EXPECT_AT(screen, p.x + r - 2, p.y, c.dot);
        EXPECT_AT(screen, p.x, p.y - r + 2, c.dot);
        EXPECT_AT(screen, p.x + r + 2, p.y, kWhite);
        EXPECT_AT(screen, p.x - r - 2, p.y, kWhite);
        EXPECT_AT(screen, p.x, p.y + r + 2, kWhite);
        EXPECT_AT(screen, p.x + r + 6, p.y, kDesktop);
        EXPECT_AT(screen, p.x, p.y - r - 6, kDesktop);
        // Round, not square: the corner of the spot's box is the desktop.
        EXPECT_AT(screen, p.x + r + 2, p.y + r + 2, kDesktop);
        EXPECT_EQ(lasers_[0]->laserView()->laserColor(), LaserWindowController::colorWithColorType(c.colorType));
    }
}

TEST_F(OverlayWindowsTest, LaserShowsOnlyOnItsScreenAcrossTwoScreens)
{
    Screens(kLaptopAndLeftScreens);
    Lasers();
    service_->setL_colorType(1);
    // A global point on the second screen, left of and below the first.
    const Point global{-500.5, 100.5};
    ShowLaser(1, global);
    EXPECT_TRUE(lasers_[1]->isActive());
    EXPECT_FALSE(lasers_[0]->isActive());

    const mk::Image second = mk::Screen::snapshot(1);
    const mk::Image first = mk::Screen::snapshot(0);
    Save(second, "laser_two_screens_1");
    Save(first, "laser_two_screens_0");
    const Point local{global.x + 1024, global.y + 200};
    EXPECT_AT(second, local.x, local.y, kGreen);
    EXPECT_AT(second, local.x + 17, local.y, kWhite);
    EXPECT_EQ(WhitePixels(first, Rect(0, 0, 1280, 800)), 0);
    EXPECT_EQ(WhitePixels(second, Rect(0, 0, 1024, 768)), WhitePixels(second, Rect(local.x - 40, local.y - 40, 80, 80)));

    // The function moves to the first screen: the second one empties.
    ShowLaser(0, Point{640.5, 400.5});
    EXPECT_AT(mk::Screen::snapshot(0), 640.5, 400.5, kGreen);
    EXPECT_EQ(WhitePixels(mk::Screen::snapshot(1), Rect(0, 0, 1024, 768)), 0);
    EXPECT_EQ(lasers_[1]->window()->contentView(), nullptr);
}

TEST_F(OverlayWindowsTest, LaserMovesOnlyForANewPointAndKeepsItsCentreWhenResized)
{
    Screens(kLaptopScreen);
    Lasers();
    ShowLaser(0, Point{200, 200});
    auto window = lasers_[0]->window();
    auto view = lasers_[0]->laserView();
    window->display();

    // The same point again marks nothing to redraw.
    lasers_[0]->refreshLaserPoint(Point{200, 200});
    EXPECT_TRUE(window->dirtyRect().isEmpty());
    lasers_[0]->refreshLaserPoint(Point{260, 210});
    EXPECT_FALSE(window->dirtyRect().isEmpty());
    EXPECT_EQ(view->lastPoint(), (Point{260, 210}));
    EXPECT_AT(window->display(), 260, 210, kRed);
    // Where the spot was, only the window's near-clear background.
    EXPECT_AT(window->display(), 200, 200, (Pixel{0, 0, 0, 3}));

    // A new size (the central controller re-prepares the show) keeps the spot's centre.
    service_->setLaserSize(100);
    view->setLaserCornerRadio(50);
    EXPECT_EQ(view->backView()->frame(), Rect(260 - 54, 210 - 54, 108, 108));
    EXPECT_EQ(view->laserBox()->frame(), Rect(4, 4, 100, 100));
    EXPECT_DOUBLE_EQ(view->backView()->layer()->cornerRadius(), 54);
    EXPECT_DOUBLE_EQ(view->laserBox()->layer()->cornerRadius(), 50);
    const mk::Image big = window->display();
    EXPECT_AT(big, 260 + 48, 210, kRed);
    EXPECT_AT(big, 260 + 52, 210, kWhite);
}

TEST_F(OverlayWindowsTest, LaserWindowFollowsItsScreensSize)
{
    Screens(kLaptopScreen);
    Lasers();
    EXPECT_EQ(lasers_[0]->window()->frame().size, (mk::Size{1280, 800}));
    // The screen's resolution changed: the next show builds a window of the new size.
    Screens({Rect(0, 0, 1600, 900)});
    auto before = lasers_[0]->window();
    lasers_[0]->initLaserViewAtPoint(Point{10, 10});
    EXPECT_NE(lasers_[0]->window(), before);
    EXPECT_EQ(lasers_[0]->window()->frame().size, (mk::Size{1600, 900}));
    EXPECT_TRUE(lasers_[0]->window()->ignoresMouseEvents());

    // A screen that is gone gives an empty window, not a failure.
    auto gone = LaserWindowController::initWithFunctionSetService(service_);
    gone->setCurrentScreenIndex(3);
    EXPECT_TRUE(gone->window()->frame().isEmpty());
    gone->initLaserViewAtPoint(Point{5, 5});
    gone->functionActive(true);
    EXPECT_TRUE(gone->window()->frame().isEmpty());
}

// --- The pen-width sample ---

TEST_F(OverlayWindowsTest, LineSampleLiesOnTheMiddleOfTheFirstScreenAndGrowsUpwards)
{
    Screens(kLaptopAndLeftScreens);
    PostilLineWindowController preview;
    auto window = preview.window();
    window->setLevel(kTopLevel);
    EXPECT_FALSE(window->ignoresMouseEvents());
    EXPECT_EQ(window->frame(), Rect(0, 0, 1280, 800));
    window->orderFront();
    for (double width : {6.0, 10.0}) {
        SCOPED_TRACE(width);
        preview.showWithLineWidth(width, 0);
        EXPECT_EQ(preview.lineView()->frame(), Rect(490, 400, 300, width));
        const mk::Image screen = mk::Screen::snapshot(0);
        Save(screen, "line_preview_" + std::to_string(int(width)));
        // Red over 300 points from the middle up by the width; the desktop around it.
        for (double x : {490.5, 640.5, 789.5}) {
            EXPECT_AT(screen, x, 400.5, kRed);
            EXPECT_AT(screen, x, 400 + width - 0.5, kRed);
            EXPECT_AT(screen, x, 400 + width + 0.5, kDesktop);
            EXPECT_AT(screen, x, 399.5, kDesktop);
        }
        EXPECT_AT(screen, 489.5, 402.5, kDesktop);
        EXPECT_AT(screen, 790.5, 402.5, kDesktop);
    }
}

TEST_F(OverlayWindowsTest, LineSampleColourFollowsThePenAndTheStripComesAndGoes)
{
    Screens(kLaptopScreen);
    PostilLineWindowController preview;
    preview.window()->orderFront();
    struct Step {
        uint64_t colorType;
        bool strip;
        Pixel plain;
    };
    // After the strip, an unknown type removes it and keeps the last plain colour.
    const Step steps[] = {{2, false, kBlue}, {3, true, {}}, {0, false, kRed},  {3, true, {}},
                          {5, false, kRed},  {1, false, kGreen}, {9, false, kGreen}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.colorType);
        preview.showWithLineWidth(8, s.colorType);
        EXPECT_EQ(preview.lineImageView()->superview() == preview.lineView(), s.strip);
        const mk::Image screen = mk::Screen::snapshot(0);
        if (s.strip) {
            EXPECT_EQ(preview.lineImageView()->frame(), Rect(0, 0, 300, 8));
            // The strip runs through the hues from left to right and covers the line.
            EXPECT_AT(screen, 490.5, 404, kRed);
            EXPECT_AT(screen, 590.5, 404, kGreen);
            EXPECT_AT(screen, 690.5, 404, kBlue);
        } else {
            for (double x : {490.5, 590.5, 690.5}) EXPECT_AT(screen, x, 404, s.plain);
        }
    }
    Save(mk::Screen::snapshot(0), "line_preview_last");
}

TEST_F(OverlayWindowsTest, LineSampleWithoutScreensUsesZeroSizes)
{
    mk::Screen::setFrames({});
    PostilLineWindowController preview;
    EXPECT_TRUE(preview.window()->frame().isEmpty());
    preview.showWithLineWidth(5, 1);
    EXPECT_EQ(preview.lineView()->frame(), Rect(-150, 0, 300, 5));
}

// --- The HUD ---

TEST_F(OverlayWindowsTest, BubbleMessageIsCentredOnTheScreenAndGoesAfterTwoSeconds)
{
    Screens(kLaptopScreen);
    auto alert = MyAlertView::initWithAlertViewPosition(0);
    alert->showMessage("Laser");
    // Queued: nothing is shown before the main queue runs.
    EXPECT_EQ(alert->hudWindowController(), nullptr);
    mk::MainLoop::runUntilIdle();
    auto hud = alert->hudWindowController();
    ASSERT_NE(hud, nullptr);
    auto window = hud->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->level(), kTopLevel);
    EXPECT_TRUE(window->ignoresMouseEvents());
    EXPECT_EQ(window->frame(), Rect(0, 0, 1280, 800));

    const Rect bubble = hud->backView()->frame();
    EXPECT_EQ(bubble.height(), 60);
    EXPECT_LT(bubble.width(), 100);
    EXPECT_DOUBLE_EQ(bubble.midX(), 640);
    EXPECT_DOUBLE_EQ(bubble.midY(), 400);
    const Rect label = hud->contentLabel()->frame();
    EXPECT_EQ(label.minX(), 10);
    EXPECT_EQ(label.width(), bubble.width() - 20);
    EXPECT_DOUBLE_EQ(label.midY(), 30);
    EXPECT_EQ(hud->contentLabel()->font(), mk::Font::systemFont(16));

    const mk::Image screen = mk::Screen::snapshot(0);
    Save(screen, "hud_bubble");
    // Blue inside the rounded bubble, white text in the label, the desktop around and at the cut corner.
    EXPECT_AT(screen, bubble.minX() + 3, bubble.midY(), kBubble);
    EXPECT_AT(screen, bubble.maxX() - 3, bubble.midY(), kBubble);
    EXPECT_AT(screen, bubble.midX(), bubble.minY() + 3, kBubble);
    EXPECT_AT(screen, bubble.minX() + 0.5, bubble.minY() + 0.5, kDesktop);
    EXPECT_AT(screen, bubble.minX() - 2, bubble.midY(), kDesktop);
    EXPECT_AT(screen, bubble.midX(), bubble.maxY() + 2, kDesktop);
    const Rect labelOnScreen(bubble.minX() + label.minX(), bubble.minY() + label.minY(), label.width(),
                             label.height());
    EXPECT_GT(WhitePixels(screen, labelOnScreen), 20);
    EXPECT_EQ(WhitePixels(screen, Rect(0, 0, 1280, 800)), WhitePixels(screen, labelOnScreen));

    // Two seconds on the manual clock.
    clock_.advance(1999);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(alert->isShowing());
    clock_.advance(1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(alert->hudWindowController(), nullptr);
    EXPECT_FALSE(alert->isShowing());
    EXPECT_EQ(alert->dismissCount(), 1);
    EXPECT_EQ(WhitePixels(mk::Screen::snapshot(0), Rect(0, 0, 1280, 800)), 0);
}

TEST_F(OverlayWindowsTest, ANewMessageReplacesTheTextAndRestartsTheTwoSeconds)
{
    Screens(kLaptopScreen);
    auto alert = MyAlertView::initWithAlertViewPosition(0);
    alert->showMessage("Spotlight");
    mk::MainLoop::runUntilIdle();
    auto hud = alert->hudWindowController();
    clock_.advance(1000);
    // From another thread, as the device side asks.
    std::thread([&alert] { alert->showMessage("A much longer message for the presenter"); }).join();
    mk::MainLoop::runUntilIdle();
    EXPECT_EQ(alert->hudWindowController(), hud);
    EXPECT_EQ(hud->contentLabel()->stringValue(), "A much longer message for the presenter");
    // Wide enough for the tall bubble.
    EXPECT_GE(hud->backView()->frame().width(), 100);
    EXPECT_EQ(hud->backView()->frame().height(), 129);
    EXPECT_EQ(hud->backView()->frame().midY(), 400);
    Save(mk::Screen::snapshot(0), "hud_bubble_long");

    clock_.advance(1500);
    EXPECT_TRUE(hud->window()->isVisible());
    clock_.advance(500);
    EXPECT_FALSE(hud->window()->isVisible());
    EXPECT_EQ(alert->hudWindowController(), nullptr);
    EXPECT_EQ(alert->showCount(), 2);
    EXPECT_EQ(alert->dismissCount(), 1);

    // The next message builds a fresh window.
    alert->showMessage("Again");
    mk::MainLoop::runUntilIdle();
    ASSERT_NE(alert->hudWindowController(), nullptr);
    EXPECT_NE(alert->hudWindowController(), hud);
    EXPECT_EQ(alert->hudWindowController()->window()->level(), kTopLevel);
}

TEST_F(OverlayWindowsTest, MessagesGoToThePresentersScreen)
{
    struct Case {
        uint64_t deviceKind;
        std::vector<Rect> screens;
        size_t screen;
    };
    const Case cases[] = {{1, kLaptopAndLeftScreens, 1}, {3, kLaptopAndLeftScreens, 0}, {2, kLaptopAndLeftScreens, 0}, {1, kLaptopScreen, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.deviceKind << " screens " << c.screens.size());
        Screens(c.screens);
        DeviceManager::sharedInstance().setDeviceType(c.deviceKind);
        auto alert = MyAlertView::initWithAlertViewPosition(0);
        alert->showMessage("Hi");
        mk::MainLoop::runUntilIdle();
        auto hud = alert->hudWindowController();
        ASSERT_NE(hud, nullptr);
        const Rect frame = mk::Screen::frameOf(c.screen);
        EXPECT_EQ(hud->window()->frame(), c.screen == 0 ? Rect(0, 0, frame.width(), frame.height()) : frame);
        const Rect bubble = hud->backView()->frame();
        EXPECT_DOUBLE_EQ(bubble.midX(), frame.width() / 2);
        EXPECT_DOUBLE_EQ(bubble.midY(), frame.height() / 2);
        const mk::Image shown = mk::Screen::snapshot(c.screen);
        EXPECT_AT(shown, bubble.minX() + 3, bubble.midY(), kBubble);
        if (c.screens.size() > 1) {
            const size_t other = 1 - c.screen;
            const mk::Image empty = mk::Screen::snapshot(other);
            EXPECT_AT(empty, empty.pixelWidth() / 2.0, empty.pixelHeight() / 2.0, kDesktop);
            if (c.deviceKind == 1) {
                Save(shown, "hud_presenter_second_screen");
                Save(empty, "hud_presenter_first_screen");
            }
        }
        alert->dismiss();
        EXPECT_EQ(alert->hudWindowController(), nullptr);
    }
}

TEST_F(OverlayWindowsTest, BadgeSitsAtTheTopRightWhateverTheText)
{
    Screens(kLaptopScreen);
    auto alert = MyAlertView::initWithAlertViewPosition(1);
    for (const std::string text : {"Red", "A text far longer than the badge is wide"}) {
        SCOPED_TRACE(text);
        alert->showMessage(text);
        mk::MainLoop::runUntilIdle();
        auto hud = alert->hudWindowController();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->backView()->frame(), Rect(1280 - 258, 800 - 129, 258, 129));
        EXPECT_EQ(hud->backImageView()->frame(), Rect(0, 0, 258, 129));
        EXPECT_FALSE(hud->backImageView()->image().isEmpty());
        EXPECT_EQ(hud->contentLabel()->frame(), Rect(10, 46.5, 238, 43));
        EXPECT_EQ(hud->contentLabel()->font(), mk::Font::systemFont(36));
    }
    const mk::Image screen = mk::Screen::snapshot(0);
    Save(screen, "hud_badge");
    // The badge picture (a dark plate) fills the corner; the desktop left of and below it.
    const Pixel plate = At(screen, 1280 - 250, 800 - 64);
    EXPECT_LT(plate.r, 100);
    EXPECT_LT(plate.b, 100);
    EXPECT_AT(screen, 1280 - 262, 800 - 64, kDesktop);
    EXPECT_AT(screen, 1280 - 129, 800 - 133, kDesktop);
    // The text, cut at the label's edge, stays on the badge.
    const Rect label(1280 - 258 + 10, 800 - 129 + 46.5, 238, 43);
    EXPECT_GT(WhitePixels(screen, label), 50);
    EXPECT_EQ(WhitePixels(screen, Rect(0, 0, 1280, 800)), WhitePixels(screen, label));
    // The bubble's blue is not there.
    EXPECT_FALSE(Near(At(screen, 640, 400), kBubble));
}
