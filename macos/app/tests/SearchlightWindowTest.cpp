// The overlay panel, the function view base, captures, and the spotlight and magnifier window, down
// to the pixels of the screens they dim.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "macos/app/services/CaptureManager.h"
#include "macos/app/services/FunctionSetService.h"
#include "macos/app/services/ImageBitmapRep.h"
#include "macos/app/tests/WindowStage.h"
#include "macos/app/windows/BaseWindow.h"
#include "macos/app/windows/HSearchlightView.h"
#include "macos/app/windows/MouseActionView.h"
#include "macos/app/windows/SearchlightWindowController.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/Screen.h"
#include "macos/platform/SystemVersion.h"
#include "macos/platform/WindowList.h"

using mk::Pixel;
using mk::Point;
using mk::Rect;

namespace {

// A desktop whose pixels tell where they are: red the low byte of x, green the low byte of y, blue
// the high bits of both.
mk::Image WherePicture(int w, int h)
{
    // Blue has four bits for each high part, so positions stay distinct for widths and heights up
    // to 4096. Point (500, 330) becomes red 244, green 74 and blue 17, that is (1 << 4) | 1.
    mk::Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(
                x, y, Pixel{uint8_t(x & 255), uint8_t(y & 255), uint8_t(((x >> 8) << 4) | (y >> 8)), 255});
        }
    }
    return image;
}

// Inverse of WherePicture: blue 17 with red 244 and green 74 gives back (256 + 244, 256 + 74) =
// (500, 330). The y it returns is a picture row counted from the top. It holds for unblended
// pixels, or for blends of neighbours that share the same high bits.
Point Where(Pixel p) { return Point{double(((p.b >> 4) << 8) | p.r), double(((p.b & 15) << 8) | p.g)}; }

// One function set service serves the controllers made through Controller(), so a setting changed
// through Service() reaches them without being passed along.
class SearchlightWindowTest : public WindowStage {
protected:
    // The controllers go before the service they were made with, and the base class is torn down
    // last, once their windows have been let go. The system version is process-wide, so it is put
    // back here to keep one test's version from reaching the next.
    void TearDown() override
    {
        controllers_.clear();
        service_.reset();
        mk::SystemVersion::setCurrent(mk::OperatingSystemVersion{});
        WindowStage::TearDown();
    }
    // Made on first use, so a test can change settings before it makes its first controller and
    // both still work with the same object.
    FunctionSetService& Service()
    {
        if (!service_) service_ = std::make_shared<FunctionSetService>();
        return *service_;
    }
    // Builds a controller as the tests need it: the screen index and rectangle are set before
    // window() is first called, because the window takes its size from the screen.
    std::shared_ptr<SearchlightWindowController> Controller(int64_t screen)
    {
        // Called for its side effect: service_ is null until the first call to Service().
        Service();
        auto c = SearchlightWindowController::initWithFunctionSetService(service_);
        c->setCurrentScreenIndex(screen);
        // An index of -1 turns into the largest size_t here, which names no screen, just like an
        // index past the end.
        c->setWindowRect(mk::Screen::frameOf(size_t(screen)));
        c->window()->setLevel(kTopLevel);
        // This faint black lies over the whole window, even inside the hole. That is why the
        // expected pixels start from Dimmed(kDesktop, 0.01) and not from the plain desktop.
        c->window()->setBackgroundColor(mk::Color::black().withAlpha(0.01));
        // Held until TearDown, so a window stays alive even when the test's own pointer ends with
        // a loop pass.
        controllers_.push_back(c);
        return c;
    }
    // What the central controller does once the view is ready.
    static void Place(SearchlightWindowController& c, Rect frame, bool active)
    {
        auto w = c.window();
        w->setBackgroundColor(mk::Color::black().withAlpha(0.01));
        w->setFrame(frame);
        // True gives the screen with the hole; false gives a passive screen, dimmed evenly with no
        // hole even where the centre lies on it.
        c.functionActive(active);
        w->orderFront();
    }

    std::shared_ptr<FunctionSetService> service_;
    std::vector<std::shared_ptr<SearchlightWindowController>> controllers_;
};

}  // namespace

