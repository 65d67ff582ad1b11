// The kit's pixels: views and layers drawn into windows, windows composed on screens, captures,
// redrawing only what changed, and input reaching views.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "macos/platform/Event.h"
#include "macos/platform/EventPost.h"
#include "macos/platform/GraphicsContext.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/Layer.h"
#include "macos/platform/NotificationCenter.h"
#include "macos/platform/Screen.h"
#include "macos/platform/ScreenCapture.h"
#include "macos/platform/ScrollView.h"
#include "macos/platform/Slider.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/TextField.h"
#include "macos/platform/View.h"
#include "macos/platform/Window.h"
#include "macos/platform/WindowList.h"
#include "macos/platform/tests/JpegFile.h"
#include "macos/platform/tests/RenderTestSupport.h"
#include "testing/TempFolder.h"

using namespace mk;

namespace {

Image Solid(int w, int h, Color c)
{
    Image image(w, h);
    image.fill(c);
    return image;
}

// A view that fills its bounds and counts the areas it was asked to draw.
class PaintView : public View {
public:
    PaintView(Rect frame, Color color) : View(frame), color_(color) {}
    void drawRect(GraphicsContext& context, Rect dirty) override
    {
        ++draws;
        lastDirty = dirty;
        context.setFillColor(color_);
        context.fillRect(bounds());
    }
    int draws = 0;
    Rect lastDirty;

private:
    Color color_;
};

// A view whose drawing goes wrong: values that are no numbers through the kit, then a transform
// cairo cannot invert straight on cairo, which leaves the context in its error state.
class BrokenView : public View {
public:
    using View::View;
    void drawRect(GraphicsContext& context, Rect) override
    {
        const double nan = std::nan("");
        context.setFillColor(Color::rgba(nan, 0, 0, 1));
        context.fillRect(Rect(nan, 0, 10, 10));
        BezierPath stray;
        stray.moveTo(Point{0, 0});
        stray.lineTo(Point{nan, 50});
        context.setStrokeColor(Color::white());
        context.setLineWidth(nan);
        context.addPath(stray);
        context.strokePath();
        context.translate(nan, 0);
        cairo_scale(context.cairo(), 0, 0);
        context.setFillColor(Color::white());
        context.fillRect(bounds());
    }
};

// Nothing else of the process's windows shows while a test composes screens.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (Window* w : WindowList::programWindows()) {
            hidden_.push_back(w);
            w->setIsVisible(false);
        }
        Screen::setFrames({Rect(0, 0, 400, 300)});
    }
    void TearDown() override
    {
        Screen::clearDesktopPictures();
        Screen::setFrames({Rect(0, 0, 1920, 1080)});
        for (Window* w : hidden_) w->setIsVisible(true);
    }
    std::vector<Window*> hidden_;
};

}  // namespace

TEST_F(RenderTest, LayersCutAndBlendTheirViews)
{
    Window window(Rect(0, 0, 200, 100));
    window.setBackgroundColor(Color::clear());
    auto content = window.contentView();

    // Rounded and masked to bounds: the corners stay clear, the middle is the background.
    auto rounded = std::make_shared<View>(Rect(0, 0, 100, 100));
    rounded->setWantsLayer(true);
    rounded->layer()->setBackgroundColor(Color::redColor());
    rounded->layer()->setCornerRadius(50);
    rounded->layer()->setMasksToBounds(true);
    content->addSubview(rounded);

    // Half opaque, and cut by a shape-layer mask with an even-odd hole: a frame of 10 points.
    auto framed = std::make_shared<View>(Rect(100, 0, 100, 100));
    framed->setWantsLayer(true);
    framed->layer()->setBackgroundColor(Color::blueColor());
    framed->layer()->setOpacity(0.5);
    auto mask = std::make_shared<ShapeLayer>();
    mask->setFrame(Rect(0, 0, 100, 100));
    BezierPath ring = BezierPath::withRect(Rect(0, 0, 100, 100));
    ring.appendPath(BezierPath::withRect(Rect(10, 10, 80, 80)));
    mask->setPath(ring);
    mask->setFillRule(WindingRule::EvenOdd);
    mask->setFillColor(Color::white());
    framed->layer()->setMask(mask);
    content->addSubview(framed);

    const Image& picture = window.display();
    Save(picture, "layers");
    ASSERT_EQ(picture.pixelWidth(), 200);
    EXPECT_PIXEL(picture, 2, 2, kClear);
    EXPECT_PIXEL(picture, 50, 50, kRed);
    EXPECT_PIXEL(picture, 97, 97, kClear);
    EXPECT_PIXEL(picture, 105, 50, (Pixel{0, 0, 255, 128}));
    EXPECT_PIXEL(picture, 150, 50, kClear);
}

