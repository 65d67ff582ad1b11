// The main window's content: the tab bar the central controller builds over its interface, the pages
// it swaps in (driven by clicks on the bar), the pictures of every tab, and the callbacks that rebuild
// or reset pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/program/AppDelegate.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/EmptyWindowSettingServer.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/settings/AboutViewController.h"
#include "macos/app/settings/AdvancedCellView.h"
#include "macos/app/settings/ConfigurationCellView.h"
#include "macos/app/settings/ConfigurationViewController.h"
#include "macos/app/settings/EmptyWindowSettingController.h"
#include "macos/app/settings/FunSetAdvancedView.h"
#include "macos/app/settings/FunctionSetCell.h"
#include "macos/app/settings/FunctionSetViewController.h"
#include "macos/app/settings/HelpViewController.h"
#include "macos/app/settings/HelpViews.h"
#include "macos/app/settings/TimerViewController.h"
#include "macos/app/tests/ControllerTestSupport.h"
#include "macos/app/tests/SettingsStage.h"
#include "macos/platform/Application.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/FlatButton.h"
#include "macos/platform/StatusBar.h"

namespace {

// The colour of the line under the selected tab is also the tabs' highlight colour: 41/255,
// 171/255 and 250/255 are the 0.1608, 0.6706 and 0.9804 that the first test checks on each button.
constexpr mk::Pixel kTabLine{41, 171, 250, 255};
// Expected wherever the strip carries no line, so a probe just beside the line shows where it
// ends.
constexpr mk::Pixel kBarBack{20, 21, 24, 255};

class MainWindowTest : public SettingsStage {
protected:
    MainViewController& Open()
    {
        controller_ = MakeServing(1, 0);
        Present(controller_->view());
        return *controller_;
    }
    void TearDown() override
    {
        // The window goes first because handlers set on it can hold references to the controller.
        // Settle then runs what is still waiting on the main queue before the base class takes its
        // own stage down.
        window_.reset();
        controller_.reset();
        Settle();
        SettingsStage::TearDown();
    }
    // A tab button's tag is 100 plus its page index, so 104 belongs to page 4. The cast makes the
    // result null for a view of another type as well as for an unknown tag, and tests use that to
    // show that a page has no button.
    std::shared_ptr<mk::FlatButton> Tab(int64_t tag)
    {
        return std::dynamic_pointer_cast<mk::FlatButton>(controller_->view()->viewWithTag(tag));
    }
    // The page now in the content area, null when it is empty.
    std::shared_ptr<mk::View> Shown() const
    {
        const auto& shown = controller_->contentView->subviews();
        return shown.empty() ? nullptr : shown.front();
    }
    // A point of the window (bottom-left origin, points) as a pixel of the scale-2 picture.
    std::pair<int, int> WindowPixel(double x, double y) const
    {
        // The picture counts rows from the top, so y is turned over before scaling. The point
        // (283, 621.5) becomes column 566 and row (688 - 621.5) * 2 = 133, the middle of the rows
        // 130 to 136 that the line covers.
        return {int(x * 2), int((window_->frame().height() - y) * 2)};
    }

    // Null until Open has run. Tab and Shown dereference it unchecked, so a test calls Open before
    // either of them.
    std::unique_ptr<MainViewController> controller_;
};

TEST_F(MainWindowTest, BarHasThreeFlatTabsAcrossTheTopStripAndOpensOnTheFunctionSettings)
{
    MainViewController& c = Open();
    // These are the page indexes that have a button. Pages 3 and 5 can be selected too, but only
    // in code, which is why the tags 103 and 105 must find nothing.
    EXPECT_EQ(c.segmentTypes(), (std::vector<uint64_t>{1, 2, 4}));
    struct Case {
        int64_t tag;
        double x;
        const char* title;
        int state;
    };
    // Three tabs of 282 points fill a width of 846, and 620 plus the height of 68 reaches the
    // window's top at 688. Only 102 starts with state 1, since the window opens on page 2.
    const Case cases[] = {
        {101, 0, "function_choose_menu", 0},
        {102, 282, "function_setting_menu", 1},
        {104, 564, "about_menu", 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.tag);
        std::shared_ptr<mk::FlatButton> tab = Tab(tc.tag);
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->superview(), c.view());
        EXPECT_EQ(tab->frame(), mk::Rect(tc.x, 620, 282, 68));
        EXPECT_EQ(tab->title(), LanguageManager::localizedStringWithKey(tc.title));
        EXPECT_EQ(tab->state(), tc.state);
        EXPECT_FALSE(tab->isBordered());
        EXPECT_EQ(tab->font(), mk::Font::systemFont(13));
        EXPECT_EQ(tab->titleNormalColor(), mk::Color::white());
        EXPECT_EQ(tab->titleHighlightColor(),
                  mk::Color::rgba(0.1607843137254902, 0.6705882352941176, 0.9803921568627451, 1.0));
    }
    EXPECT_FALSE(Tab(103));
    EXPECT_FALSE(Tab(105));