TEST_F(SearchlightWindowTest, OverlayPanelEndsTheSameWhateverStyleItIsGiven)
{
    // No bits, several bits and the final value itself go in; the same mask must come out each
    // time.
    for (uint64_t style : {uint64_t{0}, uint64_t{1 | 2 | 4 | 8}, uint64_t{128}}) {
        BaseWindow w(Rect(0, 0, 10, 10), style, 2, true);
        EXPECT_EQ(w.styleMask(), 128u);
        EXPECT_EQ(w.level(), 1000);
        EXPECT_EQ(w.collectionBehavior(), 769u);
        EXPECT_FALSE(w.isOpaque());
        EXPECT_FALSE(w.hasShadow());
        EXPECT_FALSE(w.isMovableByWindowBackground());
        EXPECT_EQ(w.backgroundColor(), mk::Color::clear());
        // Exactly one invalidation, so a second call added to the set-up would fail here.
        EXPECT_EQ(w.shadowInvalidations(), 1);
        EXPECT_TRUE(w.canBecomeKeyWindow() && w.canBecomeMainWindow());
    }
    // The screen-taking initialiser keeps the caller's style and the normal level.
    BaseWindow onScreen(Rect(0, 0, 10, 10), 1, 2, false, mk::Screen(Rect(0, 0, 10, 10)));
    EXPECT_EQ(onScreen.styleMask(), 1u);
    EXPECT_EQ(onScreen.level(), 0);
    EXPECT_EQ(onScreen.animationBehavior(), BaseWindow::kAnimationBehaviorAlertPanel);

    struct Case {
        int major, minor;
        const char* appearance;
    };
    // 10.13 and 10.14 sit on either side of the change. 13.0 shows that the major number decides
    // first: its minor number 0 is below 14, yet the appearance is set.
    for (const Case& c : {Case{10, 13, ""}, Case{10, 14, "NSAppearanceNameVibrantLight"},
                          Case{13, 0, "NSAppearanceNameVibrantLight"}}) {
        // Set before the window is made, since the appearance is read from a window constructed
        // under this version.
        mk::SystemVersion::setCurrent(mk::OperatingSystemVersion{c.major, c.minor, 0});
        EXPECT_EQ(BaseWindow(Rect(), 0, 2, false).appearanceName(), c.appearance)
            << c.major << "." << c.minor;
    }
    EXPECT_TRUE(offMain_.empty());
}

TEST_F(SearchlightWindowTest, FunctionViewTracksTheMouseEachTimeItMovesBetweenWindows)
{
    mk::Window window(Rect(0, 0, 100, 100));
    auto view = std::make_shared<MouseActionView>(Rect(0, 0, 100, 100));
    // Becoming the content view is what adds the tracking area; the test never asks for one
    // itself.
    window.setContentView(view);
    ASSERT_EQ(view->trackingAreas().size(), 1u);
    EXPECT_EQ(view->trackingAreas()[0].options, 2039u);
    EXPECT_TRUE(view->trackingAreas()[0].rect.isEmpty());
    // Leaving counts too, and the window it leaves is asked to invalidate its cursor rectangles.
    window.setContentView(std::make_shared<mk::View>());
    // The count goes up by one for each change of window, in or out, and earlier areas stay in the
    // list: 1, then 2 on leaving, then 3 on coming back.
    EXPECT_EQ(view->trackingAreas().size(), 2u);
    EXPECT_EQ(window.cursorRectInvalidations(), 1);
    // The tracking area hears the pointer in the window.
    window.setContentView(view);
    EXPECT_EQ(view->trackingAreas().size(), 3u);
}

