// The function settings tab and its panels, driven by clicks, slider drags and target/action over a
// real function-settings service: what they store, what the previews show in pixels, and the device
// commands the device panel sends to a simulated receiver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/settings/AboutViewController.h"
#include "macos/app/settings/ConfigurationViewController.h"
#include "macos/app/settings/EmptyWindowSettingController.h"
#include "macos/app/settings/FunSetLaserView.h"
#include "macos/app/settings/FunSetMagnifyView.h"
#include "macos/app/settings/PreviewPanel.h"
#include "macos/app/settings/FunSetPostilView.h"
#include "macos/app/settings/FunSetSearchLightView.h"
#include "macos/app/settings/FunSetSettingView.h"
#include "macos/app/settings/FunctionSetViewController.h"
#include "macos/app/settings/HelpViewController.h"
#include "macos/app/settings/TimerViewController.h"
#include "macos/app/tests/ControllerTestSupport.h"
#include "macos/app/tests/DeviceCommandTest.h"
#include "macos/app/tests/SettingsStage.h"
#include "macos/app/windows/MyAlertView.h"
#include "macos/platform/Alert.h"
#include "macos/platform/SystemLog.h"

namespace {

// The colour of the preview's background before dimming. Probes outside a hole expect this colour
// passed through Dimmed with the setting's alpha, so all spotlight checks derive from it.
constexpr mk::Pixel kPreviewBack{235, 238, 244, 255};

// Puts a real controller and a real service on the stage's window. Calling Open() again replaces
// both, which is how a test gets a service that reads newly stored values.
class FunctionSettingsTest : public SettingsStage {
protected:
    // The order matters: the device is set before the service is built, the service is handed over
    // before the view is shown, and refreshView() comes last to fill the menu.
    void Open(uint64_t kind = 1, bool high = true)
    {
        Device(kind, high);
        service_ = std::make_shared<FunctionSetService>();
        host_ = std::make_unique<FunctionSetViewController>();
        host_->setService(service_);
        Present(host_->view());
        host_->refreshView();
    }
    // The controller goes before this fixture's hold on the service, and both before the stage
    // that carries the window.
    void TearDown() override
    {
        host_.reset();
        service_.reset();
        SettingsStage::TearDown();
    }
    // The menu must already be filled, as the reference is taken from the row's own cell. It is
    // good only while the table keeps that cell, so tests ask again for each click instead of
    // holding on to it.
    FunctionSetCell& Entry(int64_t row)
    {
        auto cell = std::dynamic_pointer_cast<FunctionSetCell>(host_->menuTableView->viewAtRow(row));
        EXPECT_TRUE(cell) << "entry " << row;
        return *cell;
    }
    // The spotlight preview's hole, checked in pixels: open inside, dimmed just outside.
    void ExpectHole(const mk::View& back, mk::Rect hole, double alpha)
    {
        // Drawn at scale 2, so each point covers two pixels each way and PixelOf does the
        // conversion.
        const mk::Image& image = window_->display(2.0);
        auto probe = [&](mk::Point p, mk::Pixel expected) {
            const auto [x, y] = PixelOf(back, p);
            EXPECT_PIXEL_WITHIN(image, x, y, expected, 3) << "at " << p.x << "," << p.y;
        };
        // The probes sit 3 points to either side of an edge's middle. Rounded corners never reach
        // the middle of an edge, so the same check works for a rectangle and for a full circle.
        probe(mk::Point{hole.midX(), hole.maxY() - 3}, kPreviewBack);
        probe(mk::Point{hole.midX(), hole.minY() + 3}, kPreviewBack);
        probe(mk::Point{hole.midX(), hole.maxY() + 3}, Dimmed(kPreviewBack, alpha));
        probe(mk::Point{hole.minX() - 3, hole.midY()}, Dimmed(kPreviewBack, alpha));
    }

