// The advanced functions panel inside the function settings tab, driven by clicks, typing and key
// events through the window (and so through the application's event monitors) over a real
// function-settings service.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/settings/AdvancedCellView.h"
#include "macos/app/settings/FunSetAdvancedView.h"
#include "macos/app/settings/FunctionSetViewController.h"
#include "macos/app/tests/SettingsStage.h"
#include "macos/app/windows/MyAlertView.h"
#include "macos/platform/Event.h"

namespace {

constexpr uint16_t kKeyQ = 12;
constexpr uint16_t kKeyW = 13;
constexpr uint16_t kKeyCommand = 55;
constexpr uint16_t kKeyReturn = 36;
constexpr uint16_t kKeyDelete = 51;
constexpr uint64_t kCommandFlag = 1 << 20;

class AdvancedPanelTest : public SettingsStage {
protected:
    void Open(uint64_t connectedKind = 1)
    {
        Device(connectedKind, true);
        service_ = std::make_shared<FunctionSetService>();
        host_ = std::make_unique<FunctionSetViewController>();
        host_->setService(service_);
        host_->setEmptyWindowSetting([this](uint64_t kind) { blankScreenAsked_.push_back(kind); });
        Present(host_->view());
        host_->refreshView();
        auto entry = std::dynamic_pointer_cast<FunctionSetCell>(host_->menuTableView->viewAtRow(4));
        ASSERT_TRUE(entry);
        Click(*entry->menuButton);
        panel_ = host_->advancedView();
        ASSERT_TRUE(panel_);
        ASSERT_EQ(host_->subContentView(), panel_);
        // Added after the panel's: sees what its monitors pass on.
        tail_ = mk::Event::addLocalMonitor(mk::Event::kAnyMask, [this](const mk::Event& e) {
            if (e.type == mk::Event::KeyDown || e.type == mk::Event::FlagsChanged)
                passed_.push_back(e.keyCode);
            return std::optional<mk::Event>(e);
        });
    }
    void TearDown() override
    {
        if (tail_) mk::Event::removeMonitor(tail_);
        host_.reset();
        panel_.reset();
        service_.reset();
        SettingsStage::TearDown();
    }
    AdvancedCellView& Row(int64_t row)
    {
        auto cell = std::dynamic_pointer_cast<AdvancedCellView>(panel_->infoTableView->viewAtRow(row));
        EXPECT_TRUE(cell) << "row " << row;
        return *cell;
    }
    // The row showing the type on the tab shown.
    AdvancedCellView& RowOfType(uint64_t type)
    {
        for (int64_t i = 0; i < panel_->infoTableView->numberOfRows(); ++i) {
            if (Row(i).advancedModel()->advancedType() == type) return Row(i);
        }
        ADD_FAILURE() << "no row of type " << type;
        return Row(0);
    }
    std::vector<uint64_t> Types()
    {
        std::vector<uint64_t> types;
        for (int64_t i = 0; i < panel_->infoTableView->numberOfRows(); ++i)
            types.push_back(Row(i).advancedModel()->advancedType());
        return types;
    }
    bool Key(uint16_t code, const std::string& characters = "", uint64_t flags = 0)
    {
        mk::Event e;
        e.type = mk::Event::KeyDown;
        e.keyCode = code;
        e.characters = characters;
        e.modifierFlags = flags;
        return window_->sendEvent(e);
    }
    bool Flags(uint16_t code, uint64_t flags)
    {
        mk::Event e;
        e.type = mk::Event::FlagsChanged;
        e.keyCode = code;
        e.modifierFlags = flags;
        return window_->sendEvent(e);
    }
    void Type(const std::string& text)
    {
        for (char c : text) Key(0, std::string(1, c));
    }
    void Erase(const mk::TextField& field)
    {
        while (!field.stringValue().empty()) Key(kKeyDelete);
    }

