// Text on cairo: measuring a line and a label drawing it where its frame and alignment say.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/TextField.h"
#include "macos/platform/Window.h"
#include "macos/platform/tests/RenderTestSupport.h"

using namespace mk;

namespace {

// The bounding box, in the view's bottom-left coordinates, of the pixels of a picture that are
// nearly white; empty when there are none.
Rect WhiteBox(const Image& image)
{
    int minX = image.pixelWidth(), minY = image.pixelHeight(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const Pixel p = image.pixelAt(x, y);
            if (p.r < 200 || p.g < 200 || p.b < 200 || p.a < 200) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return Rect();
    const double h = image.pixelHeight();
    return Rect(minX, h - 1 - maxY, maxX - minX + 1, maxY - minY + 1);
}

}  // namespace

TEST(TextTest, MeasuringFollowsTheTextAndTheSize)
{
    const TextMetrics empty = GraphicsContext::measureText("", Font::systemFont(16));
    EXPECT_EQ(empty.width, 0);
    EXPECT_GT(empty.lineHeight, 16);

    const TextMetrics a = GraphicsContext::measureText("Laser", Font::systemFont(16));
    const TextMetrics b = GraphicsContext::measureText("Laser pointer", Font::systemFont(16));
    const TextMetrics big = GraphicsContext::measureText("Laser", Font::systemFont(32));
    EXPECT_GT(a.width, 20);
    EXPECT_GT(b.width, a.width);
    EXPECT_NEAR(big.width, 2 * a.width, 2);
    EXPECT_NEAR(big.lineHeight, 2 * a.lineHeight, 1);
    EXPECT_GE(a.lineHeight, a.ascent + a.descent);
    // A label shows one line: what follows a line break is not measured.
    EXPECT_EQ(GraphicsContext::measureText("Laser\npointer", Font::systemFont(16)).width, a.width);
    // Bold sets wider; a size of 0 measures nothing.
    EXPECT_GT(GraphicsContext::measureText("Laser", Font::boldSystemFont(16)).width, a.width);
    EXPECT_EQ(GraphicsContext::measureText("Laser", Font::systemFont(0)).width, 0);
}

TEST(TextTest, LabelDrawsItsLineFromTheTopAlignedInsideItsFrame)
{
    struct Case {
        TextAlignment alignment;
        const char* name;
    };
    for (const Case& c : {Case{TextAlignment::Left, "left"}, Case{TextAlignment::Center, "center"},
                          Case{TextAlignment::Right, "right"}}) {
        SCOPED_TRACE(c.name);
        Window window(Rect(0, 0, 300, 100));
        window.setBackgroundColor(Color::rgba(0.1, 0.2, 0.6));
        auto label = std::make_shared<TextField>(Rect(20, 10, 260, 60));
        label->setBordered(false);
        label->setTextColor(Color::white());
        label->setFont(Font::systemFont(24));
        label->setAlignment(c.alignment);
        label->setStringValue("Presenter");
        window.contentView()->addSubview(label);
        const Image picture = window.display();
        Save(picture, std::string("text_") + c.name);

        const Rect ink = WhiteBox(picture);
        const Rect line = label->textRect();
        ASSERT_FALSE(ink.isEmpty());
        // The ink lies within the measured line, moved into the window by the label's origin.
        EXPECT_GE(ink.minX(), 20 + line.minX() - 1);
        EXPECT_LE(ink.maxX(), 20 + line.maxX() + 1);
        EXPECT_GT(ink.width(), line.width() * 0.8);
        EXPECT_GE(ink.minY(), 10 + line.minY() - 1);
        EXPECT_LE(ink.maxY(), 10 + line.maxY() + 1);
        // The line hangs from the top of the frame.
        EXPECT_DOUBLE_EQ(line.maxY(), 60);
        if (c.alignment == TextAlignment::Left) {
            EXPECT_LE(ink.minX(), 24);
        } else if (c.alignment == TextAlignment::Center) {
            EXPECT_NEAR(ink.midX(), 150, 3);
        } else {
            EXPECT_GE(ink.maxX(), 276);
        }
    }
}

TEST(TextTest, LabelIsCutAtItsFrameAndRedrawnWhenItsTextChanges)
{
    Window window(Rect(0, 0, 200, 60));
    window.setBackgroundColor(Color::black());
    auto label = std::make_shared<TextField>(Rect(50, 10, 100, 40));
    label->setBordered(false);
    label->setTextColor(Color::white());
    label->setFont(Font::systemFont(30));
    label->setStringValue("A line far too long for the label");
    window.contentView()->addSubview(label);
    const Rect ink = WhiteBox(window.display());
    EXPECT_GE(ink.minX(), 50);
    EXPECT_LE(ink.maxX(), 150);

    window.display();
    label->setStringValue("Hi");
    EXPECT_EQ(window.dirtyRect(), Rect(50, 10, 100, 40));
    EXPECT_LT(WhiteBox(window.display()).width(), ink.width());
}