    std::shared_ptr<FunctionSetService> service_;
    std::unique_ptr<FunctionSetViewController> host_;
};

// Loads each interface by name and reports all its errors together, so one run shows every broken
// connection.
TEST_F(FunctionSettingsTest, EveryInterfaceLoadsWithAllItsOutletsAndActions)
{
    const auto names = mk::Nib::availableNames();
    // Guards against an empty or wrong folder, with which the loop would check little and still
    // pass.
    ASSERT_GE(names.size(), 9u);
    for (const auto& name : names) {
        // Stays null for a name with no controller below; such an interface is then loaded without
        // an owner. A new interface that needs one has to be added to this chain, or its
        // connections to the owner cannot be made.
        std::unique_ptr<mk::NibObject> owner;
        if (name == "ConfigurationViewController") owner = std::make_unique<ConfigurationViewController>();
        if (name == "EmptyWindowSettingController") owner = std::make_unique<EmptyWindowSettingController>();
        if (name == "FunctionSetViewController") owner = std::make_unique<FunctionSetViewController>();
        if (name == "HelpViewController") owner = std::make_unique<HelpViewController>();
        if (name == "AboutViewController") owner = std::make_unique<AboutViewController>();
        if (name == "MainViewController") owner = MainViewController::makeDetached();
        if (name == "TimerViewController") owner = std::make_unique<TimerViewController>();
        const mk::Nib::Result r = mk::Nib::load(name, owner.get());
        std::string errors;
        for (const auto& e : r.errors) errors += "\n  " + e;
        // A failed load may carry no errors, so that case gets its own text instead of an empty
        // list.
        EXPECT_TRUE(r.ok()) << name << ":" << (r.errors.empty() ? " nothing loaded" : errors);
    }
}

// Stored numbers that are no numbers, or out of their settings' ranges, take their defaults: the
// panels and previews drawn from them look as with the defaults, and nothing under them vanishes.
TEST_F(FunctionSettingsTest, StoredNumbersOutsideTheirRangesTakeTheirDefaults)
{
    const double nan = std::nan("");
    // Covers the different ways a number can be unusable: not a number, negative, infinite and far
    // too large.
    const std::pair<const char*, double> stored[] = {
        {kMagnifyRadioPercent, nan},
        {kMagnifyHeightPercent, nan},
        {kMagnifyAlpha, nan},
        {kSearchlightRadioPercent, -3.0},
        {kSearchlightHeightPercent, HUGE_VAL},
        {kSearchlightAlpha, nan},
        {kPostilLineWidth, 1e300},
        {kTimerShakeTime, nan},
    };
    // Each call opens a new service, which reads the store as it is then. The result is copied
    // because Render gives a reference to a picture that later drawing may replace.
    auto render = [this](int64_t row, const std::string& name) {
        Open();
        Click(*Entry(row).menuButton);
        return Render(name).copy();
    };
    // These two must be drawn before the loop stores the bad values, or there would be nothing
    // correct to compare with.
    const mk::Image magnifier = render(2, "defaults_magnifier");
    const mk::Image spotlight = render(0, "defaults_spotlight");
    for (const auto& [key, value] : stored) UserDefaultsUtils::setObject(mk::Value(value), key);
    const mk::Image badMagnifier = render(2, "bad_defaults_magnifier");
    const mk::Image badSpotlight = render(0, "bad_defaults_spotlight");
    // service_ is now the one opened by the last render, so these values come from reading the bad
    // numbers.
    EXPECT_EQ(service_->m_alpha(), 0.75);
    // The defaults pass through single precision, where 0.65 is not exact, hence the tolerance;
    // 0.75 and 1.0 are exact and compared as such.
    EXPECT_NEAR(service_->m_heightPercent(), 0.65, 1e-6);
    EXPECT_EQ(service_->s_cornerRadioPercent(), 1.0);
    EXPECT_NEAR(service_->s_heightPercent(), 0.65, 1e-6);
    EXPECT_EQ(service_->p_lineWidth(), 6.0);
    EXPECT_EQ(service_->shakeTime(), 1000.0);
    for (const auto& [good, bad] :
         {std::pair{&magnifier, &badMagnifier}, std::pair{&spotlight, &badSpotlight}}) {
        ASSERT_EQ(good->pixelWidth(), bad->pixelWidth());
        int differing = 0;
        // Every second column of every second row is compared, a quarter of the pixels, which
        // keeps the test quick and still catches a misplaced panel or mask.
        for (int y = 0; y < good->pixelHeight(); y += 2) {
            for (int x = 0; x < good->pixelWidth(); x += 2)
                differing += !(good->pixelAt(x, y) == bad->pixelAt(x, y));
        }
        EXPECT_EQ(differing, 0);
    }
}

// The chosen panel is kept in the service and not in the controller, so it survives the controller
// being replaced.
TEST_F(FunctionSettingsTest, MenuChoosesPanelsAndKeepsTheChoiceInTheService)
{
    Open();
    ASSERT_EQ(host_->menuTableView->numberOfRows(), 6);
    EXPECT_TRUE(std::dynamic_pointer_cast<FunSetSearchLightView>(host_->subContentView()));
    // The chosen entry is recognised by the width of its background picture; entry 0 is chosen
    // before any click.
    EXPECT_EQ(Entry(0).backImageView->image().size().width,
              mk::Image::named("fun_set_menu_selected").size().width);
    Click(*Entry(1).menuButton);
    EXPECT_EQ(service_->functionSettingType(), 1u);
    auto laser = host_->subContentView();
    EXPECT_TRUE(std::dynamic_pointer_cast<FunSetLaserView>(laser));
    EXPECT_EQ(laser->frame(), host_->contentView->bounds());
    // The same entry again keeps the panel's view.
    Click(*Entry(1).menuButton);
    // The same pointer, not just the same class: the panel is not rebuilt, so what the user has in
    // it is kept.
    EXPECT_EQ(host_->subContentView(), laser);

    // A new host over the same service shows the chosen panel.
    host_ = std::make_unique<FunctionSetViewController>();
    host_->setService(service_);
    Present(host_->view());
    // The panel is right before the menu has any rows, so it comes from the service and not from a
    // selected row.
    EXPECT_TRUE(std::dynamic_pointer_cast<FunSetLaserView>(host_->subContentView()));
    // The menu was reloaded once for the first host; this one fills it when asked.
    host_->refreshView();
    // No rows: that the menu was reloaded is remembered in the shared service, so a second
    // controller's refresh does not repeat it.
    EXPECT_EQ(host_->menuTableView->numberOfRows(), 0);
    // Fills the table directly; Entry() needs rows for the clicks below.
    host_->menuTableView->reloadData();

    for (int64_t row : {2, 3, 5}) {
        Click(*Entry(row).menuButton);
        Render("function_settings_panel_" + std::to_string(row));
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<FunSetSettingView>(host_->subContentView()));
}

// At the low level the two entries stay visible but grey and ignore clicks. A choice made earlier
// at the high level may by then be one of them, and reset() has to move it to a usable panel.
TEST_F(FunctionSettingsTest, LowConfigurationMakesAnnotationAndAdvancedInertAndResetFallsBack)
{
    Open(1, true);
    Click(*Entry(3).menuButton);
    ASSERT_EQ(service_->functionSettingType(), 3u);
    // The level changes first, then the service is told, then the menu redraws. Refreshing before
    // the service knew would show the old state.
    Device(1, false);
    service_->configurationTypeChanged();
    host_->refreshView();
    EXPECT_EQ(Entry(3).menuButton->attributedTitle().foregroundColor,
              mk::Color::rgba(107 / 255.0, 112 / 255.0, 120 / 255.0));
    EXPECT_EQ(Entry(4).menuButton->attributedTitle().foregroundColor,
              mk::Color::rgba(107 / 255.0, 112 / 255.0, 120 / 255.0));
    // Entry 3 is still the stored choice although its entry is now inert, so reset() falls back to
    // entry 0.
    host_->reset();
    EXPECT_EQ(service_->functionSettingType(), 0u);
    EXPECT_EQ(host_->subContentView(), host_->searchlightView());
    auto shown = host_->subContentView();
    // Neither the stored choice nor the view may change; checking both catches a click that is
    // refused in the one place and honoured in the other.
    Click(*Entry(3).menuButton);
    Click(*Entry(4).menuButton);
    EXPECT_EQ(service_->functionSettingType(), 0u);
    EXPECT_EQ(host_->subContentView(), shown);
    Render("function_settings_low_configuration");
    // With the high level reset leaves any choice alone.
    Device(1, true);
    // The same stored choice as before, but now usable, so reset() keeps it. The fallback depends
    // on the level and not on the panel alone.
    service_->setFunctionSettingType(3);
    host_->reset();
    EXPECT_EQ(service_->functionSettingType(), 3u);
}

// A panel whose interface is missing, or parses but does not fit its class, shows nothing and the log
// names the file and the fault; no panel wakes with an empty outlet, a control its handler cannot
// take, or a button wired to nothing.
TEST_F(FunctionSettingsTest, PanelOfAMissingOrDamagedInterfaceShowsNothingAndLogs)
{
    // One case for each kind of fault: a file that is absent, an outlet left unconnected, an
    // unknown class, an action that is not wired, and an action whose sender has the wrong type.
    const struct {
        int64_t row;
        const char* file;
        // Each text of the file replaced by the next; none: the file is left out.
        std::vector<std::pair<std::string, std::string>> edits;
        const char* logged;
    } cases[] = {
        {4, "FunSetAdvancedView", {}, "no interface \"FunSetAdvancedView\""},
        {1,
         "FunSetLaserView",
         {{"\"outlet\": \"laserView\"", "\"identifier\": \"laserView\""}},
         "outlet laserView is not connected"},
        {2,
         "FunSetMagnifyView",
         {{"\"class\": \"Slider\"", "\"class\": \"Slidr\""}},
         "unknown class \"Slidr\""},
        {5,
         "FunSetSettingView",
         {{", \"action\": \"shockproofnessStrongButtonClick\"", ""}},
         "action shockproofnessStrongButtonClick is not wired"},
        {3,
         "FunSetPostilView",
         {{"\"action\": \"lineWidthChanged\"", "\"action\": \"swap\""},
          {"\"action\": \"redButtonClick\"", "\"action\": \"lineWidthChanged\""},
          {"\"action\": \"swap\"", "\"action\": \"redButtonClick\""}},
         "action lineWidthChanged takes a Slider as its sender, not a MyButton"},
    };
    const std::string sources = std::string(NELVA_MACOS_SOURCE_DIR) + "/app/settings/interfaces";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets its own folder, so an edited file cannot leak into the next case.
        const std::filesystem::path some = folder_.string(std::string("interfaces_") + c.file);
        std::filesystem::create_directories(some);
        for (const auto& entry : std::filesystem::directory_iterator(sources)) {
            // The interface under test is skipped here and written below only if it has edits;
            // with none it is simply absent. The others are copied unchanged so the rest of the
            // tab still loads.
            if (entry.path().stem() != c.file)
                std::filesystem::copy_file(entry.path(), some / entry.path().filename());
        }
        if (!c.edits.empty()) {
            std::ifstream in(sources + "/" + c.file + ".json");
            std::string text(std::istreambuf_iterator<char>(in), {});
            // Edits run in order on the already changed text, each at the first match. The pen
            // case needs that: it exchanges two action names by way of the placeholder "swap",
            // since replacing one directly with the other would leave two alike and nothing to
            // tell them apart by.
            for (const auto& [from, to] : c.edits) {
                const size_t at = text.find(from);
                // If a text is no longer in the interface file, the edit would do nothing and an
                // intact panel would be tested, so this stops the test.
                ASSERT_NE(at, std::string::npos) << from;
                text.replace(at, from.size(), to);
            }
            // The stream is a temporary, closed at the end of the statement, so the file is
            // complete before the panel loads it.
            std::ofstream(some / (std::string(c.file) + ".json")) << text;
        }
        // Set before Open(), and with this folder alone, so no intact copy of the file can be
        // found elsewhere.
        mk::Nib::setFolders({some.string()});
        Open();
        const std::string line = std::string("Interface ") + c.file + ": " + c.logged;
        const size_t logged = mk::SystemLog::count(line);
        Click(*Entry(c.row).menuButton);
        // The click still counts as a choice even though no panel can be shown for it.
        EXPECT_EQ(service_->functionSettingType(), uint64_t(c.row));
        EXPECT_EQ(host_->subContentView(), nullptr);
        EXPECT_TRUE(host_->contentView->subviews().empty());
        // At least one new line is required and not exactly one, because a panel may be asked for
        // more than once during a click.
        EXPECT_GT(mk::SystemLog::count(line), logged);
        Render(std::string("damaged_") + c.file);
    }
}

