/*
 * Voltages are fed to a battery gauge to see how they become samples, a progress in tenths and a
 * coloured bar behind a hollow battery picture. Nothing moves until eleven samples are held; then
 * their average picks the progress. The progress value changes at once, but the bar's width and
 * colour follow on the main queue, so tests run the main loop before they look at the bar. Once 20
 * samples are held the clock decides which readings are taken. Several tests also draw the window
 * and read single pixels.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "macos/app/settings/ElectricView.h"
#include "macos/app/settings/SettingsClasses.h"
#include "macos/app/tests/WindowStage.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/Nib.h"

namespace {

constexpr mk::Pixel kBackground{40, 60, 200, 255};
constexpr mk::Pixel kOutline{90, 90, 90, 255};
// Pixels to a point: positions below are worked out in points and multiplied by this before a
// pixel is read.
constexpr double kScale = 2.0;

class ElectricViewTest : public WindowStage {
protected:
    // Made and set up as the interface-resource loader does it, in a window to look at.
    void SetUp() override
    {
        WindowStage::SetUp();
        view_ = std::make_shared<ElectricView>(mk::Rect(0, 0, 36, 20));
        view_->awakeFromNib();
        window_ = std::make_unique<mk::Window>(mk::Rect(0, 0, 36, 20));
        window_->setBackgroundColor(
            mk::Color::rgba(kBackground.r / 255.0, kBackground.g / 255.0, kBackground.b / 255.0));
        window_->setContentView(view_);
    }
    void TearDown() override
    {
        // Window and view are both released before the base class takes its stage down.
        window_.reset();
        view_.reset();
        WindowStage::TearDown();
    }

    // Repeats one reading, since a normal voltage shows nothing until eleven samples are held.
    void Feed(double volts, int times)
    {
        for (int i = 0; i < times; ++i) view_->setVoltage(volts);
    }

    // Reads the constraint's constant, which holds the wanted width without waiting for a layout.
    double BarWidth() const { return view_->widthConstraint()->constant; }
    mk::Color BarColor() const { return view_->backView()->layer()->backgroundColor(); }

    // The bar as the window shows it: its colour halfway along, and the window's background just past
    // its end (the battery picture is hollow).
    void ExpectBarPixels(mk::Pixel colour, double width, const std::string& name)
    {
        const mk::Image& picture = window_->display(kScale);
        Save(picture, "electric_view_" + name);
        // Ten points down is the middle of the 20-point view, and the bar covers 4 to 16, so this
        // row crosses it.
        const int y = int(10 * kScale);
        // The bar starts at x = 4. With a width of 12 its middle is (4 + 6) * 2 = pixel 20; an
        // empty bar has no middle to look at.
        if (width > 0) {
            EXPECT_PIXEL(picture, int((4 + width / 2) * kScale), y, colour);
        }
        // One point past the end of a 12-point bar is x = 17, pixel 34. A full bar of 24 would
        // give x = 29, beyond the hollow part that ends at 28, so the check is left out there.
        if (4 + width + 1 < 28) {
            EXPECT_PIXEL(picture, int((4 + width + 1) * kScale), y, kBackground);
        }
        // x = 2 lies left of the bar, so the outline has to show there whatever the width.
        EXPECT_PIXEL(picture, int(2 * kScale), y, kOutline);
    }

    std::shared_ptr<ElectricView> view_;
    std::unique_ptr<mk::Window> window_;
};

}  // namespace

TEST_F(ElectricViewTest, LoadingSetsUpTheBarUnderTheBatteryPicture)
{
    EXPECT_DOUBLE_EQ(view_->maxVoltage(), 4.163);
    EXPECT_DOUBLE_EQ(view_->minVoltage(), 2.7);
    // The difference of two decimal fractions is not exact in binary, hence the tolerance.
    EXPECT_NEAR(view_->diffVoltage(), 1.463, 1e-12);
    ASSERT_EQ(view_->subviews().size(), 2u);
    // Later subviews are drawn over earlier ones, so index 0 puts the bar behind the picture.
    EXPECT_EQ(view_->subviews()[0], view_->backView());
    EXPECT_EQ(view_->subviews()[1], view_->myImageView());
    // Margins of 4 above and below leave 20 - 8 = 12 for the height. The width of 10 is a starting
    // value and not a progress, which is still 0.
    EXPECT_EQ(view_->backView()->frame(), mk::Rect(4, 4, 10, 12));
    EXPECT_EQ(BarColor(), mk::Color::white());
    EXPECT_EQ(view_->myImageView()->frame(), view_->bounds());
    EXPECT_EQ(view_->myImageView()->imageScaling(), mk::ImageView::kScaleAxesIndependently);
    EXPECT_FALSE(view_->myImageView()->image().isEmpty());
    EXPECT_DOUBLE_EQ(view_->progress(), 0.0);
    ExpectBarPixels(kWhite, 10, "loaded");

    // The constraints follow the view's size.
    view_->setFrame(mk::Rect(0, 0, 72, 40));
    // The height follows the view, 40 - 4 - 4 = 32, while the width keeps its constant of 10.
    EXPECT_EQ(view_->backView()->frame(), mk::Rect(4, 4, 10, 32));
    EXPECT_EQ(view_->myImageView()->frame(), mk::Rect(0, 0, 72, 40));
}

TEST_F(ElectricViewTest, ElevenReadingsOf3Point7ShowHalfInGreen)
{
    // Ten samples are one too few: progress, colour and width stay as loaded even after the main
    // queue has run.
    Feed(3.7, 10);
    mk::MainLoop::runUntilIdle();
    EXPECT_EQ(view_->electricDataSource().size(), 10u);
    EXPECT_DOUBLE_EQ(view_->progress(), 0.0);
    EXPECT_EQ(BarColor(), mk::Color::white());
    EXPECT_DOUBLE_EQ(BarWidth(), 10.0);

    Feed(3.7, 1);
    // The eleventh sample lets the average count. 3.7 V gives 0.5, and with 24 points for a full
    // bar that is 12 points.
    EXPECT_DOUBLE_EQ(view_->progress(), 0.5);
    // The bar changes on the main queue.
    EXPECT_DOUBLE_EQ(BarWidth(), 10.0);
    mk::MainLoop::runUntilIdle();
    EXPECT_EQ(BarColor(), mk::Color::greenColor());
    EXPECT_DOUBLE_EQ(BarWidth(), 12.0);
    EXPECT_EQ(view_->backView()->frame(), mk::Rect(4, 4, 12, 12));
    ExpectBarPixels(kGreen, 12, "half");

    // 2.5 V is not taken.
    Feed(2.5, 3);
    EXPECT_EQ(view_->electricDataSource().size(), 11u);
    // The voltage property keeps the last value handed in, taken or not; the samples and the
    // progress stay as they were.
    EXPECT_DOUBLE_EQ(view_->voltage(), 2.5);
    EXPECT_DOUBLE_EQ(view_->progress(), 0.5);
}

TEST_F(ElectricViewTest, LowAndFullAverages)
{
    Feed(3.30, 11);
    mk::MainLoop::runUntilIdle();
    // 3.30 V falls in the lowest step, so the bar is 0.1 * 24 = 2.4 points wide.
    EXPECT_DOUBLE_EQ(view_->progress(), 0.1);
    EXPECT_EQ(BarColor(), mk::Color::redColor());
    EXPECT_NEAR(BarWidth(), 2.4, 1e-12);
    ExpectBarPixels(kRed, 2.4, "low");

    // Without this the eleven samples of 3.30 would still count: with nine more of 4.1 the average
    // would be 73.2 / 20 = 3.66 V, far from full.
    view_->clear();
    Feed(4.1, 11);
    mk::MainLoop::runUntilIdle();
    EXPECT_DOUBLE_EQ(view_->progress(), 1.0);
    EXPECT_EQ(BarColor(), mk::Color::greenColor());
    EXPECT_DOUBLE_EQ(BarWidth(), 24.0);
    ExpectBarPixels(kGreen, 24, "full");
}

TEST_F(ElectricViewTest, ZeroVoltsAndClearEmptyTheBar)
{
    Feed(3.9, 3);
    // Zero volts empties the bar although just three samples are held. The zero is not stored, and
    // the three samples stay.
    Feed(0.0, 1);
    mk::MainLoop::runUntilIdle();
    EXPECT_EQ(view_->electricDataSource().size(), 3u);
    EXPECT_DOUBLE_EQ(view_->progress(), 0.0);
    EXPECT_EQ(BarColor(), mk::Color::redColor());
    EXPECT_DOUBLE_EQ(BarWidth(), 0.0);
    ExpectBarPixels(kRed, 0, "empty");

    Feed(3.9, 11);
    mk::MainLoop::runUntilIdle();
    EXPECT_GT(BarWidth(), 0.0);
    // Unlike the zero reading above, clear also drops the samples, so the next average starts from
    // nothing.
    view_->clear();
    mk::MainLoop::runUntilIdle();
    EXPECT_TRUE(view_->electricDataSource().empty());
    EXPECT_EQ(BarColor(), mk::Color::redColor());
    EXPECT_DOUBLE_EQ(BarWidth(), 0.0);
}

TEST_F(ElectricViewTest, AverageToProgress)
{
    struct Case {
        double average;
        double progress;
    };
    // The steps do not follow the share of the voltage range: at 3.7 V that would be (3.7 - 2.7) /
    // 1.463, about 0.68, but the answer is 0.5. Low averages stop at 0.1, as 3.0 V shows.
    const Case cases[] = {
        {3.0, 0.1},
        {3.351, 0.1},
        {3.40, 0.1},
        {3.5, 0.2},
        {3.7, 0.5},
        // Within 0.0001 of a step stops at it; between 0.0001 and 0.001 below one goes on to the next.
        {3.715, 0.5},
        {3.7145, 0.6},
        {3.9, 0.8},
        {4.0, 0.9},
        {4.062, 0.9},
        {4.0625, 1.0},
        {4.1, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(view_->progressWithAverageValue(c.average), c.progress) << c.average;
}

TEST_F(ElectricViewTest, ProgressIsClampedAndRoundedToTenthsUnderADecimalComma)
{
    // A decimal comma for both the C library and the C++ streams (scripts/install-deps.sh generates
    // de_DE.UTF-8): without one this test would prove nothing, so it fails.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // Members are set in order: first the name of the C numeric locale is saved, then the comma
    // locale is installed and the previous C++ one kept. The destructor also runs when an ASSERT
    // returns early, so a comma cannot leak into later tests.
    struct Restore {
        std::string c = std::setlocale(LC_NUMERIC, nullptr);
        // The new locale owns the facet and deletes it with its last copy, so the bare new needs
        // no delete.
        std::locale cpp = std::locale::global(std::locale(std::locale::classic(), new Comma));
        ~Restore()
        {
            // The C++ locale goes back first: installing a named one also sets the C locale, which
            // would overwrite a numeric setting restored before it.
            std::locale::global(cpp);
            std::setlocale(LC_NUMERIC, c.c_str());
        }
    } restore;
    bool commaLocale = false;
    // The installed names differ between systems. A null answer leaves the locale unchanged, so
    // the next name can be tried.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            commaLocale = true;
            break;
        }
    }
    ASSERT_TRUE(commaLocale)
        << "no decimal-comma locale installed (scripts/install-deps.sh makes de_DE.UTF-8)";
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');

    struct Case {
        double value;
        double shown;
        mk::Color colour;
    };
    // Values are clamped to 0 and 1, then taken to the nearest tenth: 0.14 gives 0.1 and 0.16
    // gives 0.2. Red holds up to 0.1 and green starts at 0.2.
    const Case cases[] = {
        {-1.0, 0.0, mk::Color::redColor()},   {0.0, 0.0, mk::Color::redColor()},
        {0.06, 0.1, mk::Color::redColor()},   {0.14, 0.1, mk::Color::redColor()},
        {0.16, 0.2, mk::Color::greenColor()}, {0.46, 0.5, mk::Color::greenColor()},
        {0.94, 0.9, mk::Color::greenColor()}, {1.5, 1.0, mk::Color::greenColor()},
    };
    for (const Case& c : cases) {
        view_->setProgress(c.value);
        mk::MainLoop::runUntilIdle();
        EXPECT_DOUBLE_EQ(view_->progress(), c.shown) << c.value;
        EXPECT_NEAR(BarWidth(), c.shown * 24, 1e-12) << c.value;
        EXPECT_EQ(BarColor(), c.colour) << c.value;
    }
}

TEST_F(ElectricViewTest, FullWindowTakesOneSampleASecondAndKeepsTheLatestHundred)
{
    mk::ManualClock clock;
    Feed(3.9, 20);
    EXPECT_EQ(view_->electricDataSource().size(), 20u);
    // The first 20 samples are taken without regard to time, so no date has been noted yet.
    EXPECT_FALSE(view_->lastDate());

    // The first voltage after 20 only starts the clock.
    Feed(3.3, 1);
    EXPECT_EQ(view_->electricDataSource().size(), 20u);
    ASSERT_TRUE(view_->lastDate());
    const mk::Date started = *view_->lastDate();
    // Exactly 1000 ms is not enough. The refused reading leaves lastDate alone, so the wait is not
    // restarted and one more millisecond is sufficient.
    clock.advance(1000);
    Feed(3.3, 1);
    EXPECT_EQ(view_->electricDataSource().size(), 20u);
    EXPECT_EQ(*view_->lastDate(), started);
    clock.advance(1);
    Feed(3.3, 1);
    EXPECT_EQ(view_->electricDataSource().size(), 21u);
    EXPECT_DOUBLE_EQ(view_->electricDataSource().back(), 3.3);
    EXPECT_GT(*view_->lastDate(), started);

    // To 100 samples, one a second, then the oldest go.
    for (int i = 0; i < 79; ++i) {
        // Each step is just over the limit, so each reading is taken: 21 + 79 = 100.
        clock.advance(1001);
        Feed(3.3, 1);
    }
    EXPECT_EQ(view_->electricDataSource().size(), 100u);
    EXPECT_DOUBLE_EQ(view_->electricDataSource().front(), 3.9);
    // Twenty more readings push out the twenty samples of 3.9, which are the oldest. What is left
    // averages 3.3 V, so the progress is 0.1.
    for (int i = 0; i < 20; ++i) {
        clock.advance(1001);
        Feed(3.3, 1);
    }
    const std::vector<double>& samples = view_->electricDataSource();
    EXPECT_EQ(samples.size(), 100u);
    EXPECT_EQ(std::count(samples.begin(), samples.end(), 3.9), 0);
    EXPECT_DOUBLE_EQ(view_->progress(), 0.1);
}

TEST_F(ElectricViewTest, ViewGoneBeforeTheMainQueueRuns)
{
    Feed(3.7, 11);
    window_.reset();
    const std::weak_ptr<ElectricView> weak = view_;
    view_.reset();
    // An expired pointer shows that the update still queued does not keep the view alive; running
    // the loop next must then do without it.
    EXPECT_TRUE(weak.expired());
    mk::MainLoop::runUntilIdle();
}

// An interface resource can hold the gauge: the loader makes it by name and sets it up once.
TEST_F(ElectricViewTest, InterfaceResourceMakesAndSetsUpTheGauge)
{
    // The loader looks classes up by name, so they have to be registered before the load.
    RegisterSettingsClasses();
    mk::Nib::setFolders({std::string(NELVA_MACOS_SOURCE_DIR) + "/app/tests/interfaces"});
    const mk::Nib::Result r = mk::Nib::load("BatteryGaugePanel", nullptr);
    // The folder list is shared by the whole process, so it is emptied before an ASSERT can leave
    // the test.
    mk::Nib::setFolders({});
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "nothing loaded" : r.errors.front());
    ASSERT_EQ(r.topLevelObjects[0]->subviews().size(), 1u);
    auto gauge = std::dynamic_pointer_cast<ElectricView>(r.topLevelObjects[0]->subviews()[0]);
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gauge->identifier(), "gauge");
    EXPECT_DOUBLE_EQ(gauge->maxVoltage(), 4.163);
    // The bar and the battery picture, made once.
    ASSERT_EQ(gauge->subviews().size(), 2u);
    EXPECT_EQ(gauge->backView()->frame(), mk::Rect(4, 4, 10, 12));
    EXPECT_FALSE(gauge->myImageView()->image().isEmpty());
}