TEST_F(RenderTest, ScrollViewShowsTheDocumentFromTheHeldScrollPoint)
{
    Window window(Rect(0, 0, 100, 100));
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 100, 100));
    scroll->setClipsToBounds(true);
    // A 400 x 100 document: red on its left half, green on its right half.
    auto document = std::make_shared<View>(Rect(0, 0, 400, 100));
    auto left = std::make_shared<PaintView>(Rect(0, 0, 200, 100), Color::redColor());
    auto right = std::make_shared<PaintView>(Rect(200, 0, 200, 100), Color::greenColor());
    document->addSubview(left);
    document->addSubview(right);
    scroll->setDocumentView(document);
    window.setContentView(scroll);

    struct Case {
        Point asked;
        Point held;
        Pixel leftEdge;
    };
    const Case cases[] = {
        {{-50, -20}, {0, 0}, kRed},
        {{150, 0}, {150, 0}, kRed},
        {{250, 40}, {250, 0}, kGreen},
        {{900, 0}, {300, 0}, kGreen},
    };
    for (const Case& c : cases) {
        scroll->scrollToPoint(c.asked);
        EXPECT_EQ(scroll->scrollPoint(), c.held);
        const Image& picture = window.display();
        EXPECT_PIXEL(picture, 1, 50, c.leftEdge);
    }
    // At 150 the document's 200 lies 50 points into the view.
    scroll->scrollToPoint(Point{150, 0});
    const Image& picture = window.display();
    EXPECT_PIXEL(picture, 49, 50, kRed);
    EXPECT_PIXEL(picture, 51, 50, kGreen);
}

TEST_F(RenderTest, ScreensComposeWindowsByLevelAndOrderOverTheDesktop)
{
    Screen::setDesktopPicture(0, Solid(400, 300, Color::rgba(0.2, 0.4, 0.6)));
    Window low(Rect(0, 0, 200, 200));
    low.setBackgroundColor(Color::redColor());
    low.setLevel(10);
    Window high(Rect(100, 0, 200, 200));
    high.setBackgroundColor(Color::blueColor());
    high.setLevel(20);
    Window half(Rect(250, 150, 100, 100));
    half.setBackgroundColor(Color::greenColor());
    half.setAlphaValue(0.5);
    high.orderFront();
    low.orderFront();  // newer, but on a lower level: stays under
    half.orderFront();

    Image screen = Screen::snapshot(0);
    Save(screen, "levels");
    ASSERT_EQ(screen.pixelWidth(), 400);
    // Rows run from the top: global y 50 is row 249.
    EXPECT_PIXEL(screen, 50, 249, kRed);
    EXPECT_PIXEL(screen, 150, 249, kBlue);
    EXPECT_PIXEL(screen, 350, 249, (Pixel{51, 102, 153, 255}));
    // The half-transparent window over the desktop.
    EXPECT_PIXEL(screen, 320, 99, (Pixel{26, 179, 77, 255}));

    // Same level: the last ordered front is on top.
    low.setLevel(20);
    low.orderFront();
    EXPECT_PIXEL(Screen::snapshot(0), 150, 249, kRed);
    low.orderOut();
    EXPECT_PIXEL(Screen::snapshot(0), 50, 249, (Pixel{51, 102, 153, 255}));
}