TEST_F(SearchlightWindowTest, ControllerWindowIsSizedToItsScreenAndIgnoresTheMouse)
{
    // The second screen's corner is away from (0, 0), so the frame check below can tell a window
    // that takes the screen's size from one that takes its origin too.
    Screens({Rect(0, 0, 1440, 900), Rect(-1280, 100, 1280, 720)});
    struct Case {
        int64_t screen;
        mk::Size size;
    };
    // Indices 2 and -1 name no screen and must give an empty window, not a failure.
    for (const Case& c : {Case{0, {1440, 900}}, Case{1, {1280, 720}}, Case{2, {0, 0}}, Case{-1, {0, 0}}}) {
        auto controller = Controller(c.screen);
        auto w = controller->window();
        // The origin is zero for screen 1 too, although that screen starts at (-1280, 100).
        // Placing the window is a later step, done by Place in these tests.
        EXPECT_EQ(w->frame(), Rect(Point{}, c.size)) << c.screen;
        EXPECT_TRUE(w->ignoresMouseEvents());
        EXPECT_EQ(w->contentView(), controller->searchlightView());
        EXPECT_EQ(w->styleMask(), 128u);
    }

    // Made on another thread: nothing is reported, the mouse step waits for the main queue.
    auto controller =
        SearchlightWindowController::initWithFunctionSetService(std::make_shared<FunctionSetService>());
    // Controller() is not used here because it calls window() on the test's own thread, and the
    // first call has to come from the other one.
    controller->setCurrentScreenIndex(1);
    // Joining first means the window exists before it is looked at, so what is still missing can
    // only be the step left in the main queue.
    std::thread([controller] { controller->window(); }).join();
    EXPECT_FALSE(controller->window()->ignoresMouseEvents());
    mk::MainLoop::runUntilIdle();
    EXPECT_TRUE(controller->window()->ignoresMouseEvents());
    EXPECT_EQ(controller->window()->contentView(), controller->searchlightView());

    // The centre mark switched from the report thread waits for the main queue too.
    std::thread([controller] { controller->circleCenterStatus(true); }).join();
    EXPECT_FALSE(controller->searchlightView()->isCircleCenterShow());
    mk::MainLoop::runUntilIdle();
    EXPECT_TRUE(controller->searchlightView()->isCircleCenterShow());
    // The mark is a subview of the searchlight view, so it moves and is drawn with it.
    EXPECT_EQ(controller->searchlightView()->centerCircleView()->superview(), controller->searchlightView());
    EXPECT_TRUE(offMain_.empty());
}

// Two windows overlap: a green one over the whole screen and a clear one with a blue square in its
// middle. Capturing by window number must leave the green out, while capturing the area alone must
// take both.
TEST_F(SearchlightWindowTest, OneWindowCaptureShowsThatWindowAlone)
{
    Screens({Rect(0, 0, 400, 300)});
    mk::Window under(Rect(0, 0, 400, 300));
    under.setBackgroundColor(mk::Color::greenColor());
    under.orderFront();
    BaseWindow drawing(Rect(100, 100, 100, 100), 0, 2, false);
    auto stroke = std::make_shared<mk::View>(Rect(25, 25, 50, 50));
    // The view is made layer-backed before its layer is used for the colour.
    stroke->setWantsLayer(true);
    stroke->layer()->setBackgroundColor(mk::Color::blueColor());
    drawing.contentView()->addSubview(stroke);
    drawing.orderFront();

    auto alone =
        CaptureManager::captureScreenWithScreenRect(Rect(100, 100, 100, 100), drawing.windowNumber());
    ASSERT_TRUE(alone);
    Save(*alone, "capture_draw_window");
    // (5, 5) lies outside the square, which covers 25 to 75 both ways. The window itself is clear
    // there, so the picture holds an empty pixel and not the green behind it.
    EXPECT_PIXEL(*alone, 5, 5, (Pixel{}));
    EXPECT_PIXEL(*alone, 50, 50, (Pixel{0, 0, 255, 255}));
    auto all = CaptureManager::captureScreenWithScreenRect(Rect(100, 100, 100, 100));
    ASSERT_TRUE(all);
    EXPECT_PIXEL(*all, 5, 5, (Pixel{0, 255, 0, 255}));
    EXPECT_PIXEL(*all, 50, 50, (Pixel{0, 0, 255, 255}));
    // A rectangle without width gives no picture, so callers have to test the result before using
    // it.
    EXPECT_FALSE(CaptureManager::captureScreenWithScreenRect(Rect(0, 0, 0, 10)));
}