// Only advanced type 10, the web page row, has its input checked, and an empty text passes there
// so that an address can be removed.
TEST_F(FunctionSettingsTest, WebAddressCheckOfTheAdvancedPanel)
{
    Open();
    EXPECT_TRUE(host_->predicteForInputString("https://www.example.com/a?b=c", 10));
    EXPECT_TRUE(host_->predicteForInputString("", 10));
    // The same text that fails for type 10 below passes for type 3.
    EXPECT_TRUE(host_->predicteForInputString("word", 3));
    // The passing inputs must not have raised the alert; the refusal then brings the count to
    // exactly 1.
    EXPECT_EQ(host_->alertView()->showCount(), 0);
    EXPECT_FALSE(host_->predicteForInputString("word", 10));
    EXPECT_EQ(host_->alertView()->message(),
              LanguageManager::localizedStringWithKey("fun_advanced_url_error"));
    EXPECT_EQ(host_->alertView()->showCount(), 1);
    uint64_t asked = 0;
    // The controller does not open the window itself but passes the kind to this callback.
    host_->setEmptyWindowSetting([&](uint64_t kind) { asked = kind; });
    host_->emptyWindowSettingActionWithDeviceType(2);
    EXPECT_EQ(asked, 2u);
}

// Follows a slider drag through to the service, the store, the preview's geometry and finally its
// pixels, so a break can be placed at one of these steps.
TEST_F(FunctionSettingsTest, SpotlightSlidersStoreAndShapeThePreview)
{
    Open();
    auto panel = host_->searchlightView();
    ASSERT_TRUE(panel);
    const mk::Rect back = panel->searchlightBackView->bounds();
    // The sliders run in per cent and the service in fractions: 65 becomes 0.65.
    SlideTo(*panel->heightSlider, 65);
    EXPECT_DOUBLE_EQ(service_->s_heightPercent(), 0.65);
    EXPECT_DOUBLE_EQ(UserDefaultsUtils::doubleForKey(kSearchlightHeightPercent), 0.65);
    const mk::Rect hole65 = panel->searchlightView->searchlightRect();
    // The preview's hole is 200 wide and 200 * 0.65 = 130 high, centred, so its lower edge is 65
    // below the middle.
    EXPECT_EQ(hole65, mk::Rect((back.width() - 200) / 2, back.height() / 2 - 65, 200, 130));
    Render("spotlight_panel_height_65");
    ExpectHole(*panel->searchlightBackView, hole65, 0.75);

    SlideTo(*panel->heightSlider, 100);
    const mk::Rect square = panel->searchlightView->searchlightRect();
    EXPECT_EQ(square.size, (mk::Size{200, 200}));
    EXPECT_EQ(square.midY(), back.height() / 2);
    // 100 per cent is half the side, 100 of 200, which turns the square into a circle.
    SlideTo(*panel->cornerRadioSlider, 100);
    EXPECT_EQ(panel->searchlightView->cornerRadio(), 100.0);
    Render("spotlight_panel_circle");
    ExpectHole(*panel->searchlightBackView, square, 0.75);
    // A circle: the square's corner is dimmed.
    const auto [cx, cy] =
        PixelOf(*panel->searchlightBackView, mk::Point{square.minX() + 8, square.minY() + 8});
    // The point is 92 from the centre both ways, about 130 in a straight line, so it lies outside
    // the radius of 100 but inside the square. It would be open if the rounding were not applied.
    EXPECT_PIXEL_WITHIN(window_->display(2.0), cx, cy, Dimmed(kPreviewBack, 0.75), 3);

    // At 0 nothing is dimmed, so even a point far outside the hole has the plain background
    // colour.
    SlideTo(*panel->alphaSlider, 0);
    EXPECT_EQ(service_->s_alpha(), 0.0);
    const auto [ox, oy] = PixelOf(*panel->searchlightBackView, mk::Point{10, 10});
    EXPECT_PIXEL_WITHIN(window_->display(2.0), ox, oy, kPreviewBack, 2);

    // The centre mark redraws the preview; hold only stores and shows.
    Click(*panel->circleCenterStateSwitch);
    EXPECT_TRUE(service_->s_isCenterShow());
    EXPECT_TRUE(panel->searchlightView->isCircleCenterShow());
    EXPECT_EQ(panel->circleCenterStateSwitch->image(), "switch_on");
    Click(*panel->holdStateSwitch);
    EXPECT_TRUE(service_->s_holdState());
    EXPECT_EQ(panel->holdStateSwitch->image(), "switch_on");
    Render("spotlight_panel_mark_hold");
}

