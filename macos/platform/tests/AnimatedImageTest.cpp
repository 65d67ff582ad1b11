// Animated pictures from GIF files written here with giflib's encoder (frames at offsets, local colour
// maps, transparency, the three ways a frame is cleared, delays and loop counts), image views playing them
// on the manual clock, scroll views without scrollers or elasticity, and edge constraints.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "macos/platform/ImageView.h"
#include "macos/platform/LayoutConstraint.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/ScrollView.h"
#include "macos/platform/Window.h"
#include "macos/platform/tests/RenderTestSupport.h"
#include "testing/TempFolder.h"

using namespace mk;

namespace {

struct GifFrame {
    int left, top, width, height;
    std::vector<GifByteType> indexes;
    int delayCs;
    int disposal;
    int transparent = NO_TRANSPARENT_COLOR;
    // The frame's own colours in place of the file's.
    std::vector<GifColorType> localColours{};
};

// A file written through giflib's encoder, block by block; loops < 0 leaves out the loop block.
void WriteGif(const std::string& path, int width, int height, const std::vector<GifFrame>& frames, int loops)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr) << error;
    const GifColorType global[4] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {255, 255, 255}};
    // The encoder keeps copies of the colour maps it is handed.
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(4, global), GifFreeMapObject);
    EGifSetGifVersion(gif, true);
    ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map.get()), GIF_OK);
    for (size_t i = 0; i < frames.size(); ++i) {
        const GifFrame& f = frames[i];
        if (i == 0 && loops >= 0) {
            GifByteType count[] = {1, GifByteType(loops & 0xFF), GifByteType(loops >> 8)};
            EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
            EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
            EGifPutExtensionBlock(gif, sizeof count, count);
            EGifPutExtensionTrailer(gif);
        }
        GraphicsControlBlock control{f.disposal, false, f.delayCs, f.transparent};
        GifByteType block[4];
        const size_t length = EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), block);
        std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> local(
            f.localColours.empty() ? nullptr : GifMakeMapObject(int(f.localColours.size()), f.localColours.data()),
            GifFreeMapObject);
        // The encoder replaces its copy of the last frame's own colours without freeing it.
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
        ASSERT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, local.get()), GIF_OK);
        std::vector<GifByteType> row;
        for (int y = 0; y < f.height; ++y) {
            row.assign(f.indexes.begin() + y * f.width, f.indexes.begin() + (y + 1) * f.width);
            ASSERT_EQ(EGifPutLine(gif, row.data(), f.width), GIF_OK);
        }
    }
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK) << error;
}

// Four frames over a 4 x 4 canvas, each cleared its own way:
// 0: all red, kept; 1: a 2 x 2 green square at (1, 1) in its own colours with one see-through
// pixel, cleared to nothing after; 2: blue at (0, 0), undone after; 3: white at (3, 3).
std::vector<GifFrame> FourFrames()
{
    return {
        {0, 0, 4, 4, std::vector<GifByteType>(16, 1), 5, DISPOSE_DO_NOT},
        {1, 1, 2, 2, {1, 1, 1, 0}, 0, DISPOSE_BACKGROUND, 0, {{9, 9, 9}, {0, 255, 0}}},
        {0, 0, 1, 1, {2}, 20, DISPOSE_PREVIOUS},
        {3, 3, 1, 1, {3}, 10, DISPOSAL_UNSPECIFIED},
    };
}

class AnimatedImageTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
    void TearDown() override { MainLoop::runUntilIdle(); }

    TempFolder folder_;
    ManualClock clock_;
};

