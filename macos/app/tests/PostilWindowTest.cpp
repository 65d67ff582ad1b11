// The annotation on each screen: the frozen picture, strokes from the remote and the mouse in each
// colour, the multicolour pieces and their flattening, down to the pixels of the screens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/tests/WindowStage.h"
#include "macos/app/windows/DrawBezierPath.h"
#include "macos/app/windows/DrawView.h"
#include "macos/app/windows/PostilWindowController.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/Screen.h"
#include "macos/platform/WindowList.h"

using mk::Pixel;
using mk::Point;
using mk::Rect;

namespace {

// The annotation's pictures go through one more blend than the other windows': a step more of rounding.
constexpr int kTolerance = 3;
#define EXPECT_POSTIL_PIXEL(image, x, y, expected) EXPECT_PIXEL_WITHIN(image, x, y, expected, kTolerance)

// Under the controller's nearly clear window (black at 1%).
Pixel UnderVeil(Pixel p) { return Dimmed(p, 0.01); }

constexpr Pixel kNewDesktop{30, 200, 60, 255};

// A screen's pixel (rows from the top) under a point of its window (origin at the bottom left).
struct At {
    int x;
    int y;
};
At PixelOf(Point p, double screenHeight) { return At{int(p.x), int(screenHeight - 1 - p.y)}; }

class PostilWindowTest : public WindowStage {
protected:
    void TearDown() override
    {
        for (const auto& c : controllers_) c->window()->setIsVisible(false);
        controllers_.clear();
        service_.reset();
        WindowStage::TearDown();
    }
    FunctionSetService& Settings()
    {
        if (!service_) service_ = std::make_shared<FunctionSetService>();
        return *service_;
    }
    // As the central controller makes one per screen.
    std::shared_ptr<PostilWindowController> Controller(int64_t screen)
    {
        Settings();
        auto c = PostilWindowController::initWithFunctionSetService(service_);
        c->setCurrentScreenIndex(screen);
        c->setWindowRect(mk::Screen::frameOf(size_t(screen)));
        auto w = c->window();
        w->setLevel(kTopLevel);
        w->setBackgroundColor(mk::Color::black().withAlpha(0.01));
        w->setAcceptsMouseMovedEvents(false);
        controllers_.push_back(c);
        return c;
    }
    // One show as the central controller runs it: prepare, then place and order the windows.
    static void ShowOn(PostilWindowController& c, bool active)
    {
        bool placed = false;
        c.initPostilCompletion([&c, &placed] {
            auto w = c.window();
            w->setLevel(kTopLevel);
            w->setBackgroundColor(mk::Color::black().withAlpha(0.01));
            w->setFrame(mk::Screen::frameOf(size_t(c.currentScreenIndex())));
            w->orderFront();
            placed = true;
        });
        EXPECT_TRUE(placed);
        c.functionActive(active);
    }
    // A stroke from the remote: Do held, points, Do released.
    static void Stroke(PostilWindowController& c, const std::vector<Point>& points, bool mouse = false)
    {
        c.postilStart(true);
        for (const Point& p : points) c.refreshPostilPoint(p, mouse);
        c.postilStart(false);
    }
    // Lets a flattening finish: its queue, then the main thread's part.
    static void Flatten(DrawView& view)
    {
        view.captureQueue().sync([] {});
        mk::MainLoop::runUntilIdle();
    }

    std::shared_ptr<FunctionSetService> service_;
    std::vector<std::shared_ptr<PostilWindowController>> controllers_;
};

}  // namespace

