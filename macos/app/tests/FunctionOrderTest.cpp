// The function order tab, driven by clicks and target/action on a shown page over a real central
// state service: what it shows, what it stores and when it tells the service.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/MainService.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/settings/ConfigurationViewController.h"
#include "macos/app/tests/SettingsStage.h"

namespace {

constexpr mk::Pixel kOnBlue{26, 104, 255, 255};
// The off switch's knob sits where the on switch shows its blue track; a disabled switch is drawn at
// half strength over its row card.
constexpr mk::Pixel kOffKnob{154, 160, 168, 255};
constexpr mk::Pixel kOffKnobDisabled{99, 103, 110, 255};
constexpr mk::Pixel kGrayBadge{74, 78, 86, 255};

class FunctionOrderTest : public SettingsStage {
protected:
    void Open(uint64_t kind, bool high)
    {
        Device(kind, high);
        service_ = std::make_shared<MainService>();
        service_->setDeviceType(kind);
        mk::MainLoop::runUntilIdle();
        page_ = std::make_unique<ConfigurationViewController>();
        page_->setMainService(service_);
        Refresh();
        Present(page_->view());
        page_->viewDidAppear();
    }
    // As the central controller does each time the tab is selected.
    void Refresh()
    {
        page_->refreshConfigurationDataSource(service_->actionChooseSource(), [this] {
            ++completions_;
            service_->updateActionChooseSource();
        });
    }
    void TearDown() override
    {
        page_.reset();
        service_.reset();
        SettingsStage::TearDown();
    }
    ConfigurationCellView& Cell(int64_t row)
    {
        auto cell = std::dynamic_pointer_cast<ConfigurationCellView>(page_->infoTableView->viewAtRow(row));
        EXPECT_TRUE(cell) << "row " << row;
        return *cell;
    }
    static std::vector<uint64_t> Types(const std::vector<std::shared_ptr<ConfigurationModel>>& rows)
    {
        std::vector<uint64_t> types;
        for (const auto& r : rows) types.push_back(r->actionType());
        return types;
    }
    static std::vector<uint64_t> StoredTypes()
    {
        return Types(ConfigurationModel::rowsFromDictionaries(
            UserDefaultsUtils::objectForKey(kActionDefaultPresenterKey)));
    }

    std::shared_ptr<MainService> service_;
    std::unique_ptr<ConfigurationViewController> page_;
    int completions_ = 0;
};

TEST_F(FunctionOrderTest, ArrowsMoveRowsWithinTheListAndStoreEachMove)
{
    Open(1, true);
    const std::vector<uint64_t> start{0, 1, 2, 3, 4};
    ASSERT_EQ(Types(page_->dataSource()), start);
    const mk::Value before = UserDefaultsUtils::objectForKey(kActionDefaultPresenterKey);

    // Row 1's up arrow and row 4's down arrow are hidden; their actions still refuse.
    EXPECT_TRUE(Cell(1).directionUpButton->isHidden());
    EXPECT_TRUE(Cell(4).directionDownButton->isHidden());
    Cell(1).directionUpButton->performClick();
    Cell(4).directionDownButton->performClick();
    EXPECT_EQ(Types(page_->dataSource()), start);
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kActionDefaultPresenterKey), before);
    EXPECT_EQ(completions_, 0);

    // The mouse row has no arrows.
    EXPECT_TRUE(Cell(0).directionUpButton->isHidden());
    EXPECT_TRUE(Cell(0).directionDownButton->isHidden());

    Click(*Cell(2).directionUpButton);
    EXPECT_EQ(Types(page_->dataSource()), (std::vector<uint64_t>{0, 2, 1, 3, 4}));
    EXPECT_EQ(StoredTypes(), (std::vector<uint64_t>{0, 2, 1, 3, 4}));
    EXPECT_EQ(completions_, 1);
    EXPECT_EQ(Types(service_->actionChooseSource()), (std::vector<uint64_t>{0, 2, 1, 3, 4}));
    // Badges follow the new places.
    EXPECT_EQ(Cell(2).indexButton->title(), "3");
    EXPECT_EQ(Cell(2).myTitleLabel->stringValue(),
              LanguageManager::localizedStringWithKey("function_choose_searchlight"));

    Click(*Cell(3).directionDownButton);
    EXPECT_EQ(StoredTypes(), (std::vector<uint64_t>{0, 2, 1, 4, 3}));
    EXPECT_EQ(completions_, 2);
}