TEST_F(AnimatedImageTest, FramesAreComposedAsEachFrameSaysToClearIt)
{
    // Told by its bytes, whatever its name.
    const std::string path = Path("animation.png");
    WriteGif(path, 4, 4, FourFrames(), 3);
    const Image image = Image::fromFile(path);
    ASSERT_EQ(image.frameCount(), 4);
    EXPECT_EQ(image.loopCount(), 3);
    EXPECT_EQ(image.size(), (Size{4, 4}));
    // Delays in hundredths; none at all is read as a tenth of a second.
    const uint64_t durations[] = {50, 100, 200, 100};
    struct Probe {
        int frame, x, y;
        Pixel expected;
    };
    const Probe probes[] = {
        {0, 0, 0, kRed},   {0, 3, 3, kRed},   {1, 1, 1, kGreen}, {1, 2, 1, kGreen}, {1, 1, 2, kGreen},
        {1, 2, 2, kRed},   {1, 0, 0, kRed},   {2, 0, 0, kBlue},  {2, 1, 1, kClear}, {2, 2, 2, kClear},
        {2, 3, 0, kRed},   {3, 0, 0, kRed},   {3, 3, 3, kWhite}, {3, 2, 1, kClear},
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(image.frameDurationMs(i), durations[i]) << i;
    for (const Probe& p : probes)
        EXPECT_EQ(image.frameAt(p.frame).pixelAt(p.x, p.y), p.expected)
            << "frame " << p.frame << " at " << p.x << "," << p.y;
    // The picture itself is its first frame.
    EXPECT_EQ(image.pixelAt(1, 1), kRed);
    EXPECT_TRUE(image.frameAt(4).isEmpty());
    EXPECT_EQ(image.frameAt(0).frameCount(), 1);
}

TEST_F(AnimatedImageTest, StillAndBrokenFiles)
{
    WriteGif(Path("still.gif"), 2, 2, {{0, 0, 2, 2, {1, 2, 3, 0}, 0, DISPOSE_DO_NOT}}, -1);
    const Image still = Image::fromFile(Path("still.gif"));
    EXPECT_EQ(still.frameCount(), 1);
    EXPECT_EQ(still.loopCount(), 1);
    EXPECT_EQ(still.pixelAt(1, 0), kBlue);
    EXPECT_EQ(still.pixelAt(1, 1), (Pixel{0, 0, 0, 255}));

    // Cut short after the header, and a frame reaching past the canvas (cut at its edge).
    WriteGif(Path("whole.gif"), 4, 4, FourFrames(), 0);
    {
        std::FILE* in = std::fopen(Path("whole.gif").c_str(), "rb");
        std::vector<char> bytes(40);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), in), bytes.size());
        std::fclose(in);
        std::FILE* out = std::fopen(Path("cut.gif").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    EXPECT_TRUE(Image::fromFile(Path("cut.gif")).isEmpty());
    EXPECT_EQ(Image::fromFile(Path("whole.gif")).loopCount(), 0);
    WriteGif(Path("over.gif"), 2, 2, {{1, 1, 2, 2, {1, 2, 2, 2}, 0, DISPOSE_DO_NOT}}, -1);
    const Image over = Image::fromFile(Path("over.gif"));
    EXPECT_EQ(over.pixelAt(1, 1), kRed);
    EXPECT_EQ(over.pixelAt(0, 0), kClear);
    EXPECT_EQ(Image().frameCount(), 0);
}

