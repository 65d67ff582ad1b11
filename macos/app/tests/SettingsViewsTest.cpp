// The small classes the settings pages share: the text checks, the hover button, the scroll view
// without scrollers, the slider cell, the forwarding text field, the search field cell and the
// view animations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "macos/app/settings/BaseSliderCell.h"
#include "macos/app/settings/MyButton.h"
#include "macos/app/settings/MySearchFieldCell.h"
#include "macos/app/settings/MyTextField.h"
#include "macos/app/settings/NoScrollerScrollView.h"
#include "macos/app/settings/StringRegular.h"
#include "macos/app/settings/ViewAnimationExtras.h"
#include "macos/app/tests/SettingsStage.h"
#include "macos/platform/EventPost.h"
#include "macos/platform/ViewAnimation.h"

namespace {

// Each row gives one text and the answer expected from both checks, so a text meant for one check
// is also shown to fail the other.
TEST(StringRegularTest, NumbersAndWebAddresses)
{
    struct Case {
        const char* text;
        bool number;
        bool url;
    };
    const Case cases[] = {
        {"12", true, false},
        {"", true, false},
        {"1a", false, false},
        {" 1", false, false},
        {"https://www.example.com/path/a?b=c", false, true},
        {"https://www.example.toolong/path", false, false},
        {"example.com", false, false},
        {"http://localhost", false, false},
        {"ftp://files.example.org:21/pub", false, true},
        {"www.example.com", false, true},
        {"wwwxexample.com", false, true},
        {"http://example.com:/x", false, false},
        {"http://example.com/a b", false, false},
        {"http://.com", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumber(c.text), c.number) << c.text;
        EXPECT_EQ(IsUrl(c.text), c.url) << c.text;
    }
}

// The texts are 1 << 20 = 1048576 characters long. A check that went one call deeper for each
// character would use up the stack here and crash the test program rather than fail one
// expectation.
TEST(StringRegularTest, AMegabytePasteIsCheckedWithoutRunningOutOfStack)
{
    const std::string digits(1 << 20, '7');
    EXPECT_TRUE(IsNumber(digits));
    // The bad character stands last, so a check that reads from the front has to go through all
    // the digits before it can refuse.
    EXPECT_FALSE(IsNumber(digits + "x"));
    const std::string url = "http://www.example.com/" + std::string(1 << 20, 'a');
    EXPECT_TRUE(IsUrl(url));
    // The long run is now the host and has no dot in it, so the refusal has to cope with the same
    // length as the match above.
    EXPECT_FALSE(IsUrl("http://" + std::string(1 << 20, 'a')));
}

class SettingsViewsTest : public SettingsStage {};

TEST_F(SettingsViewsTest, MyButtonSwapsPictureAndCursorAsThePointerPasses)
{
    auto root = std::make_shared<mk::View>(mk::Rect(0, 0, 200, 100));
    auto button = std::make_shared<MyButton>(mk::Rect(50, 30, 60, 30));
    // Keeps the calls in order, so the final comparison shows one entry followed by one exit and
    // no repeats.
    std::vector<bool> block;
    button->setMouseActionBlock([&](bool entered) { block.push_back(entered); });
    button->setBackgroundImageNormal("radio_off");
    button->setBackgroundImageHighlight("radio_on");
    EXPECT_EQ(button->image(), "radio_off");
    root->addSubview(button);
    mk::Window& w = Present(root);
    EXPECT_EQ(button->trackingAreas().at(0).options, MyButton::kTrackingOptions);
    EXPECT_GE(w.cursorRectInvalidations(), 1);
    // The button covers x 50 to 110 and y 30 to 60, so its centre is (80, 45). The later move to
    // (5, 5) lies outside it and counts as leaving.
    w.sendEvent(mk::Event{mk::Event::MouseMoved, Centre(*button)});
    EXPECT_EQ(button->image(), "radio_on");
    EXPECT_EQ(mk::Cursor::current(), mk::Cursor::Kind::PointingHand);
    w.sendEvent(mk::Event{mk::Event::MouseMoved, mk::Point{5, 5}});
    EXPECT_EQ(button->image(), "radio_off");
    EXPECT_EQ(mk::Cursor::current(), mk::Cursor::Kind::Arrow);
    EXPECT_EQ(block, (std::vector<bool>{true, false}));

    // Without pictures only the block hears it.
    auto plain = std::make_shared<MyButton>(mk::Rect(120, 30, 60, 30));
    root->addSubview(plain);
    // The root is already in the window when this button joins it, so the test calls the hook
    // itself, with that window, before the pointer moves.
    plain->viewWillMoveToWindow(&w);
    int calls = 0;
    plain->setMouseActionBlock([&](bool) { ++calls; });
    // The first button set PointingHand on entry and Arrow on exit. IBeam is neither, so a cursor
    // change by the plain button would show in the check below.
    mk::Cursor::set(mk::Cursor::Kind::IBeam);
    w.sendEvent(mk::Event{mk::Event::MouseMoved, Centre(*plain)});
    w.sendEvent(mk::Event{mk::Event::MouseMoved, mk::Point{5, 5}});
    // One call for the entry and one for the exit.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(mk::Cursor::current(), mk::Cursor::Kind::IBeam);
    EXPECT_EQ(plain->image(), "");

    button->title("x2", mk::Color::white());
    EXPECT_EQ(button->attributedTitle().text, "x2");
    EXPECT_EQ(button->attributedTitle().foregroundColor, mk::Color::white());
    EXPECT_EQ(button->attributedTitle().alignment, mk::TextAlignment::Center);
}

TEST_F(SettingsViewsTest, NoScrollerScrollViewTakesOnlySidewaysWheels)
{
    auto scroll = std::make_shared<NoScrollerScrollView>(mk::Rect(0, 0, 100, 100));
    // The document is 400 by 400 in a 100 by 100 view, which leaves 300 to scroll each way. A
    // scroll point that stays at zero is therefore the view's choice and not a lack of room.
    scroll->setDocumentView(std::make_shared<mk::View>(mk::Rect(0, 0, 400, 400)));
    scroll->tile();
    EXPECT_EQ(scroll->verticalScrollerWidth(), 0.0);
    EXPECT_EQ(scroll->horizontalScrollerHeight(), 0.0);
    mk::Window& w = Present(scroll);
    mk::Event wheel{mk::Event::ScrollWheel, mk::Point{50, 50}};
    wheel.deltaY = 30;
    w.sendEvent(wheel);
    EXPECT_EQ(scroll->scrollPoint(), (mk::Point{0, 0}));
    // The same event still carries deltaY 30. With a sideways part present both axes move: deltaX
    // -20 takes x to 20, and deltaY 30 takes y to 30.
    wheel.deltaX = -20;
    w.sendEvent(wheel);
    EXPECT_EQ(scroll->scrollPoint(), (mk::Point{20, 30}));
}

TEST_F(SettingsViewsTest, SliderCellFillsUpToTheValueAndNothingForAnEmptyRange)
{
    // The slider is 208 wide but the fill at the maximum is 200, so 8 points of the width are not
    // part of the fill's range.
    auto slider = std::make_shared<mk::Slider>(mk::Rect(0, 0, 208, 20));
    slider->setCell(std::make_unique<BaseSliderCell>());
    auto& cell = static_cast<BaseSliderCell&>(slider->cell());
    slider->setMinValue(10);
    slider->setMaxValue(90);
    slider->setDoubleValue(10);
    EXPECT_EQ(cell.filledWidth(), 0.0);
    slider->setDoubleValue(90);
    EXPECT_EQ(cell.filledWidth(), 200.0);
    // Halfway through the range: (50 - 10) / (90 - 10) = 0.5, and 0.5 * 200 gives a fill of 100.
    slider->setDoubleValue(50);
    Present(slider);
    const mk::Image& image = Render("slider_cell_half");
    const mk::Rect bar = cell.barRect();
    // The picture counts rows from the top at two pixels a point, while the view counts from the
    // bottom. The row is therefore taken from the height 20, two points above the bar's lower
    // edge.
    const int y = int((20 - bar.minY() - 2) * 2);
    // Blue up to bar x + 100, white after.
    EXPECT_PIXEL(image, int((bar.minX() + 40) * 2), y, (mk::Pixel{26, 104, 255, 255}));
    EXPECT_PIXEL(image, int((bar.minX() + 150) * 2), y, kWhite);
    // With both ends at 10 the range is 0, and the share of the value would be a division by zero.
    // The cell has to answer 0 instead.
    slider->setMaxValue(10);
    slider->setMinValue(10);
    EXPECT_EQ(cell.filledWidth(), 0.0);
    // No pixel is checked here; the call takes the empty range through the drawing code as well.
    Render("slider_cell_empty_range");
}

// Keeps the field's whole text at each call, so a test can see both how often it was told and what
// the field held by then.
class ChangeCounter : public MyTextFieldDelegate {
public:
    void textFieldDidChanged(MyTextField& field) override { texts.push_back(field.stringValue()); }
    std::vector<std::string> texts;
};

TEST_F(SettingsViewsTest, MyTextFieldForwardsTypedChangesToItsDelegateOnly)
{
    auto field = std::make_shared<MyTextField>(mk::Rect(10, 10, 120, 24));
    auto root = std::make_shared<mk::View>(mk::Rect(0, 0, 200, 50));
    root->addSubview(field);
    mk::Window& w = Present(root);
    auto first = std::make_shared<ChangeCounter>();
    field->setMyDelegate(first);
    // The click gives the field the focus; key events carry no useful position and depend on it.
    Click(*field);
    mk::Event key{mk::Event::KeyDown, mk::Point{}};
    key.characters = "4";
    w.sendEvent(key);
    auto second = std::make_shared<ChangeCounter>();
    field->setMyDelegate(second);
    key.characters = "5";
    w.sendEvent(key);
    EXPECT_EQ(first->texts, (std::vector<std::string>{"4"}));
    // The second delegate gets "45", the full text and not just the new key, and hears nothing of
    // the "4" typed before it was set.
    EXPECT_EQ(second->texts, (std::vector<std::string>{"45"}));
    // The test gives up its own reference while the field is still in use. Typing must go on
    // working after that.
    second.reset();
    key.characters = "6";
    w.sendEvent(key);
    EXPECT_EQ(field->stringValue(), "456");
}


// Both buttons show their picture at 16 x 16 as image and alternate image, whichever way the cell
// was made.
void ExpectSearchCellPictures(mk::SearchFieldCell& cell)
{
    // Holds the button cell by reference, so the checks look at the cell's own button.
    struct Case {
        mk::ButtonCell& button;
        const char* name;
    };
    for (const Case& c : {Case{cell.searchButtonCell(), mk::NSImageNameHomeTemplate},
                          Case{cell.cancelButtonCell(), mk::NSImageNameRevealFreestandingTemplate}}) {
        SCOPED_TRACE(c.name);
        const mk::Image& image = c.button.image();
        // ASSERT leaves only this helper and not the test that called it, so the caller goes on
        // after a failure here.
        ASSERT_FALSE(image.isEmpty());
        EXPECT_EQ(image.size(), (mk::Size{16, 16}));
        // Comparing surfaces tells whether it is the same picture apart from its size, which the
        // line above checks.
        EXPECT_EQ(image.surface(), mk::Image::named(c.name).surface()) << "the system's picture";
        EXPECT_EQ(c.button.alternateImage().surface(), image.surface());
        EXPECT_EQ(c.button.alternateImage().size(), (mk::Size{16, 16}));
    }
    // Without this, one fallback picture returned for both names would pass all the checks in the
    // loop.
    EXPECT_NE(cell.searchButtonCell().image().surface(), cell.cancelButtonCell().image().surface());
}

TEST_F(SettingsViewsTest, SearchFieldCellShowsItsPicturesAndAWhiteInsertionPoint)
{
    MySearchFieldCell plain;
    ExpectSearchCellPictures(plain);
    MySearchFieldCell withText("find");
    EXPECT_EQ(withText.stringValue(), "find");
    ExpectSearchCellPictures(withText);

    mk::FieldEditor editor;
    EXPECT_EQ(&plain.setUpFieldEditorAttributes(editor), &editor);
    EXPECT_EQ(editor.insertionPointColor(), mk::Color::white());
    // The kit's own cell leaves the insertion point black, which shows that the white above comes
    // from MySearchFieldCell.
    mk::FieldEditor kitDefault;
    mk::SearchFieldCell().setUpFieldEditorAttributes(kitDefault);
    EXPECT_EQ(kitDefault.insertionPointColor(), mk::Color::black());
}

TEST_F(SettingsViewsTest, SearchFieldCellComesFromAnInterfaceAndSetsUpTheEditorOnFocus)
{
    // Replaces the folder list made in SetUp, so only the tests' own interfaces are found from
    // here on. TearDown empties the list again.
    mk::Nib::setFolders({std::string(NELVA_MACOS_SOURCE_DIR) + "/app/tests/interfaces"});
    const mk::Nib::Result r = mk::Nib::load("SearchFieldPanel", nullptr);
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());
    auto panel = r.topLevelObjects.front();
    ASSERT_EQ(panel->subviews().size(), 1u);
    auto* field = dynamic_cast<mk::SearchField*>(panel->subviews().front().get());
    ASSERT_NE(field, nullptr);
    // The cast succeeds only if loading built this very class, and not the kit's plain search
    // field cell.
    auto* cell = dynamic_cast<MySearchFieldCell*>(&field->cell());
    ASSERT_NE(cell, nullptr);
    ExpectSearchCellPictures(*cell);