TEST_F(RenderTest, SecondScreenWithNegativeOriginAndDoubleScale)
{
    Screen::setScreens(
        {Screen(Rect(0, 0, 400, 300)), Screen(Rect(-320, 100, 320, 200), Rect(-320, 100, 320, 200), 2.0)});
    Screen::setDesktopPicture(1, Solid(64, 40, Color::rgba(0.0, 0.5, 0.0)));
    Window window(Rect(-300, 120, 100, 50));
    window.setBackgroundColor(Color::redColor());
    // A rounded badge inside shows that views are drawn at the screen's scale.
    auto badge = std::make_shared<View>(Rect(10, 10, 20, 20));
    badge->setWantsLayer(true);
    badge->layer()->setBackgroundColor(Color::blueColor());
    window.contentView()->addSubview(badge);
    window.orderFront();

    Image second = Screen::snapshot(1);
    Save(second, "negative_origin_retina");
    ASSERT_EQ(second.pixelWidth(), 640);
    ASSERT_EQ(second.pixelHeight(), 400);
    // The window spans x 20..120 and y 20..70 inside the screen (points): pixels 40..240 across,
    // rows (200-70)*2 = 260 .. 360.
    EXPECT_PIXEL(second, 39, 300, (Pixel{0, 128, 0, 255}));
    EXPECT_PIXEL(second, 41, 300, kRed);
    EXPECT_PIXEL(second, 239, 261, kRed);
    EXPECT_PIXEL(second, 241, 300, (Pixel{0, 128, 0, 255}));
    // The badge: window points 10..30 -> screen pixels 60..100 across, rows 300..340.
    EXPECT_PIXEL(second, 61, 339, kBlue);
    EXPECT_PIXEL(second, 59, 339, kRed);
    // The main screen does not show it.
    Image main = Screen::snapshot(0);
    EXPECT_EQ(main.pixelWidth(), 400);
    EXPECT_PIXEL(main, 0, 150, (Pixel{128, 128, 128, 255}));
}

TEST_F(RenderTest, CapturesReadTheCompositionOrOneWindowAlone)
{
    Screen::setDesktopPicture(0, Solid(400, 300, Color::rgba(0.0, 0.0, 0.0)));
    Window below(Rect(0, 0, 200, 300));
    below.setBackgroundColor(Color::redColor());
    below.orderFront();
    Window draw(Rect(100, 100, 200, 100));
    draw.setBackgroundColor(Color::clear());
    auto stroke = std::make_shared<PaintView>(Rect(50, 25, 100, 50), Color::blueColor());
    draw.contentView()->addSubview(stroke);
    draw.orderFront();
    Window above(Rect(150, 100, 20, 100));
    above.setBackgroundColor(Color::greenColor());
    above.orderFront();

    // Top-left-origin bounds: y 100 from the top of a 300-high screen is global y 100..200.
    auto all =
        ScreenCapture::windowListImage(Rect(100, 100, 200, 100), ScreenCapture::kListOptionOnScreenOnly, 0,
                                       ScreenCapture::kImageBoundsIgnoreFraming);
    ASSERT_TRUE(all);
    Save(all->image, "capture_all");
    ASSERT_EQ(all->image.pixelWidth(), 200);
    EXPECT_PIXEL(all->image, 10, 10, kRed);
    EXPECT_PIXEL(all->image, 60, 50, kGreen);
    EXPECT_PIXEL(all->image, 120, 50, kBlue);
    EXPECT_PIXEL(all->image, 190, 10, (Pixel{0, 0, 0, 255}));

    auto alone = ScreenCapture::windowListImage(
        Rect(100, 100, 200, 100), ScreenCapture::kListOptionIncludingWindow,
        static_cast<uint32_t>(draw.windowNumber()), ScreenCapture::kImageBoundsIgnoreFraming);
    ASSERT_TRUE(alone);
    Save(alone->image, "capture_one_window");
    EXPECT_PIXEL(alone->image, 10, 10, kClear);
    EXPECT_PIXEL(alone->image, 60, 50, kBlue);
    EXPECT_PIXEL(alone->image, 120, 50, kBlue);
    EXPECT_PIXEL(alone->image, 190, 10, kClear);
}