TEST_F(SearchlightWindowTest, SpotlightDimsTheScreenAroundARoundedHoleAtTheCentre)
{
    Screens({Rect(0, 0, 1280, 720)});
    // Both settings are made before the show, which reads them for the mask's colour and the
    // corner radius.
    Service().setS_alpha(0.5);
    Service().setS_cornerRadioPercent(0.5);
    auto controller = Controller(0);
    // One screen: a window of twice the screen, centred on the screen at the first show.
    const Rect frame(-640, -360, 2560, 1440);
    bool completed = false;
    controller->initSearchlightViewWithActionType(1, frame, Point{640, 360},
                                                  [&completed] { completed = true; });
    // True straight after the call, without running the main loop: the completion is called before
    // the show returns.
    EXPECT_TRUE(completed);
    Place(*controller, frame, true);
    auto view = controller->searchlightView();
    const double h = Service().searchlightHeight();
    // The view counts from the window's corner, so the screen's centre is (640 + 640, 360 + 360) =
    // (1280, 720) here. The hole is 500 wide, hence 250 to each side.
    EXPECT_EQ(view->searchlightRect(), Rect(1280 - 250, 720 - h / 2, 500, h));
    // 0.5 of the 250-point half width.
    EXPECT_EQ(view->cornerRadio(), 125);
    EXPECT_EQ(view->maskColor(), mk::Color::black().withAlpha(0.5));

    mk::Image screen = mk::Screen::snapshot(0);
    Save(screen, "spotlight_centre");
    // Two layers are reckoned in the order they are drawn: the window's faint background first,
    // then the half black mask, which is absent inside the hole.
    const Pixel clear = Dimmed(kDesktop, 0.01);
    const Pixel dim = Dimmed(clear, 0.5);
    const int top = int(360 - h / 2);  // the hole's top row
    EXPECT_PIXEL(screen, 640, 360, clear);
    EXPECT_PIXEL(screen, 10, 10, dim);
    EXPECT_PIXEL(screen, 1270, 710, dim);
    // On the screen the hole runs from 640 - 250 = 390 to 890, so 392 and 386 lie on either side
    // of its left edge with a few pixels to spare for the smoothed outline.
    EXPECT_PIXEL(screen, 392, 360, clear);  // just inside the left edge
    EXPECT_PIXEL(screen, 386, 360, dim);    // just outside it
    EXPECT_PIXEL(screen, 640, top + 3, clear);
    // The corner: the outline crosses the diagonal 0.2835 r (35.4 points) in from the box's corner.
    EXPECT_PIXEL(screen, 390 + 30, top + 30, dim);
    EXPECT_PIXEL(screen, 390 + 41, top + 41, clear);

    // The centre mark on.
    Service().setS_isCenterShow(true);
    // The mark's setting takes effect at a show, so the view is shown again. The completion may be
    // left out.
    controller->initSearchlightViewWithActionType(1, frame, Point{640, 360});
    // 28 points square around the view's centre: 1280 - 14 and 720 - 14.
    EXPECT_EQ(view->centerCircleView()->frame(), Rect(1266, 706, 28, 28));
    mk::Image marked = mk::Screen::snapshot(0);
    Save(marked, "spotlight_centre_mark");
    // The mark is checked loosely, as strong red with little green, and not against one exact
    // colour.
    const Pixel mark = marked.pixelAt(640, 360);
    EXPECT_GT(mark.r, 200);
    EXPECT_LT(mark.g, 60);
    // 20 points from the centre is past the mark's half width of 14 but still well inside the
    // hole.
    EXPECT_PIXEL(marked, 640 + 20, 360, clear);
}