// The three buttons act as one choice, although each is a separate control with its own state.
TEST_F(FunctionSettingsTest, LaserColourButtonsAreExclusiveAndColourTheSwatch)
{
    Open();
    Click(*Entry(1).menuButton);
    auto panel = host_->laserView();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->redButton->state(), 1);
    Click(*panel->greenButton);
    EXPECT_EQ(service_->l_colorType(), 1u);
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kLaserColor).integerValue(), 1);
    EXPECT_EQ((std::vector<int>{panel->redButton->state(), panel->greenButton->state(),
                                panel->blueButton->state()}),
              (std::vector<int>{0, 1, 0}));
    // A click on the chosen one keeps it chosen.
    Click(*panel->greenButton);
    // A plain on/off button would have gone to 0 on the second click, leaving no colour marked.
    EXPECT_EQ(panel->greenButton->state(), 1);
    Render("laser_panel_green");
    EXPECT_EQ(At(*panel->laserView, mk::Point{60, 60}), Of(SystemGreen()));
    // Half a point from the left edge, where the swatch shows a white border and not the laser's
    // colour.
    EXPECT_EQ(At(*panel->laserView, mk::Point{0.5, 60}), kWhite);
    Click(*panel->holdStateSwitch);
    EXPECT_TRUE(service_->l_holdState());
    EXPECT_EQ(panel->holdStateSwitch->image(), "switch_on");
}

