// The kit's collection view: where its flow layout puts items and bands, items made from their
// interfaces and pooled on a reload, and selection by window clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "macos/platform/Button.h"
#include "macos/platform/CollectionView.h"
#include "macos/platform/Nib.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/TextField.h"
#include "macos/platform/Window.h"
#include "macos/platform/tests/RenderTestSupport.h"

using namespace mk;

namespace {

class KitTile : public CollectionViewItem {
public:
    KitTile()
    {
        outlet("label", label);
        outlet("remove", remove);
        action("removeClick", [this](View&) { ++removes; });
    }
    std::string className() const override { return "KitTile"; }
    void viewDidLoad() override { ++loads; }

    TextField* label = nullptr;
    Button* remove = nullptr;
    int loads = 0;
    int removes = 0;
};

// Two sections by default: three 60 x 40 tiles in a line, then four tiles of the layout's own size
// under a 20-point header.
class TileGrid : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    int64_t numberOfSectionsInCollectionView(CollectionView&) override { return int64_t(counts.size()); }
    int64_t numberOfItemsInSection(CollectionView&, int64_t section) override
    {
        return counts[size_t(section)];
    }
    std::shared_ptr<CollectionViewItem> itemForRepresentedObjectAtIndexPath(CollectionView& view,
                                                                            const IndexPath& path) override
    {
        auto item = view.makeItemWithIdentifier(identifier, path);
        if (auto tile = std::dynamic_pointer_cast<KitTile>(item)) {
            tile->label->setStringValue(std::to_string(path.section) + "." + std::to_string(path.item));
        }
        return item;
    }
    std::shared_ptr<View> viewForSupplementaryElementOfKind(CollectionView&, const std::string& kind,
                                                            const IndexPath& path) override
    {
        if (kind != kElementKindSectionHeader) return nullptr;
        headers.push_back(std::make_shared<View>());
        headerSections.push_back(path.section);
        return headers.back();
    }
    std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewFlowLayout&,
                                               const IndexPath& path) override
    {
        return path.section == 0 ? std::optional<Size>(Size{60, 40}) : std::nullopt;
    }
    std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewFlowLayout&,
                                                              int64_t) override
    {
        return 5;
    }
    std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewFlowLayout&,
                                                                   int64_t section) override
    {
        return section == 0 ? std::optional<double>() : 20.0;
    }
    std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewFlowLayout&,
                                                        int64_t section) override
    {
        return section == 1 ? Size{10, 20} : Size{};
    }
    void didSelectItemsAtIndexPaths(CollectionView&, const std::set<IndexPath>& paths) override
    {
        events.push_back("select " + Names(paths));
    }
    void didDeselectItemsAtIndexPaths(CollectionView&, const std::set<IndexPath>& paths) override
    {
        events.push_back("deselect " + Names(paths));
    }
    static std::string Names(const std::set<IndexPath>& paths)
    {
        std::string text;
        for (const auto& p : paths)
            text += (text.empty() ? "" : " ") + std::to_string(p.section) + "." + std::to_string(p.item);
        return text;
    }

    std::vector<int64_t> counts{3, 4};
    std::string identifier = "tile";
    std::vector<std::shared_ptr<View>> headers;
    std::vector<int64_t> headerSections;
    std::vector<std::string> events;
};

class CollectionViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Nib::registerItemClass("KitTile", [] { return std::make_shared<KitTile>(); });
        Nib::setFolders({std::string(NELVA_PLATFORM_SOURCE_DIR) + "/tests/interfaces"});
        grid_->setDataSource(&source_);
        grid_->setDelegate(&source_);
        grid_->registerNib("KitTile", "tile");
        window_.setContentView(grid_);
    }
    void TearDown() override { Nib::setFolders({}); }

    std::shared_ptr<KitTile> Tile(IndexPath path)
    {
        return std::dynamic_pointer_cast<KitTile>(grid_->itemAtIndexPath(path));
    }
    // A click in the middle of a rectangle of the grid.
    void Click(Rect r)
    {
        const Point p{r.midX(), r.midY()};
        window_.sendEvent(Event{Event::LeftMouseDown, p});
        window_.sendEvent(Event{Event::LeftMouseUp, p});
    }

    TileGrid source_;
    std::shared_ptr<CollectionView> grid_ = std::make_shared<CollectionView>(Rect(0, 0, 200, 300));
    Window window_{Rect(0, 0, 200, 300)};
};