TEST_F(SearchlightWindowTest, HoleMovesOnSeveralScreensAndOtherScreensDimEvenly)
{
    Screens({Rect(0, 0, 800, 600), Rect(-640, 100, 640, 480)});
    Service().setS_alpha(0.6);
    // Different from the spotlight's alpha, so the dimmed pixels tell which of the two settings
    // was used.
    Service().setM_alpha(0.3);
    auto first = Controller(0);
    auto second = Controller(1);
    // In global coordinates, on the second screen. Both controllers get the same point, though
    // only the second is placed as active.
    const Point centre{-300, 340};
    first->initSearchlightViewWithActionType(1, mk::Screen::frameOf(0), centre);
    second->initSearchlightViewWithActionType(1, mk::Screen::frameOf(1), centre);
    Place(*first, mk::Screen::frameOf(0), false);
    Place(*second, mk::Screen::frameOf(1), true);

    // The hole lies at the centre taken relative to the second screen's corner.
    const double h = Service().searchlightHeight();
    // (-300, 340) less the screen's corner (-640, 100) gives (340, 240).
    EXPECT_EQ(second->searchlightView()->searchlightRect(), Rect(340 - 250, 240 - h / 2, 500, h));
    mk::Image other = mk::Screen::snapshot(0);
    mk::Image active = mk::Screen::snapshot(1);
    Save(other, "spotlight_passive_screen");
    Save(active, "spotlight_active_negative_origin");
    for (Point p : {Point{0, 0}, Point{400, 300}, Point{799, 599}}) {
        EXPECT_PIXEL(other, int(p.x), int(p.y), Dimmed(Dimmed(kDesktop, 0.01), 0.6));
    }
    EXPECT_PIXEL(active, 340, 240, Dimmed(kDesktop, 0.01));
    EXPECT_PIXEL(active, 20, 20, Dimmed(Dimmed(kDesktop, 0.01), 0.6));

    // A motion report moves the hole: only the old and the new hole are redrawn.
    auto view = second->searchlightView();
    // Draws whatever is still pending, so that the rectangle read after the next display() belongs
    // to the move alone.
    second->window()->display();
    view->setSearchlightRect(Rect(120, 100, 500, h));
    view->drawStart();
    second->window()->display();
    const Rect redrawn = second->window()->lastDisplayedRect();
    // The old hole spans 90 to 590 and the new one 120 to 620, so both together are 530 wide, less
    // than the 640 of the full view.
    EXPECT_LT(redrawn.width(), 640);
    // The old hole has to be in the redrawn part as well, or its clear area would stay on the
    // screen.
    EXPECT_TRUE(redrawn.intersects(Rect(90, 240 - h / 2, 500, h)));
    mk::Image moved = mk::Screen::snapshot(1);
    // Marks everything for drawing, so the second snapshot is a full redraw to hold the partial
    // one against. A difference of even one pixel means the move left something stale.
    second->window()->setViewsNeedDisplay();
    mk::Image full = mk::Screen::snapshot(1);
    int differing = 0;
    for (int y = 0; y < full.pixelHeight(); ++y) {
        for (int x = 0; x < full.pixelWidth(); ++x) differing += !(full.pixelAt(x, y) == moved.pixelAt(x, y));
    }
    EXPECT_EQ(differing, 0);

    // The magnifier's passive screens dim at its own alpha.
    auto passiveMagnifier = Controller(0);
    passiveMagnifier->initSearchlightViewWithActionType(3, mk::Screen::frameOf(0), Point{400, 300});
    // The spotlight's window still covers this screen; left there, its 0.6 would add to the 0.3
    // being measured.
    first->window()->orderOut();
    Place(*passiveMagnifier, mk::Screen::frameOf(0), false);
    // The point is the magnifier's own centre, so this also shows that a passive magnifier screen
    // has no hole.
    EXPECT_PIXEL(mk::Screen::snapshot(0), 400, 300, Dimmed(Dimmed(kDesktop, 0.01), 0.3));
}