TEST_F(PostilWindowTest, FourWindowsMoveShowAndHideAsOneInTheirOrder)
{
    Screens({Rect(0, 0, 200, 120), Rect(200, -40, 160, 100)});
    auto c = Controller(1);
    ShowOn(*c, true);
    auto main = c->window();
    ASSERT_EQ(main->frame(), Rect(200, -40, 160, 100));
    std::vector<mk::Window*> expected = {c->mouseWindow().get(), c->drawWindow().get(), main.get(),
                                         c->backImageWindow().get()};
    std::vector<mk::Window*> shown;
    for (mk::Window* w : mk::WindowList::programWindows()) {
        if (w->isVisible()) shown.push_back(w);
    }
    EXPECT_EQ(shown, expected);
    for (mk::Window* w : expected) {
        EXPECT_EQ(w->frame(), main->frame());
        EXPECT_EQ(w->level(), kTopLevel);
        EXPECT_FALSE(w->ignoresMouseEvents());
    }
    EXPECT_EQ(c->drawView()->frame(), Rect(0, 0, 160, 100));
    EXPECT_EQ(c->backImageView()->frame(), Rect(0, 0, 160, 100));
    EXPECT_EQ(c->drawView()->windowNum(), c->drawWindow()->windowNumber());
    EXPECT_EQ(c->drawView()->windowRect(), Rect(200, -40, 160, 100));

    main->setIsVisible(false);
    for (mk::Window* w : expected) EXPECT_FALSE(w->isVisible());

    // The screen grew: the next show makes windows of the new size and the old ones stay down.
    auto oldDraw = c->drawWindow();
    mk::Screen::setFrames({Rect(0, 0, 200, 120), Rect(200, -40, 180, 110)});
    ShowOn(*c, true);
    EXPECT_NE(c->drawWindow(), oldDraw);
    EXPECT_FALSE(oldDraw->isVisible());
    EXPECT_EQ(c->drawView()->frame(), Rect(0, 0, 180, 110));
    EXPECT_EQ(c->drawView()->window(), c->drawWindow().get());
}

TEST_F(PostilWindowTest, StrokesInEachColourAndWidthLieOverTheFrozenScreen)
{
    Screens({Rect(0, 0, 200, 120)});
    auto c = Controller(0);
    struct Case {
        uint64_t colorType;
        double width;
        Pixel color;
    };
    const Case cases[] = {{0, 4.0, kRed}, {1, 10.0, kGreen}, {2, 6.0, kBlue}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.colorType);
        Desktop(0, kDesktop);
        Settings().setP_colorType(k.colorType);
        Settings().setP_lineWidth(k.width);
        ShowOn(*c, true);
        // The desktop changes under the annotation: the frozen picture stays.
        Desktop(0, kNewDesktop);
        Stroke(*c, {{20, 60}, {60, 60}, {100, 60}, {140, 40}});
        EXPECT_EQ(c->drawView()->lines().size(), 1u);
        EXPECT_EQ(c->drawView()->lineWidth(), float(k.width));

        const mk::Image screen = mk::Screen::snapshot(0);
        Save(screen, "postil_stroke_" + std::to_string(k.colorType));
        const At on = PixelOf({40, 60}, 120);
        EXPECT_POSTIL_PIXEL(screen, on.x, on.y, k.color);
        // Just inside and just outside the width.
        const int half = int(k.width / 2);
        EXPECT_POSTIL_PIXEL(screen, on.x, on.y - half + 1, k.color);
        EXPECT_POSTIL_PIXEL(screen, on.x, on.y + half + 2, UnderVeil(kDesktop));
        // The round start reaches half the width before the first point, and no further.
        EXPECT_POSTIL_PIXEL(screen, 20 - half + 1, on.y, k.color);
        EXPECT_POSTIL_PIXEL(screen, 20 - half - 2, on.y, UnderVeil(kDesktop));
        EXPECT_POSTIL_PIXEL(screen, 180, 10, UnderVeil(kDesktop));
        c->window()->setIsVisible(false);
        c->postilHiden();
    }
    // A show clears the strokes of the last one.
    Desktop(0, kDesktop);
    ShowOn(*c, true);
    EXPECT_TRUE(c->drawView()->lines().empty());
    const mk::Image clean = mk::Screen::snapshot(0);
    EXPECT_POSTIL_PIXEL(clean, 40, 59, UnderVeil(kDesktop));
}