TEST_F(FunctionSettingsTest, MagnifierScaleButtonsAndPreview)
{
    Open();
    Click(*Entry(2).menuButton);
    auto panel = host_->magnifyView();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->scale2Button->state(), 1);
    // The factor 2 is chosen at the start, so it comes last: by then another is chosen and the
    // click makes a real change.
    const std::pair<MyButton*, double> scales[] = {
        {panel->scaleOnePointFiveButton, 1.5}, {panel->scale3Button, 3.0}, {panel->scale2Button, 2.0}};
    for (const auto& [button, scale] : scales) {
        Click(*button);
        EXPECT_EQ(panel->searchlightView->magnifyScale(), scale);
        // The states add up to 1, so exactly one button is on; the next line shows it is the
        // clicked one.
        EXPECT_EQ(panel->scaleOnePointFiveButton->state() + panel->scale2Button->state() +
                      panel->scale3Button->state(),
                  1);
        EXPECT_EQ(button->state(), 1);
    }
    SlideTo(*panel->heightPresentSlider, 65);
    EXPECT_EQ(panel->searchlightView->searchlightRect().size, (mk::Size{200, 130}));
    Click(*panel->holdStateButton);
    EXPECT_TRUE(service_->m_holdState());
    // Storing the hold state refreshes the panel, and that must not move the slider or reshape the
    // lens.
    EXPECT_EQ(panel->heightPresentSlider->doubleValue(), 65.0);
    EXPECT_EQ(panel->searchlightView->searchlightRect().size, (mk::Size{200, 130}));
    Render("magnifier_panel");
}

// The previews' frames have round corners, and what the previews draw (the spotlight's dimming, the
// magnifier's mask) keeps inside them: at each corner the page shows, as just outside the frame.
TEST_F(FunctionSettingsTest, PreviewsKeepInsideTheirRoundFrames)
{
    Open();
    // Entries 0 and 2 both derive from PreviewPanel, so one body checks the spotlight's dimming
    // and the magnifier's mask.
    for (int64_t entry : {0, 2}) {
        SCOPED_TRACE(entry);
        Click(*Entry(entry).menuButton);
        auto panel = std::dynamic_pointer_cast<PreviewPanel>(host_->subContentView());
        ASSERT_TRUE(panel);
        const mk::View& frame = *panel->searchlightBackView;
        const mk::Image& image = Render(entry == 0 ? "spotlight_panel_corners" : "magnifier_panel_corners");
        const double w = frame.bounds().width(), h = frame.bounds().height();
        // Each pair has a point 1 inside the frame's rectangle, but beyond its rounding, and one 2
        // outside it. The two match only if the drawing is cut to the round shape.
        const struct {
            mk::Point corner, outside;
        } probes[] = {
            {{1, 1}, {-2, 1}}, {{w - 1, 1}, {w + 2, 1}}, {{1, h - 1}, {-2, h - 1}}, {{w - 1, h - 1}, {w + 2, h - 1}}};
        for (const auto& p : probes) {
            const auto [ox, oy] = PixelOf(frame, p.outside);
            const auto [cx, cy] = PixelOf(frame, p.corner);
            EXPECT_PIXEL_WITHIN(image, cx, cy, image.pixelAt(ox, oy), 3) << p.corner.x << "," << p.corner.y;
        }
        // Inside the rounding the preview itself shows: dimmed frame colour, not the page.
        const auto [ix, iy] = PixelOf(frame, {14, 14});
        EXPECT_FALSE(Near(image.pixelAt(ix, iy), image.pixelAt(PixelOf(frame, {-2, 14}).first, PixelOf(frame, {-2, 14}).second)));
    }
}