    EXPECT_EQ(c.tabBarSelectedIndex(), MainViewController::kTabFunctionSettings);
    EXPECT_EQ(Shown(), c.functionSetVC().view());
    EXPECT_TRUE(Shown()->isPinnedToSuperviewEdges());
    EXPECT_EQ(Shown()->frame(), c.contentView->bounds());
    EXPECT_EQ(c.connectStatusLabel->stringValue(), LanguageManager::localizedStringWithKey("app_status_offline"));
    // This frame is relative to the line's own parent, so y is 0 here. It does not tell where that
    // parent lies in the window; the pixel probes below do.
    EXPECT_EQ(c.tabBarLineView->frame(), mk::Rect(282, 0, 282, 3));

    // The line lies at the bottom of the top strip: y 620-623 of the 688-high window, from 282 to 564.
    const mk::Image& image = Render("main_window_tab_bar");
    struct Probe {
        double x, y;
        mk::Pixel expected;
    };
    // The points at 283 and 563 lie one point inside the line's ends and those at 281 and 565 one
    // point outside, so a line that is shifted or too wide fails. The height 624.5 lies just above
    // the line's top at 623.
    const Probe probes[] = {
        {283, 621.5, kTabLine}, {423, 621.5, kTabLine}, {563, 621.5, kTabLine},
        {281, 621.5, kBarBack}, {565, 621.5, kBarBack}, {423, 624.5, kBarBack},
        {10, 686, kBarBack},
    };
    for (const Probe& p : probes) {
        const auto [x, y] = WindowPixel(p.x, p.y);
        EXPECT_PIXEL(image, x, y, p.expected) << "at " << p.x << "," << p.y;
    }
    // Nothing of the line along the window's bottom edge, where a bottom bar would put it.
    for (double x : {283.0, 423.0, 563.0}) {
        // A line along the bottom would cover y 0 to 3, and 1.5 is its middle: row 1373 of 1376.
        // The comparison allows a difference of 8, so a slightly blended line would be noticed as
        // well.
        const auto [px, py] = WindowPixel(x, 1.5);
        EXPECT_FALSE(Near(image.pixelAt(px, py), kTabLine, 8)) << "at " << x;
    }
}

TEST_F(MainWindowTest, ClickingATabShowsItsPageAndMovesTheLine)
{
    MainViewController& c = Open();
    struct Case {
        int64_t tag;
        uint64_t index;
        double lineX;
    };
    // The order matters. The window opens on 102, so each click really changes the page, and 101
    // comes last again so that the order page is the one left for the checks after the loop.
    const Case cases[] = {{101, 1, 0}, {104, 4, 564}, {102, 2, 282}, {101, 1, 0}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.tag);
        Click(*Tab(tc.tag));
        EXPECT_EQ(c.tabBarSelectedIndex(), tc.index);
        for (int64_t tag : {101, 102, 104}) EXPECT_EQ(Tab(tag)->state(), tag == tc.tag ? 1 : 0) << tag;
        EXPECT_EQ(c.tabBarLineView->frame(), mk::Rect(tc.lineX, 0, 282, 3));
        // A single subview means that the old page was taken out and not merely covered. Shown
        // looks at the first subview alone and would not notice a second.
        ASSERT_EQ(c.contentView->subviews().size(), 1u);
    }
    // The order page came with the service's list and a way back to the service.
    EXPECT_EQ(Shown(), c.configurationVC().view());
    EXPECT_EQ(c.configurationVC().dataSource().size(), c.mainService()->actionChooseSource().size());
}