TEST_F(RenderTest, OnlyWhatChangedIsRedrawnAndTheResultEqualsAFullRedraw)
{
    Window window(Rect(0, 0, 300, 200));
    window.setBackgroundColor(Color::clear());
    auto backdrop = std::make_shared<PaintView>(Rect(0, 0, 300, 200), Color::rgba(0.1, 0.2, 0.3, 0.8));
    auto dot = std::make_shared<PaintView>(Rect(10, 10, 20, 20), Color::redColor());
    window.contentView()->addSubview(backdrop);
    window.contentView()->addSubview(dot);
    window.display();
    EXPECT_EQ(window.lastDisplayedRect(), Rect(0, 0, 300, 200));

    // Nothing marked: nothing drawn.
    const int before = backdrop->draws;
    window.display();
    EXPECT_EQ(backdrop->draws, before);
    EXPECT_TRUE(window.lastDisplayedRect().isEmpty());

    // A move redraws the old and the new place only, and only views there draw.
    dot->setFrameOrigin(Point{40.5, 10});
    const Image incremental = window.display().copy();
    EXPECT_EQ(window.lastDisplayedRect(), Rect(10, 10, 51, 20));
    EXPECT_EQ(backdrop->lastDirty, Rect(10, 10, 51, 20));

    window.setViewsNeedDisplay();
    const Image& full = window.display();
    int differing = 0;
    for (int y = 0; y < full.pixelHeight(); ++y) {
        for (int x = 0; x < full.pixelWidth(); ++x)
            differing += !(full.pixelAt(x, y) == incremental.pixelAt(x, y));
    }
    EXPECT_EQ(differing, 0);
    EXPECT_PIXEL(full, 15, 180, (Pixel{26, 51, 77, 204}));
    EXPECT_PIXEL(full, 50, 180, kRed);
}

TEST_F(RenderTest, EventsReachViewsMonitorsAndTrackingAreas)
{
    struct Recorder : View {
        using View::View;
        bool acceptsFirstResponder() const override { return accepts; }
        void mouseDown(const Event& e) override
        {
            log.push_back("down " + std::to_string(int(e.locationInWindow.x)));
        }
        void mouseEntered(const Event&) override { log.push_back("entered"); }
        void mouseExited(const Event&) override { log.push_back("exited"); }
        void mouseMoved(const Event&) override { log.push_back("moved"); }
        void keyDown(const Event& e) override { log.push_back("key " + std::to_string(e.keyCode)); }
        bool accepts = true;
        std::vector<std::string> log;
    };
    Window window(Rect(0, 0, 200, 100));
    auto left = std::make_shared<Recorder>(Rect(0, 0, 100, 100));
    auto right = std::make_shared<Recorder>(Rect(100, 0, 100, 100));
    right->accepts = false;
    left->addTrackingArea(TrackingArea{Rect(), TrackingArea::kMouseMoved | TrackingArea::kInVisibleRect});
    window.contentView()->addSubview(left);
    window.contentView()->addSubview(right);

    window.sendEvent(Event{Event::MouseMoved, Point{10, 10}});
    window.sendEvent(Event{Event::MouseMoved, Point{150, 10}});
    EXPECT_EQ(left->log, (std::vector<std::string>{"entered", "moved", "exited"}));

    // A click goes to the view under it, which becomes first responder when it accepts; keys follow.
    window.sendEvent(Event{Event::LeftMouseDown, Point{20, 50}});
    window.sendEvent(Event{Event::LeftMouseDown, Point{120, 50}});
    EXPECT_EQ(window.firstResponder(), left.get());
    Event key;
    key.type = Event::KeyDown;
    key.keyCode = 53;
    window.sendEvent(key);
    EXPECT_EQ(left->log.back(), "key 53");
    EXPECT_EQ(right->log, (std::vector<std::string>{"down 120"}));

    // A local monitor sees events first and may swallow them.
    std::vector<Event::Type> seen;
    const int64_t monitor =
        Event::addLocalMonitor(Event::maskFor(Event::LeftMouseDown), [&seen](const Event& e) {
            seen.push_back(e.type);
            return e.locationInWindow.x < 100 ? std::optional<Event>() : std::optional<Event>(e);
        });
    EXPECT_FALSE(window.sendEvent(Event{Event::LeftMouseDown, Point{20, 50}}));
    EXPECT_TRUE(window.sendEvent(Event{Event::LeftMouseDown, Point{130, 50}}));
    Event::removeMonitor(monitor);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(right->log.back(), "down 130");
    EXPECT_EQ(left->log.back(), "key 53");

    // The cursor hides and shows in balance.
    Cursor::hide();
    Cursor::hide();
    Cursor::unhide();
    EXPECT_TRUE(Cursor::isHidden());
    Cursor::unhide();
    Cursor::unhide();
    EXPECT_FALSE(Cursor::isHidden());
    Cursor::hide();
    EXPECT_TRUE(Cursor::isHidden());
    Cursor::unhide();

    // A window that ignores the mouse hears none of it.
    window.setIgnoresMouseEvents(true);
    EXPECT_FALSE(window.sendEvent(Event{Event::LeftMouseDown, Point{130, 50}}));
    EXPECT_EQ(right->log.size(), 2u);
}