TEST_F(PostilWindowTest, SettingsPickColourTypeAndWidth)
{
    Screens({Rect(0, 0, 100, 80)});
    auto c = Controller(0);
    auto view = c->drawView();
    EXPECT_EQ(view->lineWidth(), 4.0f);
    EXPECT_EQ(view->lineColor(), mk::Color::black());
    struct Case {
        uint64_t type;
        mk::Color color;
        uint64_t colorType;
    };
    for (const Case& k : {Case{0, mk::Color::redColor(), 0}, Case{1, mk::Color::greenColor(), 0},
                          Case{2, mk::Color::blueColor(), 0}, Case{3, mk::Color::black(), 1},
                          // Out of range: the last colour stays.
                          Case{7, mk::Color::black(), 1}}) {
        Settings().setP_colorType(k.type);
        c->refreshPostilView();
        EXPECT_EQ(view->lineColor(), k.color) << k.type;
        EXPECT_EQ(view->colorType(), k.colorType) << k.type;
    }
    Settings().setP_lineWidth(8.0);
    c->refreshPostilView();
    EXPECT_EQ(view->lineWidth(), 8.0f);
    EXPECT_EQ(c->postilViewRefreshes(), 6);
    // A show applies the settings too, without counting as a request.
    Settings().setP_colorType(0);
    ShowOn(*c, true);
    EXPECT_EQ(view->lineColor(), mk::Color::redColor());
    EXPECT_EQ(c->postilViewRefreshes(), 6);
}

TEST_F(PostilWindowTest, RepeatedPointsAndDrawingOffChangeNothing)
{
    DrawView view(Rect(0, 0, 100, 100));
    // Drawing off: no operation makes a stroke.
    view.postilStartAtPoint({1, 1});
    view.postilWithPoint({2, 2});
    view.postilEndAtPoint({3, 3});
    EXPECT_TRUE(view.lines().empty());
    EXPECT_FALSE(view.tempPath());
    EXPECT_EQ(view.lastPoint(), (Point{0, 0}));

    view.setIsDrawing(true);
    // The last accepted point, here the initial (0, 0), does not start a stroke either.
    view.postilStartAtPoint({0, 0});
    EXPECT_TRUE(view.lines().empty());
    view.postilWithPoint({10, 10});
    view.postilWithPoint({20, 10});
    ASSERT_EQ(view.lines().size(), 1u);
    const size_t elements = view.lines()[0]->path().elements().size();
    view.postilWithPoint({20, 10});
    view.postilEndAtPoint({20, 10});
    view.postilStartAtPoint({20, 10});
    EXPECT_EQ(view.lines().size(), 1u);
    EXPECT_EQ(view.lines()[0]->path().elements().size(), elements);
    // The end extends the stroke but is not a last point: the same point may follow.
    view.postilEndAtPoint({30, 10});
    EXPECT_EQ(view.lines()[0]->path().elements().size(), elements + 1);
    EXPECT_EQ(view.lastPoint(), (Point{20, 10}));

    // An end without a stroke since drawing went on leaves the earlier strokes alone.
    view.setIsDrawing(false);
    view.setIsDrawing(true);
    view.postilEndAtPoint({50, 50});
    EXPECT_EQ(view.lines().size(), 1u);
    EXPECT_EQ(view.lines()[0]->path().elements().size(), elements + 1);
}

TEST_F(PostilWindowTest, RealTimeWidthReachesOnlyTheStrokeBeingDrawn)
{
    DrawView view(Rect(0, 0, 100, 100));
    view.setIsDrawing(true);
    view.postilWithPoint({10, 10});
    view.postilWithPoint({50, 10});
    view.setIsDrawing(false);

    view.setIsDrawing(true);
    view.postilWithPoint({10, 50});
    view.postilWithPoint({50, 50});
    view.postilLineWidth(9.0f, true);
    view.postilLineWidth(7.0f, false);
    ASSERT_EQ(view.lines().size(), 2u);
    EXPECT_EQ(view.lines()[0]->lineWidth(), 4.0);
    EXPECT_EQ(view.lines()[1]->lineWidth(), 9.0);
    EXPECT_EQ(view.lineWidth(), 7.0f);
    // The next stroke takes the stored width.
    view.setIsDrawing(false);
    // Once the stroke is over a width change no longer reaches it.
    view.postilLineWidth(5.0f, true);
    EXPECT_EQ(view.lines()[1]->lineWidth(), 9.0);
    view.setIsDrawing(true);
    view.postilWithPoint({10, 80});
    view.postilWithPoint({50, 80});
    EXPECT_EQ(view.lines()[2]->lineWidth(), 5.0);
}