TEST_F(MainWindowTest, AnIndexWithoutAButtonLeavesTheBarAsItWas)
{
    MainViewController& c = Open();
    // The setter keeps an index that has neither page nor button. The old page is removed, nothing
    // takes its place, and every button goes off because no tag matches 9.
    c.setTabBarSelectedIndex(9);
    EXPECT_EQ(c.tabBarSelectedIndex(), 9u);
    EXPECT_TRUE(c.contentView->subviews().empty());
    for (int64_t tag : {101, 102, 104}) EXPECT_EQ(Tab(tag)->state(), 0) << tag;
    // The line stays under the tab it was under.
    EXPECT_EQ(c.tabBarLineView->frame(), mk::Rect(282, 0, 282, 3));
}

TEST_F(MainWindowTest, ALowerConfigurationRebuildsTheShownTab)
{
    MainViewController& c = Open();
    FunctionSetViewController& settings = c.functionSetVC();
    // Row 3 of the menu depends on the configuration: its title is white at first and must turn
    // grey (107, 112, 120) once the configuration is set low.
    auto annotation = std::dynamic_pointer_cast<FunctionSetCell>(settings.menuTableView->viewAtRow(3));
    ASSERT_TRUE(annotation);
    EXPECT_EQ(annotation->menuButton->attributedTitle().foregroundColor, mk::Color::white());

    // The device manager tells on the report thread; the tab is rebuilt on the main queue.
    std::thread reportThread([] { DeviceManager::sharedInstance().setIsConfigurationHigh(false); });
    // Joining first makes sure that the rebuild has been queued before Settle runs the queue.
    // Without it the checks could look at the old page.
    reportThread.join();
    Settle();
    EXPECT_EQ(c.tabBarSelectedIndex(), MainViewController::kTabFunctionSettings);
    EXPECT_EQ(Shown(), settings.view());
    // The row's view is fetched again because a rebuild may replace the cell, and the earlier
    // pointer would then keep the old title.
    annotation = std::dynamic_pointer_cast<FunctionSetCell>(settings.menuTableView->viewAtRow(3));
    ASSERT_TRUE(annotation);
    EXPECT_EQ(annotation->menuButton->attributedTitle().foregroundColor,
              mk::Color::rgba(107 / 255.0, 112 / 255.0, 120 / 255.0));
}

TEST_F(MainWindowTest, HidingAndClosingTheWindowFromOtherThreads)
{
    MainViewController& c = Open();
    // This window's only link to the controller is its being the application's main window, so
    // windowHiden and windowClose must find it through mk::Application.
    auto window = std::make_shared<mk::Window>(mk::Rect(0, 0, 846, 688));
    bool asked = false;
    // The handler records that it was asked and returns false, so the close is refused and the
    // window is merely ordered out. The last checks can therefore still query it.
    window->setShouldClose([&](mk::Window& w) {
        asked = true;
        mk::Application::shared().hide();
        w.orderOut();
        return false;
    });
    mk::Application::shared().setMainWindow(window);

    // Neither acts on a window that is not on screen.
    std::thread([&] { c.windowHiden(); c.windowClose(); }).join();
    Settle();
    EXPECT_FALSE(window->isMiniaturized());
    EXPECT_FALSE(asked);

    window->makeKeyAndOrderFront();
    std::thread([&] { c.windowHiden(); }).join();
    Settle();
    EXPECT_TRUE(window->isMiniaturized());

    // Undoes the miniaturising, so that the close starts from a visible window. Otherwise the call
    // would be ignored and asked would stay false.
    window->deminiaturize();
    window->makeKeyAndOrderFront();
    std::thread([&] { c.windowClose(); }).join();
    Settle();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(mk::Application::shared().isHidden());

    // The application object is shared by the whole process, so its hidden state must not reach
    // later tests. The window's handler also refers to the local variable asked, so the
    // application must let go of the window before the test returns.
    mk::Application::shared().reset();
    mk::Application::shared().setMainWindow(nullptr);
}