TEST_F(SearchlightWindowTest, MagnifierShowsTheScreenEnlargedAroundTheHoleCentre)
{
    // The magnifier on a second screen left of and above the first; its desktop tells positions.
    mk::Screen::setFrames({Rect(0, 0, 800, 600), Rect(-1024, 200, 1024, 640)});
    // As large as the screen in points, so one pixel of the picture stands for one point.
    mk::Screen::setDesktopPicture(1, WherePicture(1024, 640));
    Service().setM_alpha(0.5);
    auto controller = Controller(1);
    const Rect screen = mk::Screen::frameOf(1);
    const double s = Service().m_scale();
    const double w = Service().magnifyWidth(), h = Service().magnifyHeight();
    // The points below were picked for a scale of 2; with another default, the number that can be
    // checked might change.
    ASSERT_EQ(s, 2.0);

    struct Case {
        const char* name;
        const char* picture;
        Point centre;  // in the window, which covers the screen
    };
    const Case cases[] = {
        {"middle", "magnifier_middle", {500, 330}},
        {"near the left and bottom edges", "magnifier_low_left", {60, 40}},
        {"near the right and top edges", "magnifier_top_right", {990, 610}},
    };
    int checked = 0;
    for (const Case& c : cases) {
        controller->setIsScreenShot(false);
        // The window of the case before is taken off the screen, so its enlarged picture is not
        // there when the next show begins.
        controller->window()->orderOut();
        controller->initSearchlightViewWithActionType(3, screen, c.centre);
        Place(*controller, screen, true);
        // Takes a point in the view's coordinates and centres the hole on it, which is what the
        // expected positions are reckoned from.
        controller->searchlightView()->searchlightPoint(c.centre);
        EXPECT_EQ(controller->searchlightView()->searchlightType(), HSearchlightView::kTypeMagnifier);
        mk::Image shot = mk::Screen::snapshot(1);
        Save(shot, c.picture);
        // Each shown point q of the hole holds the picture's point centre + (q - centre) / s.
        for (Point d : {Point{0, 0}, Point{-100, 0}, Point{80, 50}, Point{0, -60}}) {
            const Point q{c.centre.x + d.x, c.centre.y + d.y};
            const mk::Rect hole = controller->searchlightView()->searchlightRect();
            // Skips points off the screen and those within 40 of the hole's edge, where the
            // rounded outline could cut them off. Near the left edge, for example, 60 - 100 = -40
            // is off the screen.
            if (!hole.insetBy(40, 40).contains(q) || !Rect(0, 0, 1024, 640).contains(q)) continue;
            // Window points count upwards from the bottom, picture rows downwards from the top.
            const int px = int(q.x), py = int(640 - q.y);
            // With centre (500, 330) and offset (-100, 0), q is (400, 330). It shows the point 50
            // left of the centre, so the picture's column 450 and row 640 - 330 = 310.
            const Point expected{c.centre.x + (q.x - c.centre.x) / s,
                                 640 - (c.centre.y + (q.y - c.centre.y) / s)};
            // Where the picture's bytes wrap, the blend of two neighbours tells nothing.
            auto wraps = [](double v) { return std::fmod(v, 256.0) < 3 || std::fmod(v, 256.0) > 252; };
            if (wraps(expected.x) || wraps(expected.y)) continue;
            ++checked;
            const Point got = Where(shot.pixelAt(px, py));
            EXPECT_NEAR(got.x, expected.x, 1.5) << c.name << " offset " << d.x << "," << d.y;
            EXPECT_NEAR(got.y, expected.y, 1.5) << c.name << " offset " << d.x << "," << d.y;
        }
        // Outside the hole the screen is dimmed (the picture under a half black).
        const mk::Rect hole = controller->searchlightView()->searchlightRect();
        // Ten points left of the hole where there is room, otherwise ten to its right, as in the
        // case near the left edge.
        const Point outside{hole.minX() > 20 ? hole.minX() - 10 : hole.maxX() + 10, c.centre.y};
        const Pixel under = WherePicture(1024, 640).pixelAt(int(outside.x), int(640 - outside.y));
        EXPECT_PIXEL(shot, int(outside.x), int(640 - outside.y), Dimmed(Dimmed(under, 0.01), 0.5)) << c.name;
    }
    // Keeps the skips above from emptying the test. Of the twelve points, 4, 2 and 3 lie on the
    // screen in the three cases, so at most 9 can be checked.
    EXPECT_GE(checked, 8);
    // Read after the case near the right and top edges: the hole keeps its full size there and is
    // not cut to the screen.
    EXPECT_EQ(controller->searchlightView()->searchlightRect().size, (mk::Size{w, h}));
}