TEST_F(PostilWindowTest, PaletteRampsRoundTheWheelAndWrap)
{
    DrawView view;
    ASSERT_EQ(view.pieceColors().size(), 64u);
    struct Case {
        int64_t index;
        Pixel color;
    };
    for (const Case& k :
         {Case{0, {240, 20, 0, 255}}, Case{11, {240, 240, 0, 255}}, Case{12, {220, 240, 0, 255}},
          Case{20, {60, 240, 0, 255}}, Case{21, {60, 240, 20, 255}}, Case{32, {60, 240, 240, 255}},
          Case{33, {60, 220, 240, 255}}, Case{43, {60, 20, 240, 255}}, Case{44, {80, 20, 240, 255}},
          Case{52, {240, 20, 240, 255}}, Case{53, {240, 20, 220, 255}}, Case{63, {240, 20, 20, 255}},
          Case{64, {240, 20, 0, 255}}, Case{69, {240, 120, 0, 255}}}) {
        EXPECT_EQ(Of(view.colorWithIndex(k.index)), k.color) << k.index;
    }
}

TEST_F(PostilWindowTest, MulticolourStrokeIsCutIntoPiecesAndTheTailIsDrawnWhenItEnds)
{
    auto shared = std::make_shared<DrawView>(Rect(0, 0, 200, 100));
    DrawView& view = *shared;
    view.setColorType(DrawView::kColorTypePieces);
    view.setLineWidth(6.0f);
    view.setIsDrawing(true);
    view.postilStartAtPoint({10, 50});
    for (int i = 1; i <= 5; ++i) view.postilWithPoint({10.0 + 10 * i, 50});
    EXPECT_TRUE(view.lines().empty());
    view.postilWithPoint({70, 50});
    // The first cut: seven points, six pieces, palette indices 5 to 10.
    ASSERT_EQ(view.lines().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const auto& layer = view.lines()[i];
        EXPECT_EQ(layer->strokeColor(), view.colorWithIndex(int64_t(5 + i))) << i;
        EXPECT_EQ(layer->lineWidth(), 6.0);
        ASSERT_EQ(layer->path().elements().size(), 2u);
        EXPECT_EQ(layer->path().elements()[0].points[0], (Point{10.0 + 10 * double(i), 50}));
        EXPECT_EQ(layer->path().elements()[1].points[0], (Point{20.0 + 10 * double(i), 50}));
    }
    EXPECT_EQ(view.count(), 0);
    for (int i = 8; i <= 13; ++i) view.postilWithPoint({10.0 * i, 50});
    // The second cut shares the first's end point and goes on at index 10.
    ASSERT_EQ(view.lines().size(), 12u);
    EXPECT_EQ(view.lines()[6]->path().elements()[0].points[0], (Point{70, 50}));
    EXPECT_EQ(view.lines()[6]->strokeColor(), view.colorWithIndex(10));
    view.postilWithPoint({140, 50});
    view.postilWithPoint({150, 50});
    EXPECT_EQ(view.lines().size(), 12u);

    // Drawing off: the two points after the last cut become pieces instead of vanishing.
    view.setIsDrawing(false);
    ASSERT_EQ(view.lines().size(), 14u);
    EXPECT_EQ(view.lines()[13]->path().elements()[1].points[0], (Point{150, 50}));
    EXPECT_EQ(view.lines()[12]->strokeColor(), view.colorWithIndex(15));
    EXPECT_EQ(view.count(), 0);
    EXPECT_EQ(view.lastLinePointCount(), 0);
}