    // Loading alone leaves the editor black. The same check after the focus change then ties the
    // white to makeFirstResponder.
    EXPECT_EQ(field->fieldEditor().insertionPointColor(), mk::Color::black());
    mk::Window& w = Present(panel);
    ASSERT_TRUE(w.makeFirstResponder(field));
    EXPECT_EQ(field->fieldEditor().insertionPointColor(), mk::Color::white());
}

TEST_F(SettingsViewsTest, AnimationWithAlphaReachesTheAlphaOverTheDuration)
{
    auto view = std::make_shared<mk::View>(mk::Rect(0, 0, 50, 50));
    AnimationWithAlpha(view, 0.0, 0.4);
    // The clock counts milliseconds and the duration is 0.4 s, or 400 ms. At 208 ms the share done
    // is 0.52, so the alpha on its way from 1 to 0 is 0.48.
    clock_.advance(208);
    EXPECT_DOUBLE_EQ(view->alphaValue(), 0.48);
    // 208 + 191 = 399, one millisecond short of the end, where the alpha must still be above zero.
    // The next single step lands exactly on 400.
    clock_.advance(191);
    EXPECT_GT(view->alphaValue(), 0.0);
    clock_.advance(1);
    EXPECT_EQ(view->alphaValue(), 0.0);
    EXPECT_FALSE(mk::ViewAnimation::isAnimatingAlphaValue(*view));
}

}  // namespace