// The magnifier preview's lens shows the sample picture, as the frame shows it, enlarged about the
// lens's centre: a point d from the centre shows what lies d / scale from it without the lens.
TEST_F(FunctionSettingsTest, MagnifierLensEnlargesThePictureUnderIt)
{
    Open();
    Click(*Entry(2).menuButton);
    auto panel = host_->magnifyView();
    ASSERT_TRUE(panel);
    for (const auto& [button, scale] : {std::pair{panel->scale2Button, 2.0}, std::pair{panel->scale3Button, 3.0}}) {
        SCOPED_TRACE(scale);
        Click(*button);
        HSearchlightView& lens = *panel->searchlightView;
        // The lens is hidden to photograph the picture beneath it. The copy is needed because the
        // window is drawn again before the two are compared.
        lens.setHidden(true);
        const mk::Image plain = window_->display(2.0).copy();
        lens.setHidden(false);
        const mk::Image& shown = Render("magnifier_panel_lens");
        const mk::Rect hole = lens.searchlightRect();
        int mismatches = 0, probes = 0;
        // A grid of 9 by 7 points, 63 in all. The lens is 200 by 130, so offsets up to 60 and 36
        // stay well within it and away from its edge.
        for (double dx = -60; dx <= 60; dx += 15) {
            for (double dy = -36; dy <= 36; dy += 12) {
                const auto [lx, ly] = PixelOf(lens, {hole.midX() + dx, hole.midY() + dy});
                // Enlarging about the centre means the source lies nearer to it: at factor 3, an
                // offset of 60 shows what is 20 from the centre.
                const auto [px, py] = PixelOf(lens, {hole.midX() + dx / scale, hole.midY() + dy / scale});
                ++probes;
                // On an edge of the picture the enlarged pixel is a blend of the ones around it: it
                // lies within what they span.
                const mk::Pixel seen = shown.pixelAt(lx, ly);
                // The bounds start reversed, so the first of the nine neighbours sets both of
                // them.
                int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
                for (int ny = -1; ny <= 1; ++ny) {
                    for (int nx = -1; nx <= 1; ++nx) {
                        const mk::Pixel q = plain.pixelAt(px + nx, py + ny);
                        const int c[3] = {q.r, q.g, q.b};
                        for (int k = 0; k < 3; ++k) {
                            lo[k] = std::min(lo[k], c[k]);
                            hi[k] = std::max(hi[k], c[k]);
                        }
                    }
                }
                const int v[3] = {seen.r, seen.g, seen.b};
                bool within = true;
                // The 6 levels on either side allow for rounding when the picture is resampled;
                // each channel has to fit by itself.
                for (int k = 0; k < 3; ++k) within = within && v[k] >= lo[k] - 6 && v[k] <= hi[k] + 6;
                if (!within) {
                    // Counted as well as reported, so the run lists each bad point and ends with
                    // how many of the probes failed.
                    ++mismatches;
                    ADD_FAILURE() << "lens " << dx << "," << dy << ": " << Show(seen)
                                  << " picture " << Show(plain.pixelAt(px, py));
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << "of " << probes;
    }
}

TEST_F(FunctionSettingsTest, AnnotationPenWidthAndColours)
{
    Open();
    Click(*Entry(3).menuButton);
    auto panel = host_->postilView();
    ASSERT_TRUE(panel);
    // Multicolour is shown by a picture, while a single colour is drawn without one; the red
    // button below empties it.
    EXPECT_FALSE(panel->lineView->image().isEmpty());
    EXPECT_EQ(panel->colorfulButton->state(), 1);
    SlideTo(*panel->lineWidthSlider, 7.6);
    // The live width drops the fraction, 7.6 to 7, and the preview line takes that height, while
    // the store keeps what the slider gave.
    EXPECT_EQ(service_->p_lineWidth(), 7.0);
    EXPECT_NEAR(UserDefaultsUtils::doubleForKey(kPostilLineWidth), 7.6, 1e-9);
    EXPECT_EQ(panel->lineView->frame().height(), 7.0);
    Click(*panel->redButton);
    EXPECT_TRUE(panel->lineView->image().isEmpty());
    EXPECT_EQ((std::vector<int>{panel->colorfulButton->state(), panel->redButton->state(),
                                panel->greenButton->state(), panel->blueButton->state()}),
              (std::vector<int>{0, 1, 0, 0}));
    Render("annotation_panel_red_7");
    // Seven points are fourteen pixels at scale 2: the rows just inside are red, just outside not.
    const mk::Image& image = window_->display(2.0);
    const mk::Rect line = panel->lineView->convertRectToWindow(panel->lineView->bounds());
    const int x = int(line.midX() * 2);
    // Window coordinates count upwards and image rows downwards, so the line's top edge is turned
    // over against the window's height and then doubled for the scale.
    const int top = int((window_->frame().height() - line.maxY()) * 2);
    EXPECT_PIXEL(image, x, top, Of(SystemRed()));
    // Rows top to top + 13 make the fourteen. Checking both end rows and the ones just beyond
    // fixes the thickness exactly.
    EXPECT_PIXEL(image, x, top + 13, Of(SystemRed()));
    EXPECT_NE(image.pixelAt(x, top - 1), Of(SystemRed()));
    EXPECT_NE(image.pixelAt(x, top + 14), Of(SystemRed()));
    // The slider holds its range.
    SlideTo(*panel->lineWidthSlider, 4);
    window_->sendEvent(mk::Event{mk::Event::LeftMouseDown, mk::Point{0, 0}});
    EXPECT_EQ(panel->lineWidthSlider->doubleValue(), 4.0);
}

TEST_F(FunctionSettingsTest, DevicePanelShowsTheStoredSpeedAndStrength)
{
    Open();
    Click(*Entry(5).menuButton);
    auto panel = host_->settingView();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->speedSlider->doubleValue(), 80.0);
    EXPECT_EQ(panel->shockproofnessStrongbutton->state(), 1);
    // A strength outside the three leaves the buttons as they were.
    service_->setShockproofnessType(40);
    panel->refreshButtons();
    EXPECT_EQ(panel->shockproofnessStrongbutton->state(), 1);
    EXPECT_EQ(panel->shockproofnessWeakButton->state(), 0);
    Render("device_panel");
}

// --- The device panel's commands, at a simulated receiver ---

class DevicePanelCommandTest : public DeviceCommandTest {
protected:
    // The panel is loaded alone, without the controller and its menu, so the reports seen come
    // from its own controls.
    void SetUp() override
    {
        DeviceCommandTest::SetUp();
        // The tests count the alerts shown: none of an earlier test's may be among them.
        mk::Alert::reset();
        // Registered before loading, so that the class names in the interface file can be turned
        // into the panel's classes.
        RegisterSettingsClasses();
        mk::Nib::setFolders({std::string(NELVA_MACOS_SOURCE_DIR) + "/app/settings/interfaces"});
        service_ = std::make_shared<FunctionSetService>();
        panel_ = mk::Nib::loadFirst<FunSetSettingView>("FunSetSettingView", nullptr);
        ASSERT_TRUE(panel_);
        // The panel gets its service only now, after loading, and takes the shown values from it.
        panel_->refreshSettingViewForService(service_);
    }
    // The panel goes before the service it shows, and both go before the receiver is taken down by
    // the base class.
    void TearDown() override
    {
        mk::Alert::reset();
        panel_.reset();
        service_.reset();
        mk::Nib::setFolders({});
        DeviceCommandTest::TearDown();
    }
    std::shared_ptr<FunctionSetService> service_;
    std::shared_ptr<FunSetSettingView> panel_;
};

TEST_F(DevicePanelCommandTest, EachStrengthChoiceStoresAndVibratesEvenTheSameAgain)
{
    // 50 is sent as the code 2, the form used before the device's version is known.
    const Reports medium{{0x0A, 0xB2, 0x04, 0xD2, 100, 0, 2, 0x00}};
    EXPECT_EQ(Sent([&] { panel_->shockproofnessMiddleButton->performClick(); }), medium);
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kSettingShockproofnessType).integerValue(), 50);
    // The second click changes no setting but must still send, so the user can feel the strength
    // again; a check for an unchanged value must not skip it.
    EXPECT_EQ(Sent([&] { panel_->shockproofnessMiddleButton->performClick(); }), medium);
    EXPECT_EQ(panel_->shockproofnessMiddleButton->state(), 1);
    EXPECT_EQ(panel_->shockproofnessStrongbutton->state(), 0);
    EXPECT_EQ(Sent([&] {
                  // Setting the value alone runs no handler; sendAction() stands in for the drag.
                  // 40.7 is cut to 40, which is sent as 110 - 40 = 70.
                  panel_->speedSlider->setDoubleValue(40.7);
                  panel_->speedSlider->sendAction();
              }),
              (Reports{{0x0A, 0xB2, 0x04, 0xD3, 70, 100, 0x00, 0x00}}));
    EXPECT_EQ(service_->mouseSpeed(), 40);
}