TEST_F(PostilWindowTest, MulticolourStripFlattensIntoOnePictureThatLooksTheSame)
{
    Screens({Rect(0, 0, 240, 120)});
    auto c = Controller(0);
    Settings().setP_colorType(3);
    Settings().setP_lineWidth(10.0);
    ShowOn(*c, true);
    auto view = c->drawView();
    c->postilStart(true);
    for (int i = 0; i <= 20; ++i) c->refreshPostilPoint({10.0 + 10 * i, 60}, false);
    // Pieces up to the last cut, then the tail at the end.
    c->postilStart(false);
    ASSERT_EQ(view->lines().size(), 20u);
    const mk::Image before = mk::Screen::snapshot(0).copy();
    Save(before, "postil_multicolour_pieces");

    Flatten(*view);
    EXPECT_TRUE(view->lines().empty());
    ASSERT_FALSE(view->image().isEmpty());
    EXPECT_EQ(view->image().size(), (mk::Size{240, 120}));
    const mk::Image after = mk::Screen::snapshot(0);
    Save(after, "postil_multicolour_flat");
    int differ = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 240; ++x)
            differ += Near(before.pixelAt(x, y), after.pixelAt(x, y), kTolerance) ? 0 : 1;
    }
    EXPECT_EQ(differ, 0);
    // The strip runs through the palette from index 5 to the last piece, a tail of three at 20 to 22.
    EXPECT_POSTIL_PIXEL(after, 12, 59, Of(view->colorWithIndex(5)));
    EXPECT_POSTIL_PIXEL(after, 207, 59, Of(view->colorWithIndex(22)));
    EXPECT_POSTIL_PIXEL(after, 15, 30, UnderVeil(kDesktop));

    // A clear keeps the picture; the next show drops it.
    view->clear();
    EXPECT_FALSE(view->image().isEmpty());
    c->window()->setIsVisible(false);
    ShowOn(*c, true);
    EXPECT_TRUE(view->image().isEmpty());
    EXPECT_POSTIL_PIXEL(mk::Screen::snapshot(0), 12, 59, UnderVeil(kDesktop));
}

TEST_F(PostilWindowTest, FlatteningRemovesOnlyWhatItCapturedAndLateResultsAreDropped)
{
    Screens({Rect(0, 0, 200, 100)});
    auto c = Controller(0);
    Settings().setP_colorType(3);
    ShowOn(*c, true);
    auto view = c->drawView();
    auto multicolour = [&](double y) {
        c->postilStart(true);
        for (int i = 0; i <= 7; ++i) c->refreshPostilPoint({10.0 + 10 * i, y}, true);
        c->postilStart(false);
    };

    // A stroke drawn while the picture is being made stays as layers, over it.
    multicolour(20);
    Settings().setP_colorType(0);
    c->refreshPostilView();
    Stroke(*c, {{10, 80}, {90, 80}}, true);
    ASSERT_EQ(view->lines().size(), 8u);
    const auto single = view->lines().back();
    Flatten(*view);
    ASSERT_EQ(view->lines().size(), 1u);
    EXPECT_EQ(view->lines()[0], single);
    const mk::Image first = mk::Screen::snapshot(0);
    EXPECT_POSTIL_PIXEL(first, 50, 19, kRed);
    EXPECT_POSTIL_PIXEL(first, 12, 79, Of(view->colorWithIndex(5)));

    // Two flattenings in flight: only the newer picture is set.
    Settings().setP_colorType(3);
    c->refreshPostilView();
    multicolour(40);
    multicolour(60);
    Flatten(*view);
    EXPECT_TRUE(view->lines().empty());
    const mk::Image second = mk::Screen::snapshot(0);
    EXPECT_POSTIL_PIXEL(second, 12, 59, Of(view->colorWithIndex(5)));
    EXPECT_POSTIL_PIXEL(second, 12, 39, Of(view->colorWithIndex(5)));
    EXPECT_POSTIL_PIXEL(second, 50, 19, kRed);

    // A picture that arrives after the annotation was hidden does not bring the strokes back.
    multicolour(90);
    c->postilHiden();
    Flatten(*view);
    EXPECT_TRUE(view->image().isEmpty());
    EXPECT_EQ(view->lines().size(), 7u);
}