TEST_F(AnimatedImageTest, ImageViewPlaysFramesForTheirTimesAndStopsAfterItsLoops)
{
    WriteGif(Path("four.gif"), 4, 4, FourFrames(), 2);
    Window window(Rect(0, 0, 4, 4));
    auto view = std::make_shared<ImageView>(Rect(0, 0, 4, 4));
    window.setContentView(view);
    view->setImage(Image::fromFile(Path("four.gif")));
    EXPECT_TRUE(view->animates());
    // The top-left pixel: red, then blue while frame 2 shows.
    auto corner = [&] { return window.display().pixelAt(0, 0); };
    struct Step {
        uint64_t ms;
        int frame;
    };
    // Frames last 50, 100, 200 and 100 ms; two plays, then the last frame stays.
    const Step steps[] = {{49, 0}, {1, 1}, {99, 1}, {1, 2}, {200, 3}, {100, 0}, {350, 3}, {100, 3}, {5000, 3}};
    for (const Step& s : steps) {
        clock_.advance(s.ms);
        EXPECT_EQ(view->currentFrame(), s.frame) << "after " << s.ms;
        EXPECT_EQ(corner(), s.frame == 2 ? kBlue : kRed);
    }
    // A new picture starts again; stopping keeps the frame shown, starting plays on from it.
    view->setImage(Image::fromFile(Path("four.gif")));
    clock_.advance(150);
    EXPECT_EQ(view->currentFrame(), 2);
    view->setAnimates(false);
    clock_.advance(1000);
    EXPECT_EQ(view->currentFrame(), 2);
    EXPECT_EQ(corner(), kBlue);
    view->setAnimates(true);
    clock_.advance(200);
    EXPECT_EQ(view->currentFrame(), 3);
    // Gone with its view: nothing fires into it.
    window.setContentView(nullptr);
    view.reset();
    clock_.advance(1000);
}

TEST_F(AnimatedImageTest, ScrollViewWithoutScrollersOrElasticity)
{
    Window window(Rect(0, 0, 100, 100));
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 100, 100));
    scroll->setDocumentView(std::make_shared<View>(Rect(0, 0, 400, 100)));
    window.setContentView(scroll);
    scroll->tile();
    EXPECT_EQ(scroll->verticalScrollerWidth(), 15.0);
    scroll->setHasVerticalScroller(false);
    scroll->setHasHorizontalScroller(false);
    EXPECT_EQ(scroll->verticalScrollerWidth(), 0.0);
    EXPECT_EQ(scroll->horizontalScrollerHeight(), 0.0);

    // A wheel asking 40 points past the left edge (and past the bottom, where the document is no
    // taller than the view).
    struct Case {
        ScrollView::Elasticity horizontal;
        Point pulled;
    };
    const Case cases[] = {{ScrollView::Elasticity::Automatic, {-20, 0}},
                          {ScrollView::Elasticity::Allowed, {-20, 0}},
                          {ScrollView::Elasticity::None, {0, 0}}};
    for (const Case& c : cases) {
        scroll->setHorizontalScrollElasticity(c.horizontal);
        Event wheel{Event::ScrollWheel, Point{50, 50}};
        wheel.deltaX = 40;
        wheel.deltaY = -40;
        window.sendEvent(wheel);
        EXPECT_EQ(scroll->scrollPoint(), c.pulled) << int(c.horizontal);
        MainLoop::runUntilIdle();
        EXPECT_EQ(scroll->scrollPoint(), (Point{0, 0})) << "springs back";
    }
    // Inside the document the wheel scrolls as before.
    scroll->setVerticalScrollElasticity(ScrollView::Elasticity::Allowed);
    Event wheel{Event::ScrollWheel, Point{50, 50}};
    wheel.deltaX = -150;
    window.sendEvent(wheel);
    EXPECT_EQ(scroll->scrollPoint(), (Point{150, 0}));
}

TEST_F(AnimatedImageTest, EdgeConstraintsMoveTheViewKeepingItsSize)
{
    auto parent = std::make_shared<View>(Rect(0, 0, 300, 100));
    auto label = std::make_shared<View>(Rect(10, 20, 50, 10));
    parent->addSubview(label);
    LayoutConstraint leading(label, LayoutConstraint::Attribute::Leading, 10);
    LayoutConstraint trailing(label, LayoutConstraint::Attribute::Trailing, 240);
    EXPECT_EQ(label->frame(), Rect(10, 20, 50, 10));
    leading.setConstant(100);
    EXPECT_EQ(label->frame(), Rect(100, 20, 50, 10));
    trailing.setConstant(30);
    EXPECT_EQ(label->frame(), Rect(220, 20, 50, 10));
}

}  // namespace