    std::shared_ptr<FunctionSetService> service_;
    std::unique_ptr<FunctionSetViewController> host_;
    std::shared_ptr<FunSetAdvancedView> panel_;
    std::vector<uint64_t> blankScreenAsked_;
    int64_t tail_ = 0;
    std::vector<uint16_t> passed_;
};

TEST_F(AdvancedPanelTest, EachTabListsItsFunctionsAndKeepsItsOwnChoice)
{
    Open();
    EXPECT_EQ(panel_->deviceType(), 1u);
    EXPECT_EQ(Types(), (std::vector<uint64_t>{0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(Row(1).advancedTitleLabel->stringValue(),
              LanguageManager::localizedStringWithKey("function_advanced_video_speed"));
    EXPECT_EQ(panel_->presenterButton->state(), 1);
    EXPECT_EQ(panel_->desPreLabel->stringValue(),
              LanguageManager::localizedStringWithKey("function_advanced_title_pre"));
    EXPECT_FALSE(panel_->indicatorImageView->isHidden());
    EXPECT_EQ(Row(0).chooseButton->state(), 1);
    // Only the blank screen has a settings button, and only the web and key rows an input.
    EXPECT_FALSE(Row(0).settingButton->isHidden());
    EXPECT_EQ(Row(0).settingButton->title(),
              LanguageManager::localizedStringWithKey("function_advanced_empty_setting_button") + "...");
    EXPECT_TRUE(Row(1).settingButton->isHidden());
    EXPECT_TRUE(Row(1).inputButton->isHidden());
    EXPECT_FALSE(RowOfType(10).advancedTextField->isHidden());
    EXPECT_EQ(RowOfType(11).advancedTextField->placeholderAttributedString().foregroundColor,
              mk::Color::rgba(37 / 255.0, 153 / 255.0, 248 / 255.0));
    Click(*Row(0).settingButton);

    Click(*panel_->mouseButton);
    EXPECT_EQ(Types(), (std::vector<uint64_t>{0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(Row(2).advancedTitleLabel->stringValue(),
              LanguageManager::localizedStringWithKey("function_advanced_sound_off"));
    EXPECT_EQ(panel_->presenterButton->state(), 0);
    EXPECT_EQ(panel_->mouseButton->state(), 1);
    EXPECT_EQ(panel_->desPreLabel->stringValue(),
              LanguageManager::localizedStringWithKey("function_advanced_title_pre_for_mouse"));
    EXPECT_TRUE(panel_->indicatorImageView->isHidden());
    EXPECT_TRUE(panel_->desSuffixLabel->isHidden());
    EXPECT_EQ(Row(1).chooseButton->state(), 1) << "the mouse starts on the slide show";
    Click(*Row(0).settingButton);
    EXPECT_EQ(blankScreenAsked_, (std::vector<uint64_t>{1, 2}));

    Click(*Row(2).chooseButton);
    EXPECT_EQ(service_->selectedAdvancedTypeForMouse(), 2u);
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kAdvancedTypeSelectedForMouse).integerValue(), 2);
    EXPECT_EQ(service_->selectedAdvancedTypeForPresenter(), 0u);
    EXPECT_EQ(Row(2).chooseButton->state(), 1);
    EXPECT_EQ(Row(1).chooseButton->state(), 0);
    const mk::Image& mouseTab = Render("advanced_panel_mouse_tab");
    // Halfway out from its centre the chosen row's radio is filled blue; the others show the row's
    // card inside their ring.
    auto [onX, onY] = PixelOf(*Row(2).chooseButton, {12, 18});
    EXPECT_PIXEL(mouseTab, onX, onY, (mk::Pixel{26, 104, 255, 255}));
    auto [offX, offY] = PixelOf(*Row(1).chooseButton, {12, 18});
    EXPECT_PIXEL(mouseTab, offX, offY, (mk::Pixel{36, 38, 42, 255}));
    // Between two rows' cards the page shows, not the row view's own colour.
    auto [gapX, gapY] = PixelOf(Row(1), {280, 0.5});
    EXPECT_PIXEL(mouseTab, gapX, gapY, (mk::Pixel{30, 32, 36, 255}));

    // Back on the presenter tab its own choice stands; leaving the tab and coming back keeps the tab.
    Click(*panel_->presenterButton);
    EXPECT_EQ(Row(0).chooseButton->state(), 1);
    Click(*panel_->mouseButton);
    host_->initContentView();
    EXPECT_EQ(panel_->deviceType(), 2u);
    EXPECT_EQ(Row(2).chooseButton->state(), 1);
}

// WCAG relative luminance and contrast of two opaque pixels.
double Luminance(mk::Pixel p)
{
    auto lin = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p.r) + 0.7152 * lin(p.g) + 0.0722 * lin(p.b);
}
double Contrast(mk::Pixel a, mk::Pixel b)
{
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The device tabs: each title reads against its bezel, and the chosen tab is marked apart from the
// other (the accent blue), following the clicks.
TEST_F(AdvancedPanelTest, DeviceTabsHaveReadableTitlesAndMarkTheChosenOne)
{
    Open();
    auto look = [&](StyledButton& tab, const mk::Image& image) {
        // The bezel beside the title, then the strongest contrast any pixel of the title makes with it.
        const auto [bx, by] = PixelOf(tab, {6, tab.bounds().midY()});
        const mk::Pixel bezel = image.pixelAt(bx, by);
        double best = 1.0;
        const auto [x0, y0] = PixelOf(tab, {tab.bounds().width() * 0.15, tab.bounds().maxY() - 4});
        const auto [x1, y1] = PixelOf(tab, {tab.bounds().width() * 0.85, 4});
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) best = std::max(best, Contrast(image.pixelAt(x, y), bezel));
        }
        return std::make_pair(bezel, best);
    };
    auto chosen = [](mk::Pixel p) { return p.b > p.r + 100; };
    for (StyledButton* pick : {panel_->presenterButton, panel_->mouseButton, panel_->presenterButton}) {
        Click(*pick);
        const mk::Image& image = Render("advanced_panel_device_tabs");
        for (StyledButton* tab : {panel_->presenterButton, panel_->mouseButton}) {
            SCOPED_TRACE(tab->title());
            const auto [bezel, contrast] = look(*tab, image);
            EXPECT_GE(contrast, 4.5) << Show(bezel);
            EXPECT_EQ(chosen(bezel), tab == pick) << Show(bezel);
        }
    }
}

TEST_F(AdvancedPanelTest, CaptureTakesOneKeyDownAndSwallowsOnlyThatOne)
{
    Open();
    // Capture off: keys and modifiers pass untouched and change nothing.
    EXPECT_TRUE(Flags(kKeyCommand, kCommandFlag));
    EXPECT_TRUE(Key(kKeyQ, "q", kCommandFlag));
    EXPECT_EQ(passed_, (std::vector<uint16_t>{kKeyCommand, kKeyQ}));
    EXPECT_TRUE(service_->customFunctionKeysForPresenter().empty());
    // A row without an input field ignores its input button.
    Row(1).inputButton->performClick();
    EXPECT_FALSE(service_->customFunctionEnable());

    AdvancedCellView& custom = RowOfType(11);
    EXPECT_EQ(panel_->customButtonCell().get(), &custom);
    Click(*custom.inputButton);
    EXPECT_TRUE(service_->customFunctionEnable());
    EXPECT_EQ(window_->firstResponder(), custom.advancedTextField);
    passed_.clear();
    EXPECT_TRUE(Flags(kKeyCommand, kCommandFlag));
    // The completing key-down goes no further: Command-W would close the window it was typed in.
    EXPECT_FALSE(Key(kKeyW, "w", kCommandFlag));
    EXPECT_EQ(passed_, (std::vector<uint16_t>{kKeyCommand}));
    EXPECT_FALSE(service_->customFunctionEnable());
    EXPECT_NE(window_->firstResponder(), custom.advancedTextField);
    EXPECT_EQ(service_->customFunctionKeysForPresenter(), (std::vector<uint16_t>{kKeyCommand, kKeyW}));
    const std::string combination = service_->customFunctionKeyWithHardwareDeviceType(1);
    EXPECT_FALSE(combination.empty());
    EXPECT_EQ(RowOfType(11).advancedTextField->stringValue(), combination);
    EXPECT_TRUE(service_->customFunctionKeysForMouse().empty());

    // The next key-down is the user's again.
    EXPECT_TRUE(Key(kKeyQ, "q", kCommandFlag));
    EXPECT_EQ(passed_.back(), kKeyQ);
    EXPECT_EQ(service_->customFunctionKeysForPresenter(), (std::vector<uint16_t>{kKeyCommand, kKeyW}));
}

// Leaving the capture field without a key ends the capture, as the field's end of editing comes on
// leaving whether or not anything was typed: the next key-down elsewhere is the user's.
TEST_F(AdvancedPanelTest, LeavingTheCaptureFieldWithoutAKeyEndsTheCapture)
{
    Open();
    Click(*RowOfType(11).inputButton);
    ASSERT_TRUE(service_->customFunctionEnable());
    Click(*RowOfType(10).inputButton);
    EXPECT_EQ(window_->firstResponder(), RowOfType(10).advancedTextField);
    EXPECT_FALSE(service_->customFunctionEnable());
    passed_.clear();
    EXPECT_TRUE(Key(kKeyQ, "q", kCommandFlag));
    EXPECT_EQ(passed_, (std::vector<uint16_t>{kKeyQ}));
    EXPECT_TRUE(service_->customFunctionKeysForPresenter().empty());
}

TEST_F(AdvancedPanelTest, WebPageIsStoredPerTabAndARefusedOneRevertsAndStoresNothing)
{
    Open(1);
    auto edit = [&](const std::string& text) {
        mk::TextField& field = *RowOfType(10).advancedTextField;
        Click(*RowOfType(10).inputButton);
        EXPECT_EQ(window_->firstResponder(), &field);
        Erase(field);
        Type(text);
        Key(kKeyReturn);
    };
    edit("https://example.com/talk");
    EXPECT_EQ(service_->webpageForPresenter(), "https://example.com/talk");
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kAdvancedWebpageForPresenterKey).stringValue(),
              "https://example.com/talk");

    // No address, and addresses that running the function would not open: the user is told at
    // once and nothing is stored.
    for (const char* refused : {"word", "ftp://files.example.org/pub", "www.example.com/<script>"}) {
        SCOPED_TRACE(refused);
        const int shown = host_->alertView()->showCount();
        edit(refused);
        EXPECT_EQ(host_->alertView()->showCount(), shown + 1);
        EXPECT_EQ(host_->alertView()->message(),
                  LanguageManager::localizedStringWithKey("fun_advanced_url_error"));
        EXPECT_EQ(service_->webpageForPresenter(), "https://example.com/talk");
        EXPECT_EQ(UserDefaultsUtils::objectForKey(kAdvancedWebpageForPresenterKey).stringValue(),
                  "https://example.com/talk");
        EXPECT_EQ(RowOfType(10).advancedTextField->stringValue(), "https://example.com/talk");
        EXPECT_EQ(RowOfType(10).advancedModel()->subStr(), "https://example.com/talk");
    }

    // The mouse tab's page is its own, also while a presenter is connected.
    Click(*panel_->mouseButton);
    EXPECT_EQ(RowOfType(10).advancedTextField->stringValue(), "");
    edit("www.example.org");
    EXPECT_EQ(service_->webpageForMouse(), "www.example.org");
    EXPECT_EQ(RowOfType(10).advancedTextField->stringValue(), "www.example.org");
    EXPECT_EQ(service_->advancedModelWithAdvancedType(10, 1)->subStr(), "https://example.com/talk");

    // An empty address is accepted and stored as empty.
    edit("");
    EXPECT_EQ(service_->webpageForMouse(), "");
    EXPECT_EQ(host_->alertView()->showCount(), 3);
    Render("advanced_panel_web_page");
}

}  // namespace