TEST_F(RenderTest, ScreenChangesAreNotifiedOncePerChange)
{
    int notices = 0;
    int owner = 0;
    NotificationCenter::defaultCenter().addObserver(&owner, Screen::kDidChangeScreenParametersNotification,
                                                    [&notices](const Notification&) { ++notices; });
    Screen::setFrames({Rect(0, 0, 400, 300)});
    EXPECT_EQ(notices, 0);
    Screen::setFrames({Rect(0, 0, 400, 300), Rect(400, 0, 800, 600)});
    Screen::setScreens(
        {Screen(Rect(0, 0, 400, 300)), Screen(Rect(400, 0, 800, 600), Rect(400, 0, 800, 600), 2.0)});
    Screen::setFrames({Rect(0, 0, 400, 300)});
    EXPECT_EQ(notices, 3);
    NotificationCenter::defaultCenter().removeObserver(&owner);
}

// One view's bad values or failed drawing cannot blank the views drawn after it, and text that is no
// valid UTF-8 is drawn with U+FFFD where the bad bytes are, not refused whole.
TEST_F(RenderTest, ABrokenViewOrBadTextBlanksNoOtherView)
{
    Window window(Rect(0, 0, 300, 100));
    window.setBackgroundColor(Color::black());
    auto content = window.contentView();
    auto label = std::make_shared<TextField>(Rect(10, 60, 280, 30));
    label->setBordered(false);
    label->setTextColor(Color::white());
    label->setFont(Font::systemFont(18));
    label->setStringValue("www.\xff\xfe.example");
    content->addSubview(label);
    content->addSubview(std::make_shared<BrokenView>(Rect(10, 10, 80, 40)));
    auto slider = std::make_shared<Slider>(Rect(100, 10, 100, 20));
    slider->setDoubleValue(0.5);
    slider->setDoubleValue(std::nan(""));
    slider->setMaxValue(std::nan(""));
    EXPECT_EQ(slider->doubleValue(), 0.5);
    EXPECT_EQ(slider->maxValue(), 1.0);
    content->addSubview(slider);
    content->addSubview(std::make_shared<PaintView>(Rect(220, 10, 70, 40), Color::greenColor()));

    const Image& picture = window.display();
    Save(picture, "broken_view");
    // Drawn after the broken view: the slider's knob (white) in its middle, and the green view.
    EXPECT_PIXEL(picture, 255, 70, kGreen);
    EXPECT_PIXEL_WITHIN(picture, 150, 80, kWhite, 8);
    // The broken view drew nothing: no white fill, no stray line, anywhere left of the slider.
    int drawn = 0;
    for (int y = 45; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) drawn += !(picture.pixelAt(x, y) == kBlack);
    }
    EXPECT_EQ(drawn, 0);
    // The label's text is there, as wide as with the replacement characters written out.
    int ink = 0;
    for (int x = 10; x < 290; ++x) {
        for (int y = 10; y < 40; ++y) ink += picture.pixelAt(x, y).r > 128;
    }
    EXPECT_GT(ink, 50);
    const Font font = Font::systemFont(18);
    EXPECT_EQ(GraphicsContext::measureText("www.\xff\xfe.example", font).width,
              GraphicsContext::measureText("www.\uFFFD\uFFFD.example", font).width);
    EXPECT_GT(GraphicsContext::measureText("www.\xff\xfe.example", font).width,
              GraphicsContext::measureText("www..example", font).width);
}

