/*
 * Exercises windows, screens and bundle strings without a real display. A view finds its window
 * through its parents, so the first test moves a button between trees and asks again after each
 * move. The second takes a window through centring, ordering, miniaturising and closing. Screens
 * and the main bundle are shared by the whole program, so what a test sets there outlasts its
 * local windows.
 */
#include <gtest/gtest.h>

#include "macos/platform/Bundle.h"
#include "macos/platform/Button.h"
#include "macos/platform/Screen.h"
#include "macos/platform/Window.h"

using namespace mk;

TEST(WindowTest, ViewTreeKnowsItsWindow)
{
    auto window = std::make_shared<Window>(Rect(0, 0, 400, 300), Window::kStyleTitled);
    auto panel = std::make_shared<View>(Rect(10, 10, 100, 100));
    auto button = std::make_shared<Button>(Rect(5, 5, 40, 20));
    button->setTag(105);
    panel->addSubview(button);
    EXPECT_EQ(button->window(), nullptr);
    window->contentView()->addSubview(panel);
    EXPECT_EQ(button->window(), window.get());
    // The button sits inside the panel, so the search has to go deeper than the content view's
    // direct children.
    EXPECT_EQ(window->contentView()->viewWithTag(105), button);

    // Moving the button elsewhere takes it out of its old parent.
    auto other = std::make_shared<View>();
    other->addSubview(button);
    EXPECT_TRUE(panel->subviews().empty());
    EXPECT_EQ(button->window(), nullptr);
    panel->setHidden(true);
    EXPECT_FALSE(button->isHiddenOrHasHiddenAncestor());
    window->contentView()->addSubview(other);
    other->setHidden(true);
    EXPECT_TRUE(button->isHiddenOrHasHiddenAncestor());
}

TEST(WindowTest, OrderingMiniaturisingAndClosing)
{
    Screen::setScreens(
        {Screen(Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)), Screen(Rect(1440, -200, 1920, 1080))});
    Window window(Rect(0, 0, 846, 688), Window::kStyleTitled | Window::kStyleClosable);
    window.center();
    // Centred in the first screen's second rectangle, not its full frame: x = (1440 - 846) / 2 =
    // 297 and y = 70 + (805 - 688) / 2 = 128.5.
    EXPECT_EQ(window.frame(), Rect(297, 128.5, 846, 688));
    EXPECT_EQ(Screen::frameOf(1), Rect(1440, -200, 1920, 1080));
    // Two screens are set, so index 2 is past the end and gives an empty rectangle.
    EXPECT_EQ(Screen::frameOf(2), Rect());

    Window other(Rect(0, 0, 10, 10));
    window.makeKeyAndOrderFront();
    other.orderFront();
    EXPECT_TRUE(window.isVisible() && window.isKeyWindow());
    EXPECT_GT(other.frontOrder(), window.frontOrder());
    window.miniaturize();
    EXPECT_TRUE(window.isMiniaturized());
    EXPECT_FALSE(window.isVisible());
    window.deminiaturize();
    EXPECT_TRUE(window.isVisible());

    // A delegate that says no keeps the window open.
    window.setShouldClose([](Window&) { return false; });
    window.performClose();
    EXPECT_TRUE(window.isVisible());
    window.setShouldClose(nullptr);
    window.performClose();
    EXPECT_FALSE(window.isVisible());
    // Replaces the two screens, which would otherwise stay in place for later tests.
    Screen::setFrames({Rect(0, 0, 1920, 1080)});
}

TEST(WindowTest, BundleStringsFallBackToTheValueThenTheKey)
{
    Bundle& bundle = Bundle::main();
    bundle.setStringTable("de", "Test", StringTable{{"greeting", "Hallo"}});
    bundle.setStringTable("en", "Test", StringTable{{"greeting", "Hello"}});
    bundle.setPreferredLanguages({"fr", "de"});
    // No table was added for "fr", so the next preferred language that has one is chosen.
    EXPECT_EQ(bundle.preferredLocalization(), "de");
    EXPECT_EQ(bundle.localizedString("greeting", "", "Test"), "Hallo");
    EXPECT_EQ(bundle.localizedString("missing", "fallback", "Test"), "fallback");
    EXPECT_EQ(bundle.localizedString("missing", "", "Test"), "missing");
    bundle.setPreferredLanguages({"fr"});
    // With no table for a preferred language, the lookup falls to the "en" table before it tries
    // the fallback value or the key.
    EXPECT_EQ(bundle.localizedString("greeting", "", "Test"), "Hello");
    bundle.setPreferredLanguages({});
    EXPECT_EQ(bundle.pathForResource("no-such-resource", "plist"), "");
}