TEST_F(SearchlightWindowTest, ShowsOfOtherTypesLeaveTheViewAsItWas)
{
    Screens({Rect(0, 0, 800, 600)});
    auto controller = Controller(0);
    const Rect before = controller->searchlightView()->searchlightRect();
    bool completed = false;
    for (uint64_t type : {uint64_t{0}, uint64_t{2}, uint64_t{4}}) {
        controller->initSearchlightViewWithActionType(type, Rect(0, 0, 100, 100), Point{5, 5},
                                                      [&completed] { completed = true; });
    }
    // One flag serves the three shows, so none of them may have called its completion.
    EXPECT_FALSE(completed);
    EXPECT_EQ(controller->searchlightView()->searchlightRect(), before);
    EXPECT_EQ(controller->currentActionType(), 0u);
    // Still the screen's size, not the 100 by 100 frame that was passed in.
    EXPECT_EQ(controller->window()->frame().size, (mk::Size{800, 600}));
}

TEST_F(SearchlightWindowTest, ViewScaleMovesRadiusAndPoints)
{
    auto view = std::make_shared<HSearchlightView>(Rect(0, 0, 1000, 800));
    // A new view starts with a 300 by 300 hole in its middle: (1000 - 300) / 2 = 350 and (800 -
    // 300) / 2 = 250.
    EXPECT_EQ(view->searchlightRect(), Rect(350, 250, 300, 300));

    // Exactly 1.0 is a spotlight; anything else a magnifier.
    for (double scale : {2.0, 1.0, 1.0001, 1.0, 3.5}) {
        // The type follows every change of scale, in both directions, and 1.0001 shows there is no
        // tolerance. The list ends at 3.5, so the view is a magnifier for the move and resize that
        // follow.
        view->setMagnifyScale(scale);
        EXPECT_EQ(view->searchlightType(),
                  scale == 1.0 ? HSearchlightView::kTypeSpotlight : HSearchlightView::kTypeMagnifier)
            << scale;
    }

    // A magnifier's move keeps the outline; a resize rebuilds it.
    view->setSearchlightRect(Rect(100, 100, 300, 200));
    view->drawStart();
    // Kept from before the move and the resize, to be compared once both are done.
    const auto outline = view->maskLayer()->path().controlPointBounds();
    view->setSearchlightRect(Rect(150, 120, 300, 200));
    EXPECT_FALSE(view->needsDraw());
    // The move is carried by this view's frame. The outline is in the hole's own coordinates,
    // starting at (0, 0), which is why it need not be rebuilt.
    EXPECT_EQ(view->backContentView()->frame(), Rect(150, 120, 300, 200));
    view->setSearchlightRect(Rect(150, 120, 400, 200));
    EXPECT_TRUE(view->needsDraw());
    EXPECT_EQ(outline, Rect(0, 0, 300, 200));
    // The path already has the new size although drawStart has not been called since the resize.
    EXPECT_EQ(view->maskLayer()->path().controlPointBounds(), Rect(0, 0, 400, 200));

    // The radius is held at the larger half side; beyond the smaller half that side is fully round.
    view->setCornerRadio(500);
    // The hole is 400 by 200, so its half sides are 200 and 100, and 500 comes down to 200.
    EXPECT_EQ(view->cornerRadio(), 200);
    struct Case {
        Rect rect;
        double radius;
        // The corner's reach along x and along y: the radius, held separately at half the width
        // and half the height.
        double ex, ey;
    };
    // A radius of 80 in a 200 by 100 box gives 80 across but 50 up, half the height; the turned
    // box gives 50 and 80.
    for (const Case& c : {Case{Rect(0, 0, 200, 100), 30, 30, 30}, Case{Rect(0, 0, 200, 100), 80, 80, 50},
                          Case{Rect(0, 0, 100, 200), 80, 50, 80}, Case{Rect(10, 20, 100, 100), 0, 0, 0}}) {
        const auto path = view->circleBezierPathInRect(c.rect, c.radius);
        const auto& e = path.elements();
        // The number of elements is the same for a square corner and a fully round side. It is
        // asserted because the fixed indices below depend on it.
        ASSERT_EQ(e.size(), 10u);
        EXPECT_EQ(e[0].points[0], (Point{c.rect.minX(), c.rect.minY() + c.ey}));
        EXPECT_EQ(e[1].points[0], (Point{c.rect.minX() + c.ex, c.rect.minY()}));
        EXPECT_NEAR(e[1].points[2].x, c.rect.minX() + (1 - view->radian30()) * c.ex, 1e-9);
        // The straight run along the minY side. In the 100 by 200 box with radius 80 it begins and
        // ends at x = 50, so it has no length but keeps its place in the path.
        EXPECT_EQ(e[2].points[0], (Point{c.rect.maxX() - c.ex, c.rect.minY()}));
    }

    // The same point twice moves the hole once, except right after a magnifier show.
    view->setMagnifyScale(1.0);
    view->setShouldCursorEnable(true);
    view->searchlightPoint(Point{500, 400});
    EXPECT_EQ(view->searchlightRect(), Rect(300, 300, 400, 200));
    // Moves the hole without going through searchlightPoint, so the point remembered there is
    // still (500, 400) and the next call with it changes nothing.
    view->setSearchlightRect(Rect(0, 0, 400, 200));
    view->searchlightPoint(Point{500, 400});
    EXPECT_EQ(view->searchlightRect(), Rect(0, 0, 400, 200));
    view->setIsFirstShow(true);
    view->searchlightPoint(Point{500, 400});
    EXPECT_EQ(view->searchlightRect(), Rect(300, 300, 400, 200));
    // The flag works once: the call that ignored the repeated point also cleared it.
    EXPECT_FALSE(view->isFirstShow());
}