// A stored order that repeats a function shows the built-in order, one row per function, and stays
// stored until the user moves a row; then the whole order shown is stored.
TEST_F(FunctionOrderTest, OrderThatRepeatsAFunctionShowsTheBuiltInOrderUntilChanged)
{
    mk::Value::Array rows;
    for (uint64_t type : {4, 3, 2, 1, 1}) {
        rows.emplace_back(mk::Value::Dictionary{{"actionType", mk::Value(type)},
                                                {"status", mk::Value(true)},
                                                {"isActionEnable", mk::Value(true)},
                                                {"actionName", mk::Value("x")}});
    }
    UserDefaultsUtils::setObject(mk::Value(rows), kActionDefaultPresenterKey);
    UserDefaultsUtils::setObject(mk::Value(0), kShouldFunctionsInitNew);
    Open(1, true);
    const std::vector<uint64_t> builtIn{0, 1, 2, 3, 4};
    EXPECT_EQ(Types(page_->dataSource()), builtIn);
    EXPECT_EQ(page_->infoTableView->numberOfRows(), 5);
    const char* names[] = {"function_choose_mouse", "function_choose_searchlight", "function_choose_laser",
                           "function_choose_magnify", "function_choose_postil"};
    for (int64_t row = 0; row < 5; ++row) {
        EXPECT_EQ(Cell(row).myTitleLabel->stringValue(), LanguageManager::localizedStringWithKey(names[row]));
    }
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kActionDefaultPresenterKey), mk::Value(rows));
    Render("function_order_repeated_order");

    Click(*Cell(2).directionUpButton);
    EXPECT_EQ(StoredTypes(), (std::vector<uint64_t>{0, 2, 1, 3, 4}));
    EXPECT_EQ(Types(service_->actionChooseSource()), (std::vector<uint64_t>{0, 2, 1, 3, 4}));
}

TEST_F(FunctionOrderTest, SwitchStoresTheStatusAndShowsItOff)
{
    Open(1, true);
    ConfigurationCellView& laser = Cell(2);
    Click(*laser.switchButton);
    EXPECT_FALSE(page_->dataSource()[2]->status());
    EXPECT_FALSE(ConfigurationModel::rowsFromDictionaries(
                     UserDefaultsUtils::objectForKey(kActionDefaultPresenterKey))[2]
                     ->status());
    EXPECT_EQ(completions_, 1);
    EXPECT_EQ(laser.statusLabel->stringValue(),
              LanguageManager::localizedStringWithKey("function_status_unable"));
    // The row says what the user did, not that the receiver lacks the function.
    EXPECT_EQ(laser.statusLabel->stringValue(), "Switched off");
    EXPECT_EQ(laser.switchButton->image(), "switch_off");
    Render("function_order_switched_off");
    EXPECT_PIXEL_WITHIN(window_->display(2.0), PixelOf(*laser.switchButton, {12, 16}).first,
                        PixelOf(*laser.switchButton, {12, 16}).second, kOffKnob, 3);
    EXPECT_PIXEL(window_->display(2.0), PixelOf(*Cell(1).switchButton, {12, 16}).first,
                 PixelOf(*Cell(1).switchButton, {12, 16}).second, kOnBlue);
}