namespace {

TEST(AdvancedRowModelTest, TypeBringsItsTextsAndACopyIsSetPropertyByProperty)
{
    struct Case {
        uint64_t type;
        const char* title;
        const char* placeholder;
        bool setting;
    };
    const Case cases[] = {
        {0, "function_advanced_empty_view", nullptr, true},
        {4, "function_advanced_video_speed", nullptr, false},
        {10, "function_advanced_webpage", "function_advanced_webpage_placeholder", false},
        {11, "function_advanced_custom", "function_advanced_custom_placeholder", false},
        {13, "function_advanced_maximize", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FunSetAdvancedModel row;
        row.setSubStr("kept?");
        row.setAdvancedType(c.type);
        EXPECT_EQ(row.advancedTitle(), LanguageManager::localizedStringWithKey(c.title));
        EXPECT_EQ(row.placeholderStr(),
                  c.placeholder ? LanguageManager::localizedStringWithKey(c.placeholder) : "");
        EXPECT_EQ(row.isSettingEnable(), c.setting);
        EXPECT_TRUE(row.isActionEnable());
        EXPECT_EQ(row.subStr(), "");
    }
    // A type past the table keeps the texts it had.
    FunSetAdvancedModel row;
    row.setAdvancedType(10);
    row.setSubStr("https://example.com");
    row.setIsActionEnable(false);
    auto copy = row.copy();
    EXPECT_EQ(copy->advancedType(), 10u);
    EXPECT_EQ(copy->subStr(), "") << "the type, set after the value, clears it";
    EXPECT_FALSE(copy->isActionEnable());
    row.setAdvancedType(14);
    EXPECT_EQ(row.advancedTitle(), LanguageManager::localizedStringWithKey("function_advanced_webpage"));
    EXPECT_EQ(row.subStr(), "https://example.com");
}

}  // namespace