TEST_F(DevicePanelCommandTest, ResetAlertCancelChangesNothingConfirmResetsAndSends)
{
    // Moves strength and speed off their defaults, so that both a cancel and a reset can be told
    // apart afterwards. The reports it sends are not of interest.
    Sent([&] {
        panel_->shockproofnessWeakButton->performClick();
        panel_->speedSlider->setDoubleValue(40);
        panel_->speedSlider->sendAction();
    });
    // Nobody answers the alert (headless, unattended): it is dismissed and nothing is reset.
    EXPECT_TRUE(Sent([&] { panel_->resetButton->performClick(); }).empty());
    ASSERT_EQ(mk::Alert::shown().size(), 1u);
    EXPECT_EQ(service_->mouseSpeed(), 40);
    // The flag must be down again even when the alert was dismissed without an answer.
    EXPECT_FALSE(service_->isResetAlert());

    bool alertUp = false;
    // Called while the alert is up, the only moment at which the service's flag can be seen set.
    mk::Alert::setUser([&](const mk::Alert& alert) {
        alertUp = service_->isResetAlert();
        EXPECT_EQ(alert.messageText, LanguageManager::localizedStringWithKey("fun_set_reset_alert_title"));
        EXPECT_EQ(alert.buttonTitles(),
                  (std::vector<std::string>{
                      LanguageManager::localizedStringWithKey("fun_set_reset_alert_sure"),
                      LanguageManager::localizedStringWithKey("fun_set_reset_alert_cancel")}));
        // The answer is the position in the title list above: 1 cancels, 0 confirms.
        return size_t{1};
    });
    EXPECT_TRUE(Sent([&] { panel_->resetButton->performClick(); }).empty());
    EXPECT_TRUE(alertUp);
    EXPECT_FALSE(service_->isResetAlert());
    EXPECT_EQ(service_->mouseSpeed(), 40);
    EXPECT_EQ(service_->shockproofnessType(), 30u);

    mk::Alert::setUser([](const mk::Alert&) { return size_t{0}; });
    // Speed and strength are both reset, but only the speed is sent: the default 80 as 30.
    EXPECT_EQ(Sent([&] { panel_->resetButton->performClick(); }),
              (Reports{{0x0A, 0xB2, 0x04, 0xD3, 30, 100, 0x00, 0x00}}));
    EXPECT_FALSE(service_->isResetAlert());
    // The panel itself has to follow the reset, since its controls would otherwise go on showing
    // the old 40 and the weak strength.
    EXPECT_EQ(panel_->speedSlider->doubleValue(), 80.0);
    EXPECT_EQ(panel_->shockproofnessStrongbutton->state(), 1);
    EXPECT_EQ(panel_->shockproofnessWeakButton->state(), 0);
}

}  // namespace