// The ink of a label's white title in the picture: its vertical middle in the label's superview's
// points, or nothing when no ink is found.
std::optional<double> InkMiddleY(const mk::Image& image, int x0, int x1, int yTop, int yBottom,
                                 double windowHeight)
{
    int top = -1, bottom = -1;
    for (int y = yTop; y <= yBottom; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const mk::Pixel p = image.pixelAt(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
    }
    if (top < 0) return std::nullopt;
    return windowHeight - (top + bottom + 1) / 4.0;
}

// The row cards keep round corners however wide the row (their picture is drawn in nine parts),
// and a title without a status line sits on the card's middle; with one it stands above it.
TEST_F(FunctionOrderTest, RowCardsKeepRoundCornersAndTitlesSitOnTheMiddle)
{
    Open(1, true);
    Click(*Cell(2).switchButton);
    const mk::Image& image = Render("function_order_rows");
    const mk::Pixel card{44, 47, 53, 255};
    for (int64_t row : {1, 2}) {
        SCOPED_TRACE(row);
        ConfigurationCellView& cell = Cell(row);
        const mk::ImageView& back = *cell.backImageView;
        const double w = back.bounds().width(), h = back.bounds().height();
        // 3 points in from each corner along both sides lies inside an 8-point rounding, but outside
        // the flat ellipse a stretched picture makes of it.
        for (const mk::Point p : {mk::Point{3, 3}, mk::Point{w - 3, 3}, mk::Point{3, h - 3}, mk::Point{w - 3, h - 3}}) {
            const auto [x, y] = PixelOf(back, p);
            EXPECT_PIXEL_WITHIN(image, x, y, card, 3) << p.x << "," << p.y;
        }
        const mk::Rect title = cell.myTitleLabel->convertRectToWindow(cell.myTitleLabel->bounds());
        const double windowHeight = window_->frame().height();
        const std::optional<double> ink =
            InkMiddleY(image, int(title.minX() * 2), int(title.minX() * 2 + 120),
                       int((windowHeight - back.convertRectToWindow(back.bounds()).maxY()) * 2),
                       int((windowHeight - back.convertRectToWindow(back.bounds()).minY()) * 2), windowHeight);
        ASSERT_TRUE(ink);
        const double backMiddle = back.convertRectToWindow(back.bounds()).midY();
        if (cell.statusLabel->stringValue().empty()) {
            EXPECT_NEAR(*ink, backMiddle, 2.0);
        } else {
            EXPECT_GT(*ink, cell.statusLabel->convertRectToWindow(cell.statusLabel->bounds()).maxY());
        }
    }
}

TEST_F(FunctionOrderTest, LowConfigurationGreysTheAnnotationRowButKeepsItsStatus)
{
    Open(1, false);
    ConfigurationCellView& postil = Cell(4);
    EXPECT_FALSE(page_->dataSource()[4]->isActionEnable());
    EXPECT_TRUE(page_->dataSource()[4]->status());
    EXPECT_FALSE(postil.switchButton->isEnabled());
    EXPECT_FALSE(postil.directionUpButton->isEnabled());
    EXPECT_EQ(postil.directionUpButton->image(), "sort_ascending_gray");
    EXPECT_EQ(postil.statusLabel->stringValue(), "");
    EXPECT_EQ(postil.myTitleLabel->textColor(), mk::Color::rgba(107 / 255.0, 112 / 255.0, 120 / 255.0));
    const mk::Image& image = Render("function_order_low_configuration");
    auto [bx, by] = PixelOf(*postil.indexButton, {4, 14});
    EXPECT_PIXEL_WITHIN(image, bx, by, kGrayBadge, 10);
    auto [sx, sy] = PixelOf(*postil.switchButton, {12, 16});
    EXPECT_PIXEL_WITHIN(image, sx, sy, kOffKnobDisabled, 3);
    // A click on the disabled switch does nothing; other rows still move past it.
    Click(*postil.switchButton);
    EXPECT_EQ(completions_, 0);
    Click(*Cell(3).directionDownButton);
    EXPECT_EQ(Types(page_->dataSource()), (std::vector<uint64_t>{0, 1, 2, 4, 3}));
    EXPECT_TRUE(page_->dataSource()[3]->status());
}

TEST_F(FunctionOrderTest, MouseKindShowsTheFastActionComboAndHidesReset)
{
    Open(2, true);
    EXPECT_TRUE(page_->resetButtonBackView->isHidden());
    EXPECT_FALSE(page_->fastActionComboBox->isHidden());
    EXPECT_EQ(page_->fastActionTitleLabel->stringValue(),
              LanguageManager::localizedStringWithKey("function_fast_action_title"));
    EXPECT_EQ(page_->fastActionComboBox->stringValue(),
              LanguageManager::localizedStringWithKey("function_choose_laser"));
    // The mouse row's switch is a presenter's alone.
    EXPECT_TRUE(Cell(0).switchButton->isHidden());

    Click(*page_->fastActionComboBox);
    mk::Window* list = page_->fastActionComboBox->popUpWindow();
    ASSERT_TRUE(list);
    const mk::Rect magnify = page_->fastActionComboBox->itemRectInPopUp(2);
    list->sendEvent(mk::Event{mk::Event::LeftMouseDown, mk::Point{magnify.midX(), magnify.midY()}});
    EXPECT_EQ(service_->fastActionType(), ConfigurationModel::kActionMagnify);
    EXPECT_EQ(UserDefaultsUtils::objectForKey("kFastActionDefaultKey").integerValue(), 3);
    Render("function_order_mouse");

    // A presenter shows reset and no combo.
    Device(1, true);
    page_->viewDidAppear();
    Refresh();
    EXPECT_FALSE(page_->resetButtonBackView->isHidden());
    EXPECT_TRUE(page_->fastActionComboBox->isHidden());
}

TEST_F(FunctionOrderTest, ResetRestoresTheBuiltInListWithoutTheCompletion)
{
    Open(1, true);
    Click(*Cell(2).directionUpButton);
    Click(*Cell(3).switchButton);
    ASSERT_EQ(completions_, 2);
    Click(*page_->resetButton);
    EXPECT_EQ(Types(page_->dataSource()), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(StoredTypes(), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(page_->dataSource()[3]->status());
    EXPECT_EQ(service_->fastActionType(), ConfigurationModel::kActionLaser);
    EXPECT_EQ(completions_, 2);
    EXPECT_EQ(Cell(3).switchButton->image(), "switch_on");
}

}  // namespace