TEST_F(CollectionViewTest, FlowLayoutFillsLinesFromTheTopAndSpreadsTheRoomLeft)
{
    grid_->reloadData();
    ASSERT_EQ(grid_->numberOfSections(), 2);
    struct Case {
        IndexPath path;
        Rect frame;
    };
    // 3 x 60 + 2 x 10 fills the first line exactly. Three 50-point tiles fit the second section's
    // first line with 20 between them; the 10 points left widen both gaps, and the fourth tile
    // stands alone in the middle of the next line, 5 points lower.
    const Case cases[] = {
        {{0, 0}, Rect(0, 260, 60, 40)},  {{0, 1}, Rect(70, 260, 60, 40)}, {{0, 2}, Rect(140, 260, 60, 40)},
        {{1, 0}, Rect(0, 190, 50, 50)},  {{1, 1}, Rect(75, 190, 50, 50)}, {{1, 2}, Rect(150, 190, 50, 50)},
        {{1, 3}, Rect(75, 135, 50, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TileGrid::Names({c.path}));
        EXPECT_EQ(grid_->frameForItemAtIndexPath(c.path), c.frame);
        ASSERT_TRUE(Tile(c.path));
        EXPECT_EQ(Tile(c.path)->view()->frame(), c.frame);
        EXPECT_EQ(Tile(c.path)->label->stringValue(), TileGrid::Names({c.path}));
    }
    // The header spans the width whatever width it asked for; the first section has none.
    EXPECT_EQ(grid_->frameForSupplementaryElement(kElementKindSectionHeader, 1), Rect(0, 240, 200, 20));
    EXPECT_TRUE(grid_->frameForSupplementaryElement(kElementKindSectionHeader, 0).isEmpty());
    ASSERT_EQ(source_.headerSections, std::vector<int64_t>{1});
    EXPECT_EQ(source_.headers[0]->frame(), Rect(0, 240, 200, 20));
    EXPECT_EQ(grid_->contentHeight(), 165);

    // A narrower grid lays out again: two tiles to a line.
    grid_->setFrame(Rect(0, 0, 130, 300));
    EXPECT_EQ(Tile({0, 2})->view()->frame(), Rect(35, 215, 60, 40));
}

TEST_F(CollectionViewTest, ItemsComeFromTheirInterfaceAndArePooledOnReload)
{
    grid_->reloadData();
    std::set<CollectionViewItem*> made;
    for (int64_t s = 0; s < 2; ++s) {
        for (int64_t i = 0; i < grid_->numberOfItemsInSection(s); ++i) {
            auto tile = Tile({s, i});
            ASSERT_TRUE(tile);
            EXPECT_EQ(tile->loads, 1);
            EXPECT_TRUE(tile->isInterfaceLoaded());
            EXPECT_EQ(tile->reuseIdentifier(), "tile");
            EXPECT_EQ(tile->view()->superview(), grid_);
            made.insert(tile.get());
        }
    }
    ASSERT_EQ(made.size(), 7u);
    source_.counts = {4, 0};
    grid_->reloadData();
    for (int64_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(made.count(Tile({0, i}).get())) << i;
        EXPECT_EQ(Tile({0, i})->loads, 1);
        EXPECT_EQ(Tile({0, i})->view()->frame().size, (Size{60, 40}));
    }
    // Only the shown tiles and the empty section's header are in the grid; the other three tiles wait
    // in the pool.
    EXPECT_EQ(grid_->subviews().size(), 5u);

    // An identifier without an interface, or an interface naming an unknown item class, gives no item.
    source_.identifier = "nothing";
    grid_->reloadData();
    EXPECT_FALSE(grid_->itemAtIndexPath({0, 0}));
    EXPECT_FALSE(grid_->frameForItemAtIndexPath({0, 0}).isEmpty());
    EXPECT_FALSE(Nib::loadItem("KitStrayTile"));
    const auto log = SystemLog::lines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.find("KitStrayTile") != std::string::npos && l.find("NoSuchTile") != std::string::npos;
    }));
}

TEST_F(CollectionViewTest, ClicksSelectOneItemAndTellTheDelegate)
{
    grid_->reloadData();
    const Rect a = grid_->frameForItemAtIndexPath({0, 1});
    const Rect b = grid_->frameForItemAtIndexPath({1, 3});

    Click(a);  // not selectable yet
    EXPECT_TRUE(grid_->selectionIndexPaths().empty());
    grid_->setSelectable(true);
    Click(a);
    Click(a);  // already chosen: nothing new
    Click(b);
    EXPECT_EQ(source_.events, (std::vector<std::string>{"select 0.1", "deselect 0.1", "select 1.3"}));
    EXPECT_TRUE(Tile({1, 3})->isSelected());
    EXPECT_FALSE(Tile({0, 1})->isSelected());

    // A button inside a tile takes its own click.
    Click(Tile({0, 0})->remove->convertRectToWindow(Tile({0, 0})->remove->bounds()));
    EXPECT_EQ(Tile({0, 0})->removes, 1);
    EXPECT_EQ(source_.events.size(), 3u);

    // The selection outlives a reload while its item does; one made in code tells nobody.
    grid_->reloadData();
    EXPECT_EQ(grid_->selectionIndexPaths(), (std::set<IndexPath>{{1, 3}}));
    EXPECT_TRUE(Tile({1, 3})->isSelected());
    source_.counts = {3, 2};
    grid_->reloadData();
    EXPECT_TRUE(grid_->selectionIndexPaths().empty());
    grid_->setSelectionIndexPaths({{0, 2}, {5, 0}});
    EXPECT_EQ(grid_->selectionIndexPaths(), (std::set<IndexPath>{{0, 2}}));
    EXPECT_TRUE(Tile({0, 2})->isSelected());
    EXPECT_EQ(source_.events.size(), 3u);

    // A click between the items drops the selection.
    Click(Rect(60, 260, 10, 40));
    EXPECT_TRUE(grid_->selectionIndexPaths().empty());
    EXPECT_EQ(source_.events.back(), "deselect 0.2");
}

TEST_F(CollectionViewTest, BackgroundIsWhiteUnlessABackgroundViewTakesItsPlace)
{
    window_.setBackgroundColor(Color::rgba(0, 0, 1));
    source_.counts = {1};
    grid_->reloadData();
    const int x = 100 * 2, y = (300 - 150) * 2;  // below the tile, in the grid
    EXPECT_PIXEL(window_.display(2.0), x, y, kWhite);
    auto clear = std::make_shared<View>();
    clear->setWantsLayer(true);
    grid_->setBackgroundView(clear);
    EXPECT_EQ(clear->frame(), grid_->bounds());
    EXPECT_EQ(grid_->subviews().front(), clear);
    EXPECT_PIXEL(window_.display(2.0), x, y, kBlue);
    // Clicks on the background still reach the grid.
    grid_->setSelectable(true);
    Click(grid_->frameForItemAtIndexPath({0, 0}));
    Click(Rect(90, 140, 20, 20));
    EXPECT_EQ(source_.events, (std::vector<std::string>{"select 0.0", "deselect 0.0"}));
}

}  // namespace