TEST_F(PostilWindowTest, DragAcrossTwoScreensGoesOnOnTheSecond)
{
    Screens({Rect(0, 0, 200, 120), Rect(200, 0, 160, 120)});
    auto left = Controller(0);
    auto right = Controller(1);
    Settings().setP_colorType(2);
    Settings().setP_lineWidth(6.0);
    ShowOn(*left, true);
    ShowOn(*right, false);
    // What the central controller does with a drag: points in each window's coordinates; on the
    // crossing the old window ends the stroke and the new one starts at the last point.
    for (auto& c : {left, right}) {
        c->postilStart(false);
        c->postilStart(true);
    }
    left->refreshPostilPoint({150, 60}, true);
    left->refreshPostilPoint({190, 60}, true);
    const Point crossing{230, 60};
    left->postilEndAtPoint({crossing.x - 0, crossing.y}, true);
    const Point last = left->drawPoint();
    right->postilStartAtPoint({last.x - 200, last.y}, true);
    right->refreshPostilPoint({crossing.x - 200, crossing.y}, true);
    right->refreshPostilPoint({100, 60}, true);
    for (auto& c : {left, right}) c->postilStart(false);

    const mk::Image a = mk::Screen::snapshot(0);
    const mk::Image b = mk::Screen::snapshot(1);
    Save(a, "postil_drag_screen0");
    Save(b, "postil_drag_screen1");
    const At row = PixelOf({0, 60}, 120);
    EXPECT_POSTIL_PIXEL(a, 160, row.y, kBlue);
    EXPECT_POSTIL_PIXEL(a, 199, row.y, kBlue);
    EXPECT_POSTIL_PIXEL(b, 0, row.y, kBlue);
    EXPECT_POSTIL_PIXEL(b, 60, row.y, kBlue);
    EXPECT_POSTIL_PIXEL(b, 100 + 6, row.y, UnderVeil(kDesktop));
    EXPECT_POSTIL_PIXEL(a, 100, row.y, UnderVeil(kDesktop));
    EXPECT_EQ(right->startPoint(), (Point{-10, 60}));
}

TEST_F(PostilWindowTest, PenFollowsOnlyTheRemoteOnTheActiveScreen)
{
    Screens({Rect(0, 0, 200, 120), Rect(200, 0, 200, 120)});
    auto a = Controller(0);
    auto b = Controller(1);
    ShowOn(*a, true);
    ShowOn(*b, false);
    EXPECT_FALSE(a->mouseImageView()->isHidden());
    EXPECT_TRUE(b->mouseImageView()->isHidden());
    EXPECT_FALSE(a->mouseImageView()->image().isEmpty());

    a->refreshPostilPoint({50, 40}, false);
    EXPECT_EQ(a->mouseImageView()->frame(), Rect(50, 40, 20, 20));
    EXPECT_EQ(a->drawPoint(), (Point{50, 40}));
    a->refreshPostilPoint({90, 40}, true);
    EXPECT_EQ(a->mouseImageView()->frame(), Rect(50, 40, 20, 20));
    EXPECT_EQ(a->drawPoint(), (Point{90, 40}));

    // The pen's picture shows on the active screen only.
    const mk::Image shown = mk::Screen::snapshot(0);
    int penPixels = 0;
    for (int y = 120 - 60; y < 120 - 40; ++y) {
        for (int x = 50; x < 70; ++x)
            penPixels += Near(shown.pixelAt(x, y), UnderVeil(kDesktop), kTolerance) ? 0 : 1;
    }
    EXPECT_GT(penPixels, 20);
    a->functionActive(false);
    EXPECT_TRUE(a->mouseImageView()->isHidden());
    const mk::Image hidden = mk::Screen::snapshot(0);
    EXPECT_POSTIL_PIXEL(hidden, 55, 120 - 45, UnderVeil(kDesktop));
}

TEST_F(PostilWindowTest, DoKeyFromTheReportThreadSwitchesDrawingOnTheMainThread)
{
    Screens({Rect(0, 0, 100, 80)});
    auto c = Controller(0);
    std::thread report([&c] {
        c->postilStart(true);
        c->refreshPostilView();
        c->refreshPostilLineWidthRealTime(true);
    });
    report.join();
    EXPECT_FALSE(c->drawView()->isDrawing());
    EXPECT_EQ(c->postilStarts(), (std::vector<bool>{true}));
    mk::MainLoop::runUntilIdle();
    EXPECT_TRUE(c->drawView()->isDrawing());
    EXPECT_EQ(c->lineWidthRealTime(), true);
}