// Every tab at scale 2, probed where the line and each page's own mark must be.
TEST_F(MainWindowTest, PicturesOfEveryTab)
{
    MainViewController& c = Open();
    // A point in a view's own coordinates and the colour expected there. The view pointer owns
    // nothing; the controller's pages keep the view alive while the mark is used.
    struct Mark {
        const mk::View* view;
        mk::Point at;
        mk::Pixel expected;
    };
    // The marks are functions and not values because they read rows and frames of the page. They
    // are called only after the page has been selected and rendered, when those are in place.
    auto orderSwitch = [&]() -> Mark {
        auto cell = std::dynamic_pointer_cast<ConfigurationCellView>(c.configurationVC().infoTableView->viewAtRow(2));
        return {cell->switchButton, {12, 16}, {26, 104, 255, 255}};
    };
    auto settingsMenu = [&]() -> Mark { return {c.functionSetVC().view().get(), {10, 5}, {24, 25, 28, 255}}; };
    auto timerStart = [&]() -> Mark {
        const mk::View* back = c.timerVC().relativeSpeechBackImageView;
        return {back, {20, back->frame().height() / 2}, {26, 104, 255, 255}};
    };
    auto aboutBack = [&]() -> Mark { return {c.aboutVC().view().get(), {10, 5}, {30, 32, 36, 255}}; };
    // The remote's Do key in the presenter page's picture.
    auto helpDo = [&]() -> Mark { return {c.helpVC().helpForPresenterView()->backImageView, {100, 330}, {26, 104, 255, 255}}; };
    struct Case {
        uint64_t index;
        const char* name;
        double lineX;  // -1: no button is on, the line stays where it was
        std::function<Mark()> mark;
    };
    const Case cases[] = {
        {1, "main_window_tab_1_function_order", 0, orderSwitch},
        {2, "main_window_tab_2_function_settings", 282, settingsMenu},
        {3, "main_window_tab_3_timer", -1, timerStart},
        {4, "main_window_tab_4_about", 564, aboutBack},
        {5, "main_window_tab_5_help", -1, helpDo},
    };
    double lastLine = 282;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        c.setTabBarSelectedIndex(tc.index);
        const mk::Image& image = Render(tc.name);
        // A page without a button takes over the line's place from the page before. The expected
        // starts through the loop are 0, 282, 282, 564 and 564, which is why the order of the
        // cases matters.
        const double line = tc.lineX < 0 ? lastLine : tc.lineX;
        lastLine = line;
        // Adding 141, half of a tab's 282 points, probes the middle of the line. For the second
        // tab that is x 423, or column 846.
        const auto [lx, ly] = WindowPixel(line + 141, 621.5);
        EXPECT_PIXEL(image, lx, ly, kTabLine);
        for (double other : {0.0, 282.0, 564.0}) {
            // The values are copied from the same constants and never calculated, so comparing the
            // doubles with == is exact.
            if (other == line) continue;
            const auto [ox, oy] = WindowPixel(other + 141, 621.5);
            EXPECT_PIXEL(image, ox, oy, kBarBack);
        }
        const Mark mark = tc.mark();
        const auto [mx, my] = PixelOf(*mark.view, mark.at);
        EXPECT_PIXEL(image, mx, my, mark.expected);
    }
}

TEST_F(MainWindowTest, AFactoryResetReachesTheTimerPageOnlyOnceItExists)
{
    MainViewController& c = Open();
    // Never shown: the reset neither makes the page nor touches what the page would reset.
    UserDefaultsUtils::setBool(false, kTimerSoundForMouse);
    // The sound setting was made false because the timer page's part of a reset turns it to true.
    // Finding it still false afterwards shows that this part did not run.
    c.functionSetService()->settingsReset();
    // This question can be asked while there is no page, whereas timerVC hands out a reference and
    // needs one.
    EXPECT_FALSE(c.hasTimerVC());
    EXPECT_FALSE(UserDefaultsUtils::boolForKey(kTimerSoundForMouse));

    c.setTabBarSelectedIndex(MainViewController::kTabTimer);
    TimerViewController& timer = c.timerVC();
    EXPECT_EQ(Shown(), timer.view());
    Click(*timer.relativeSpeechButton);
    // The reset must have something running to stop; without this check the later expectation
    // could pass on a timer that never started.
    ASSERT_TRUE(timer.timerService().isSpeeching());
    c.setTabBarSelectedIndex(MainViewController::kTabFunctionSettings);

    // The page now exists but another tab is shown. The reset must still reach it, so it is the
    // page's existence that counts and not whether it is visible.
    c.functionSetService()->settingsReset();
    EXPECT_FALSE(timer.timerService().isSpeeching());
    EXPECT_TRUE(UserDefaultsUtils::boolForKey(kTimerSoundForMouse));
    EXPECT_TRUE(timer.relativeSpeechButton->isEnabled());
    EXPECT_TRUE(timer.absoluteSpeechButton->isEnabled());
}

