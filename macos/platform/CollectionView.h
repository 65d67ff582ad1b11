// A grid of items in sections (NSCollectionView with a flow layout). Items are view controllers
// (NSCollectionViewItem) that the data source asks the grid for by identifier: a pooled one from
// the last reload, else one made from the item interface registered under that identifier. The flow
// layout lines items up from the top left, wrapping at the grid's width, with a header and a footer
// band per section; a flow-layout delegate may answer each measure per item or section. A click on an
// item selects it when the grid is selectable. Main thread only.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "macos/platform/Color.h"
#include "macos/platform/ViewController.h"

namespace mk {

class CollectionView;

struct IndexPath {
    int64_t section = 0;
    int64_t item = 0;
    auto operator<=>(const IndexPath&) const = default;
};

// The element kinds of a section's bands, with the system's values.
inline constexpr const char* kElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* kElementKindSectionFooter = "UICollectionElementKindSectionFooter";

class CollectionViewItem : public ViewController {
public:
    using ViewController::ViewController;
    std::string className() const override { return "CollectionViewItem"; }

    bool isSelected() const { return selected_; }
    // Set by the grid as its selection changes.
    virtual void setSelected(bool selected) { selected_ = selected; }

    // The identifier it was made for; the grid pools it under this name on a reload.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

private:
    friend class CollectionView;
    bool selected_ = false;
    std::string reuseIdentifier_;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int64_t numberOfSectionsInCollectionView(CollectionView& /*collectionView*/) { return 1; }
    virtual int64_t numberOfItemsInSection(CollectionView& collectionView, int64_t section) = 0;
    // Usually CollectionView::makeItemWithIdentifier, then filled in; null leaves the place empty.
    virtual std::shared_ptr<CollectionViewItem> itemForRepresentedObjectAtIndexPath(
        CollectionView& collectionView, const IndexPath& indexPath) = 0;
    // The view of a header or footer band; null leaves the band empty.
    virtual std::shared_ptr<View> viewForSupplementaryElementOfKind(CollectionView& /*collectionView*/,
                                                                    const std::string& /*kind*/,
                                                                    const IndexPath& /*indexPath*/)
    {
        return nullptr;
    }
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    // Told after the user's click changed the selection (not after a change made in code).
    virtual void didSelectItemsAtIndexPaths(CollectionView& /*collectionView*/,
                                            const std::set<IndexPath>& /*paths*/)
    {
    }
    virtual void didDeselectItemsAtIndexPaths(CollectionView& /*collectionView*/,
                                              const std::set<IndexPath>& /*paths*/)
    {
    }
};

class CollectionViewFlowLayout;

// Each measure the delegate leaves unanswered (nullopt) is the layout's own.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewFlowLayout&,
                                                       const IndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, CollectionViewFlowLayout&,
                                                             int64_t)
    {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&,
                                                                      CollectionViewFlowLayout&, int64_t)
    {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&,
                                                                           CollectionViewFlowLayout&, int64_t)
    {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewFlowLayout&,
                                                                int64_t)
    {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView&, CollectionViewFlowLayout&,
                                                                int64_t)
    {
        return std::nullopt;
    }
};

// NSCollectionViewFlowLayout's measures, with its defaults. The program's grids scroll vertically,
// the one direction the kit lays out: lines run left to right and stack from the top.
class CollectionViewFlowLayout {
public:
    enum class ScrollDirection { Vertical };

    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    // Only the height counts when scrolling vertically: a band spans the grid's width.
    Size headerReferenceSize{0, 0};
    Size footerReferenceSize{0, 0};
    EdgeInsets sectionInset;
};

class CollectionView : public View {
public:
    explicit CollectionView(Rect frame = Rect());
    ~CollectionView() override;

    // Not owned; whoever sets them clears them before going. A delegate that is also a
    // CollectionViewDelegateFlowLayout answers the layout's measures.
    void setDataSource(CollectionViewDataSource* source) { dataSource_ = source; }
    void setDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }

    const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout);

    // One item at a time: a click selects the item under it and drops the others.
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }

    // Painted behind the items when there is no background view; the system's default is white.
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& color);
    // A view that fills the grid behind the items, in place of the background colour; null: none.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // Items of this identifier are made from the item interface of that name (Nib::loadItem).
    void registerNib(const std::string& nibName, const std::string& identifier);
    // A pooled item of the identifier, else a new one from its interface; null when neither.
    std::shared_ptr<CollectionViewItem> makeItemWithIdentifier(const std::string& identifier,
                                                               const IndexPath& indexPath);

    // Asks the data source for every section and item again and lays them out; the selection keeps
    // the paths that still exist.
    void reloadData();
    int reloadCount() const { return reloads_; }
    int64_t numberOfSections() const { return static_cast<int64_t>(sections_.size()); }
    int64_t numberOfItemsInSection(int64_t section) const;
    // Null outside the items or where the data source gave none.
    std::shared_ptr<CollectionViewItem> itemAtIndexPath(const IndexPath& indexPath) const;
    // In the grid's coordinates; an empty rectangle outside the items.
    Rect frameForItemAtIndexPath(const IndexPath& indexPath) const;
    // The header or footer band of a section; empty when the section has none.
    Rect frameForSupplementaryElement(const std::string& kind, int64_t section) const;
    std::optional<IndexPath> indexPathForItemAtPoint(Point point) const;
    // The height the laid-out sections take.
    double contentHeight() const { return contentHeight_; }

    const std::set<IndexPath>& selectionIndexPaths() const { return selection_; }
    // A change in code: the delegate is not told. Paths outside the items are dropped.
    void setSelectionIndexPaths(const std::set<IndexPath>& paths);

    void setFrame(const Rect& frame) override;
    void drawRect(GraphicsContext& context, Rect dirtyRect) override;
    void mouseDown(const Event& event) override;

private:
    struct Section {
        Rect header;
        Rect footer;
        std::shared_ptr<View> headerView;
        std::shared_ptr<View> footerView;
        std::vector<Rect> frames;
        std::vector<std::shared_ptr<CollectionViewItem>> items;
    };

    void layoutSections();
    void applySelection();
    bool contains(const IndexPath& path) const;

    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    std::shared_ptr<CollectionViewFlowLayout> layout_;
    bool selectable_ = false;
    Color background_ = Color::white();
    std::shared_ptr<View> backgroundView_;
    std::map<std::string, std::string> nibs_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewItem>>> reusable_;
    std::vector<Section> sections_;
    std::set<IndexPath> selection_;
    double contentHeight_ = 0;
    int reloads_ = 0;
};

}  // namespace mk