TEST(PostilPathTest, LayerPathsPointListsAndPieces)
{
    DrawBezierPath path;
    path.moveTo({0, 0});
    path.lineTo({10, 0});
    path.curveTo({20, 10}, {12, 0}, {20, 2});
    path.close();

    EXPECT_FALSE(BezierPathSmoothing::quartzPathIsClosePath(mk::BezierPath(), true));
    const auto open = BezierPathSmoothing::quartzPathIsClosePath(path, false);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->elements().size(), 3u);
    const auto closed = BezierPathSmoothing::quartzPath(path);
    ASSERT_TRUE(closed);
    ASSERT_EQ(closed->elements().size(), 4u);
    EXPECT_EQ(closed->elements().back().kind, mk::BezierPath::Element::Close);
    // A path that does not end closed is closed with the flag.
    DrawBezierPath line;
    line.moveTo({0, 0});
    line.lineTo({1, 1});
    EXPECT_EQ(BezierPathSmoothing::quartzPath(line)->elements().size(), 3u);

    EXPECT_EQ(BezierPathSmoothing::PathPointStrings(path),
              (std::vector<std::string>{"{0, 0}", "{10, 0}", "{12, 0}", "{20, 2}", "{20, 10}"}));
    DrawBezierPath precise;
    precise.moveTo({0.1, 1.0 / 3});
    EXPECT_EQ(BezierPathSmoothing::PointFromString(BezierPathSmoothing::PathPointStrings(precise)[0]),
              (Point{0.1, 1.0 / 3}));

    const auto pieces = BezierPathSmoothing::bezierPathPiecesWithColor(
        path, [](int64_t i) { return mk::Color::rgba(double(i) / 10, 0, 0); });
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[2].elements()[0].points[0], (Point{12, 0}));
    EXPECT_EQ(pieces[2].elements()[1].points[0], (Point{20, 2}));
    EXPECT_EQ(pieces[3].pathColor(), mk::Color::rgba(0.3, 0, 0));
    EXPECT_EQ(pieces[3].lineWidth(), 2.0);
    DrawBezierPath single;
    single.moveTo({1, 1});
    EXPECT_TRUE(BezierPathSmoothing::bezierPathPiecesWithColor(single, nullptr).empty());
}

TEST(PostilPathTest, SmoothingRunsThroughThePoints)
{
    mk::BezierPath three;
    three.moveTo({0, 0});
    three.lineTo({10, 0});
    three.lineTo({20, 5});
    EXPECT_EQ(BezierPathSmoothing::smoothedPathWithGranularity(three, 20).elements().size(), 3u);

    mk::BezierPath path = three;
    path.lineTo({30, 0});
    const mk::BezierPath smooth = BezierPathSmoothing::smoothedPathWithGranularity(path, 4);
    // Three spans of three samples and their end point each, the start and the final line.
    ASSERT_EQ(smooth.elements().size(), 1u + 3 * 4 + 1);
    EXPECT_EQ(smooth.elements()[0].points[0], (Point{0, 0}));
    EXPECT_EQ(smooth.elements()[4].points[0], (Point{10, 0}));
    EXPECT_EQ(smooth.elements()[8].points[0], (Point{20, 5}));
    EXPECT_EQ(smooth.elements().back().points[0], (Point{30, 0}));
    // Between two points the curve stays near them.
    const Point mid = smooth.elements()[6].points[0];
    EXPECT_NEAR(mid.x, 15, 1.0);
    EXPECT_GT(mid.y, 2.0);

    int64_t counted = 0;
    const auto pieces = BezierPathSmoothing::lastBezierPathPieces(
        path, [&counted](int64_t n) { counted = n; }, nullptr);
    EXPECT_EQ(counted, 1 + 3 * 20 + 1);
    EXPECT_EQ(int64_t(pieces.size()), counted - 1);
}