TEST_F(MainWindowTest, BlankScreenSettingsOpenOverTheWholeWindowFromTheAdvancedPanel)
{
    MainViewController& c = Open();
    FunctionSetViewController& settings = c.functionSetVC();
    // Row 4 of the menu opens the advanced panel, so the panel is asked for only after the click.
    auto entry = std::dynamic_pointer_cast<FunctionSetCell>(settings.menuTableView->viewAtRow(4));
    ASSERT_TRUE(entry);
    Click(*entry->menuButton);
    std::shared_ptr<FunSetAdvancedView> advanced = settings.advancedView();
    ASSERT_TRUE(advanced);
    std::shared_ptr<AdvancedCellView> blankRow;
    // The row is found by its model's type and not by its position, so a change in the order of
    // rows does not matter. Rows with another kind of cell or without a model are passed over, and
    // the first match ends the search.
    for (int64_t row = 0; row < advanced->infoTableView->numberOfRows() && !blankRow; ++row) {
        auto cell = std::dynamic_pointer_cast<AdvancedCellView>(advanced->infoTableView->viewAtRow(row));
        if (cell && cell->advancedModel() && cell->advancedModel()->advancedType() == 0) blankRow = cell;
    }
    ASSERT_TRUE(blankRow);

    EmptyWindowSettingController& panel = c.emptyWindowSettingController();
    // The second pass clicks while the panel is still open. Subviews are drawn in order, so the
    // last one lies on top, and the same view must be there both times.
    for (int open = 0; open < 2; ++open) {
        Click(*blankRow->settingButton);
        // Over everything, the bar too; a second opening only reloads.
        EXPECT_EQ(c.view()->subviews().back(), panel.view());
        EXPECT_EQ(panel.view()->frame(), c.view()->bounds());
    }
    EXPECT_EQ(panel.settingServer().deviceType(), 1u);
    Render("main_window_blank_screen_settings");
    // Cancelling only takes the panel's view out of the window. The function settings page stayed
    // in the content area underneath and needs no rebuilding.
    Click(*panel.cancelButton);
    EXPECT_FALSE(panel.view()->superview());
    EXPECT_EQ(Shown(), settings.view());
}