TEST_F(SearchlightWindowTest, PictureOperationsEnlargeAndCutWhereAsked)
{
    const mk::Image picture = WherePicture(400, 200);
    // An empty picture gives no bitmap.
    EXPECT_FALSE(ImageBitmapRep::bitmapImageRep(mk::Image()));
    auto copy = ImageBitmapRep::bitmapImageRep(picture);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pixelAt(123, 45), picture.pixelAt(123, 45));

    // Twice around a rectangle centred at (300, 150): the source area is 200 x 100 centred at
    // (250, 125), so the bitmap's centre shows that point (row 200 - 125 = 75).
    auto enlarged = ImageBitmapRep::magnifiedImageRep(picture, 2.0, Rect(250, 100, 100, 100));
    ASSERT_TRUE(enlarged);
    // The bitmap keeps the picture's width; what shrinks is the area it is taken from.
    EXPECT_EQ(enlarged->pixelWidth(), 400);
    const Point centre = Where(enlarged->pixelAt(200, 100));
    EXPECT_NEAR(centre.x, 250, 1.5);
    EXPECT_NEAR(centre.y, 75, 1.5);
    // 100 pixels left of the middle is 50 in the source: 250 - 50 = 200.
    const Point left = Where(enlarged->pixelAt(100, 100));
    EXPECT_NEAR(left.x, 200, 1.5);

    // The cut-out of (10, 20, 30, 40) at backing 2 and scale 1: pixels 20..80 across, rows from
    // 200 - 40 - 80 = 80 down to 160.
    auto cut = ImageBitmapRep::cutOut(picture, Rect(10, 20, 30, 40), 2.0, 1.0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixelWidth(), 60);
    EXPECT_EQ(cut->pixelHeight(), 80);
    // Compared exactly, unlike the enlarged picture, because at scale 1 the cut-out holds the
    // source's pixels unblended.
    EXPECT_EQ(Where(cut->pixelAt(0, 0)), (Point{20, 80}));
    EXPECT_EQ(Where(cut->pixelAt(59, 79)), (Point{79, 159}));
    // Starts at x = 1000 in a picture 400 wide, so nothing overlaps and there is no cut-out.
    EXPECT_FALSE(ImageBitmapRep::cutOut(picture, Rect(1000, 0, 10, 10), 1.0, 1.0));

    const auto size = ImageBitmapRep::imageSourcePixelSize(std::string(NELVA_MACOS_SOURCE_DIR) +
                                                           "/app/resources/laser_point.png");
    ASSERT_TRUE(size);
    // The same 28 by 28 as the centre mark's frame in the spotlight test.
    EXPECT_EQ(*size, (mk::Size{28, 28}));
    // A file that is not there gives an empty result, not a size of zero.
    EXPECT_FALSE(ImageBitmapRep::imageSourcePixelSize("/nonexistent.png"));
}