TEST(ImageFileTest, PngAndJpegAreReadByTheirBytesNotTheirNames)
{
    TempFolder folder;
    // Left half red, right half blue: plain areas a JPEG keeps within a few levels.
    Image picture(64, 32);
    picture.fill(Color::redColor());
    for (int y = 0; y < 32; ++y) {
        for (int x = 32; x < 64; ++x) picture.setPixel(x, y, Pixel{0, 0, 255, 255});
    }
    ASSERT_TRUE(picture.writePNG(folder.string("png.png")));
    ASSERT_TRUE(WriteJpeg(picture, folder.string("photo.jpg")));
    ASSERT_TRUE(WriteJpeg(picture, folder.string("named.png")));
    for (const char* name : {"png.png", "photo.jpg", "named.png"}) {
        SCOPED_TRACE(name);
        const Image read = Image::fromFile(folder.string(name));
        ASSERT_EQ(read.pixelWidth(), 64);
        ASSERT_EQ(read.pixelHeight(), 32);
        EXPECT_PIXEL_WITHIN(read, 4, 16, (Pixel{255, 0, 0, 255}), 8);
        EXPECT_PIXEL_WITHIN(read, 60, 16, (Pixel{0, 0, 255, 255}), 8);
    }

    // Damaged or foreign files give the empty picture.
    std::string jpeg;
    {
        std::ifstream in(folder.string("photo.jpg"), std::ios::binary);
        jpeg.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(folder.string("cut.jpg"), std::ios::binary) << jpeg.substr(0, 20);
    std::ofstream(folder.string("lead.jpg"), std::ios::binary) << "\xff\xd8\xff\xe0 no picture";
    std::ofstream(folder.string("text.png")) << "not a picture";
    for (const char* name : {"cut.jpg", "lead.jpg", "text.png", "missing.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Image::fromFile(folder.string(name)).isEmpty());
    }
}

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// PNG's chunk check (CRC-32 of the chunk's type and data), so a changed header stays a valid file.
uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string BigEndian(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

}  // namespace

// A picture's header can declare gigabytes in a few bytes: the loaders refuse pictures above the size
// rules before they make a pixel, and say why; pictures at the rules' edge still load.
TEST(ImageFileTest, PicturesAboveTheSizeRulesAreRefusedWithAReason)
{
    TempFolder folder;
    Image small(16, 8);
    small.fill(Color::redColor());
    ASSERT_TRUE(small.writePNG(folder.string("small.png")));
    ASSERT_TRUE(WriteJpeg(small, folder.string("small.jpg")));
    const std::string png = FileBytes(folder.string("small.png"));
    const std::string jpeg = FileBytes(folder.string("small.jpg"));

    // The JPEG frame header's height and width; the PNG header's width and height with its check;
    // the GIF screen's width and height (little-endian).
    auto jpegOf = [&](uint16_t w, uint16_t h) {
        std::string b = jpeg;
        const size_t at = b.find("\xFF\xC0");
        b.replace(at + 5, 4, std::string{char(h >> 8), char(h), char(w >> 8), char(w)});
        return b;
    };
    auto pngOf = [&](uint32_t w, uint32_t h) {
        std::string b = png;
        b.replace(16, 8, BigEndian(w) + BigEndian(h));
        b.replace(29, 4, BigEndian(Crc32(b.substr(12, 17))));
        return b;
    };
    auto gifOf = [](uint16_t w, uint16_t h) {
        std::string b = "GIF89a";
        b += {char(w), char(w >> 8), char(h), char(h >> 8), char(0x80), 0, 0};
        b += std::string("\0\0\0\xFF\xFF\xFF", 6);
        // One 1 x 1 frame, then the end.
        b += std::string("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3B", 16);
        return b;
    };
    ASSERT_FALSE(Image::fromData(gifOf(1, 1)).isEmpty());
    ASSERT_FALSE(Image::fromData(pngOf(16, 8)).isEmpty());

    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } refused[] = {
        {"square.jpg", jpegOf(30000, 30000), "30000 x 30000 pixels"},
        {"wide.jpg", jpegOf(16385, 1), "16385 x 1 pixels"},
        {"many.png", pngOf(10001, 10000), "10001 x 10000 pixels"},
        {"tall.png", pngOf(1, 20000), "1 x 20000 pixels"},
        {"square.gif", gifOf(12000, 12000), "12000 x 12000 pixels"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const std::string path = folder.string(r.name);
        std::ofstream(path, std::ios::binary) << r.bytes;
        const size_t before = SystemLog::count(r.reason);
        EXPECT_TRUE(Image::fromFile(path).isEmpty());
        EXPECT_TRUE(Image::fromData(r.bytes).isEmpty());
        EXPECT_TRUE(Image::thumbnailFromFile(path, Size{90, 60}).isEmpty());
        EXPECT_EQ(SystemLog::count(r.reason), before + 3);
        EXPECT_GE(SystemLog::count(std::string("Picture ") + path + ": " + r.reason), 1u);
    }
    // At the edge the size is no reason (the file still fails: its rows are missing).
    std::ofstream(folder.string("edge.png"), std::ios::binary) << pngOf(16384, 1);
    EXPECT_TRUE(Image::fromFile(folder.string("edge.png")).isEmpty());
    EXPECT_EQ(SystemLog::count("16384 x 1 pixels"), 0u);
}

// A thumbnail is decoded reduced to just cover its box, keeps the picture's size in points, and is
// kept: the same unchanged file is not decoded again, a file written anew is.
TEST(ImageFileTest, ThumbnailsAreReducedAndKept)
{
    TempFolder folder;
    Image picture(1600, 1200);
    picture.fill(Color::redColor());
    {
        GraphicsContext context(picture);
        context.setFillColor(Color::blueColor());
        context.fillRect(Rect(800, 0, 800, 1200));
    }
    ASSERT_TRUE(WriteJpeg(picture, folder.string("photo.png")));
    ASSERT_TRUE(picture.writePNG(folder.string("real.png")));
    for (const char* name : {"photo.png", "real.png"}) {
        SCOPED_TRACE(name);
        const Image thumb = Image::thumbnailFromFile(folder.string(name), Size{90, 60});
        ASSERT_FALSE(thumb.isEmpty());
        EXPECT_EQ(thumb.pixelWidth(), 90);
        EXPECT_EQ(thumb.pixelHeight(), 68);
        EXPECT_NEAR(thumb.size().width, 1600, 0.5);
        EXPECT_NEAR(thumb.size().height, 1200, 20);
        EXPECT_PIXEL_WITHIN(thumb, 10, 34, kRed, 10);
        EXPECT_PIXEL_WITHIN(thumb, 80, 34, kBlue, 10);
        EXPECT_EQ(Image::thumbnailFromFile(folder.string(name), Size{90, 60}).surface(), thumb.surface());
    }
    // A smaller picture than the box stays as it is.
    Image tiny(40, 20);
    tiny.fill(Color::greenColor());
    ASSERT_TRUE(tiny.writePNG(folder.string("real.png")));
    const Image again = Image::thumbnailFromFile(folder.string("real.png"), Size{90, 60});
    EXPECT_EQ(again.pixelWidth(), 40);
    EXPECT_PIXEL(again, 20, 10, kGreen);
}