// Capture armed on the custom key row and then the panel left: another tab, the window miniaturised
// or closed. The next Command-Q is the user's again, not the stored custom key.
TEST_F(MainWindowTest, LeavingTheAdvancedPanelEndsKeyCapture)
{
    MainViewController& c = Open();
    FunctionSetViewController& settings = c.functionSetVC();
    const std::shared_ptr<FunctionSetService>& service = c.functionSetService();
    // As the application delegate wires the main window.
    window_->setWillMiniaturize([&](mk::Window&) { c.windowWillMiniaturize(); });
    // Refusing the close keeps the window usable, since it must still accept the Command-Q that is
    // sent after it was closed.
    window_->setShouldClose([&](mk::Window& w) {
        c.windowWillClose();
        w.orderOut();
        return false;
    });
    std::vector<uint16_t> passed;
    // Records each key press that reaches it and returns the event unchanged, so that watching
    // does not alter the delivery. The list then tells whether Command-Q got through.
    const int64_t tail = mk::Event::addLocalMonitor(mk::Event::kAnyMask, [&](const mk::Event& e) {
        if (e.type == mk::Event::KeyDown) passed.push_back(e.keyCode);
        return std::optional<mk::Event>(e);
    });
    struct Case {
        const char* how;
        std::function<void()> leave;
    };
    // The first way goes through the tab bar. The other two reach the controller only through the
    // handlers set on the window above.
    const Case cases[] = {
        {"about tab", [&] { Click(*Tab(104)); }},
        {"miniaturised", [&] { window_->miniaturize(); }},
        {"closed", [&] { window_->performClose(); }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.how);
        // Each pass first undoes the one before: the window comes back to the front and the
        // function settings are selected again. The menu row and the panel are then looked up
        // afresh.
        window_->makeKeyAndOrderFront();
        Click(*Tab(102));
        auto entry = std::dynamic_pointer_cast<FunctionSetCell>(settings.menuTableView->viewAtRow(4));
        ASSERT_TRUE(entry);
        Click(*entry->menuButton);
        std::shared_ptr<FunSetAdvancedView> advanced = settings.advancedView();
        ASSERT_TRUE(advanced);
        std::shared_ptr<AdvancedCellView> custom;
        // The same search as for the blank screen row, here with type 11 for the custom key row.
        for (int64_t row = 0; row < advanced->infoTableView->numberOfRows() && !custom; ++row) {
            auto cell = std::dynamic_pointer_cast<AdvancedCellView>(advanced->infoTableView->viewAtRow(row));
            if (cell && cell->advancedModel() && cell->advancedModel()->advancedType() == 11) custom = cell;
        }
        ASSERT_TRUE(custom);
        Click(*custom->inputButton);
        // Capture must be on and the row's text field must hold the focus. Otherwise the checks
        // after leaving would pass although nothing had been armed.
        ASSERT_TRUE(service->customFunctionEnable());
        ASSERT_EQ(window_->firstResponder(), custom->advancedTextField);

        tc.leave();
        EXPECT_FALSE(service->customFunctionEnable());
        EXPECT_EQ(window_->firstResponder(), nullptr);
        // Drops the key presses recorded in earlier passes, so that the list must hold exactly the
        // one sent below.
        passed.clear();
        mk::Event q;
        q.type = mk::Event::KeyDown;
        // Key code 12 is the Q key on a Mac keyboard, and bit 20 of the modifier flags is Command.
        q.keyCode = 12;
        q.characters = "q";
        q.modifierFlags = 1 << 20;
        EXPECT_TRUE(window_->sendEvent(q));
        EXPECT_EQ(passed, std::vector<uint16_t>{12});
        // A capture still running would have stored the combination as the custom key, so an empty
        // list shows that it was left alone.
        EXPECT_TRUE(service->customFunctionKeysForPresenter().empty());
    }
    // The monitor's handler refers to the local list passed and must be gone before that list is.
    mk::Event::removeMonitor(tail);
}

TEST_F(MainWindowTest, AFactoryResetPutsTheBlankScreenBackEvenBeforeItsPanelWasOpened)
{
    MainViewController& c = Open();
    // Colour 5 is saved because it differs from the 1 expected after the reset, so a reset that
    // did nothing would be noticed. The panel's controller is never asked for in this test.
    EmptyWindowSettingServer stored;
    stored.setDeviceType(1);
    stored.setSelectedColorType(5);
    stored.dataInfoSave();

    c.functionSetService()->settingsReset();
    // A new object has to get the colour from what is stored, so the check does not depend on what
    // the first object remembers.
    EmptyWindowSettingServer read;
    read.setDeviceType(1);
    EXPECT_EQ(read.selectedColorType(), 1u);
    EXPECT_FALSE(read.selectedPicPath());
}

// What the program loads at run time must travel in its bundle: every interface and picture of the
// sources' resource folders.
TEST(MainWindowBundleTest, TheProgramCarriesEveryInterfaceAndPicture)
{
    namespace fs = std::filesystem;
    const fs::path bundled = fs::path(NELVA_EXECUTABLE).parent_path() / "Contents/Resources";
    for (const char* folder : {"/app/settings/interfaces", "/app/resources"}) {
        // Only the names directly inside each folder are compared, not the contents. The folder
        // part is dropped, so the files of both source folders are expected side by side in
        // Resources.
        for (const fs::directory_entry& entry : fs::directory_iterator(std::string(NELVA_MACOS_SOURCE_DIR) + folder)) {
            EXPECT_TRUE(fs::exists(bundled / entry.path().filename())) << entry.path().filename();
        }
    }
}