// --- The two tabs in the main view of the central controller ---

namespace {

class SettingsTabsTest : public SettingsStage {};

// Runs both tabs inside the central controller to check what they share: the action list can be
// reordered in one tab and is put back by a reset of the function settings, which belong to the
// other.
TEST_F(SettingsTabsTest, MainViewShowsTheOrderTableThenTheSettingsAndAResetReordersTheList)
{
    auto controller = MakeServing(1, 0);
    Present(controller->view());
    controller->setTabBarSelectedIndex(MainViewController::kTabFunctionOrder);
    ConfigurationViewController& order = controller->configurationVC();
    ASSERT_EQ(order.infoTableView->numberOfRows(), 5);
    auto cell = std::dynamic_pointer_cast<ConfigurationCellView>(order.infoTableView->viewAtRow(2));
    ASSERT_TRUE(cell);
    // Moves row 2 up by one, so the laser takes place 1 and the spotlight goes below it.
    Click(*cell->directionUpButton);
    EXPECT_EQ(controller->mainService()->actionChooseSource()[1]->actionType(),
              ConfigurationModel::kActionLaser);
    const mk::Image& orderTab = Render("main_view_tab_function_order");
    auto [sx, sy] = PixelOf(*cell->switchButton, {12, 16});
    EXPECT_PIXEL(orderTab, sx, sy, (mk::Pixel{26, 104, 255, 255}));

    controller->setTabBarSelectedIndex(MainViewController::kTabFunctionSettings);
    FunctionSetViewController& settings = controller->functionSetVC();
    EXPECT_EQ(settings.menuTableView->numberOfRows(), 6);
    // Switching tabs takes the other tab's view out of the window, while its controller stays
    // alive and is used again below.
    EXPECT_TRUE(order.view()->superview() == nullptr);
    Render("main_view_tab_function_settings");

    // Every setting back to its default puts the order back too.
    controller->functionSetService()->settingsReset();
    EXPECT_EQ(controller->mainService()->actionChooseSource()[1]->actionType(),
              ConfigurationModel::kActionSearchlight);
    controller->setTabBarSelectedIndex(MainViewController::kTabFunctionOrder);
    // The main list was right already; this shows the tab's own rows were brought up to date when
    // it was shown again.
    EXPECT_EQ(order.dataSource()[1]->actionType(), ConfigurationModel::kActionSearchlight);
    // The window goes before the controller whose views it shows, and Settle() then runs last,
    // once both are gone.
    window_.reset();
    controller.reset();
    Settle();
}

}  // namespace