// The program's own road: the status item's click shows the window with the shared controller's
// content, built from its interface and opening on the function settings.
TEST_F(MainWindowTest, TheStatusItemOpensTheWindowOnTheFunctionSettings)
{
    {
        // The inner block ends the delegate and the window before releaseShared takes down the
        // controller whose view the window shows.
        AppDelegate delegate;
        delegate.addMenuStatusBar();
        delegate.statusItem()->button()->performClick();
        std::shared_ptr<mk::Window> window = delegate.window();
        EXPECT_TRUE(window->isVisible());
        MainViewController& shared = MainViewController::sharedInstance();
        EXPECT_EQ(window->contentView(), shared.view());
        EXPECT_TRUE(shared.isInterfaceLoaded());
        EXPECT_EQ(shared.tabBarSelectedIndex(), MainViewController::kTabFunctionSettings);
        EXPECT_EQ(shared.contentView->subviews().front(), shared.functionSetVC().view());
        const mk::Image& image = window->display(2.0);
        // The same calculation as WindowPixel, giving column 846 and row 133. The helper itself
        // measures the fixture's window and not the delegate's.
        EXPECT_PIXEL(image, 423 * 2, int((688 - 621.5) * 2), kTabLine);
        // The status bar and the application outlive this test, so the item and the window are
        // taken back from them.
        mk::StatusBar::system().removeStatusItem(delegate.statusItem());
        mk::Application::shared().setMainWindow(nullptr);
    }
    MainViewController::releaseShared();
}

TEST_F(MainWindowTest, TheThirdTabIsTheAboutPageWithTheVersionAndNoUpdateControls)
{
    // The main bundle is shared by the process. The version is read when this object is made and
    // put back by its destructor, so it is restored even when a failed assertion leaves the test
    // early.
    struct KeepVersion {
        std::string shortVersion = mk::Bundle::main().shortVersionString();
        std::string version = mk::Bundle::main().bundleVersion();
        ~KeepVersion() { mk::Bundle::main().setVersion(shortVersion, version); }
    } keep;
    // Set before the controller is made, so the page finds it whenever it fills its label. The
    // label shows the short version with a V in front; the 205 does not appear in it.
    mk::Bundle::main().setVersion("2.0.5", "205");
    MainViewController& c = Open();
    Click(*Tab(104));
    EXPECT_EQ(c.tabBarSelectedIndex(), MainViewController::kTabAbout);
    AboutViewController& about = c.aboutVC();
    EXPECT_EQ(Shown(), about.view());
    EXPECT_EQ(about.versionLabel->stringValue(), "V2.0.5");
    // This also holds when only a containing view is hidden, so the controls need not be hidden
    // one by one.
    EXPECT_TRUE(about.updateButton->isHiddenOrHasHiddenAncestor());
    EXPECT_TRUE(about.updateAutoButton->isHiddenOrHasHiddenAncestor());
    EXPECT_TRUE(about.updateAutoTitleLabel->isHiddenOrHasHiddenAncestor());
    Render("main_window_about_version");
}

TEST_F(MainWindowTest, HelpTabShowsTheGuideAndADeviceKindChangeRefreshesItOnlyWhileShown)
{
    MainViewController& c = Open();
    HelpViewController& help = c.helpVC();
    c.setTabBarSelectedIndex(MainViewController::kTabHelp);
    EXPECT_EQ(Shown(), help.view());
    EXPECT_FALSE(help.isDemonstrationing());
    ASSERT_FALSE(help.guideImageView->image().isEmpty());

    // Told on the report thread; the help page refreshes on the main queue.
    help.guideImageView->setImage(mk::Image());
    std::thread([&] { c.refreshHelpView(); }).join();
    // The picture was emptied beforehand so that a refresh can be seen. That it is still empty
    // after the thread has ended shows that the call only queued the work, which Settle then runs.
    EXPECT_TRUE(help.guideImageView->image().isEmpty());
    Settle();
    EXPECT_FALSE(help.guideImageView->image().isEmpty());

    c.setTabBarSelectedIndex(MainViewController::kTabFunctionSettings);
    // The same steps with another tab shown. The picture stays empty even after the queue has run,
    // so the refresh was skipped and not just late.
    help.guideImageView->setImage(mk::Image());
    std::thread([&] { c.refreshHelpView(); }).join();
    Settle();
    EXPECT_TRUE(help.guideImageView->image().isEmpty());
}

}  // namespace
