#include "macos/platform/CollectionView.h"

#include <algorithm>

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Nib.h"

namespace mk {

CollectionView::CollectionView(Rect frame)
    : View(frame), layout_(std::make_shared<CollectionViewFlowLayout>())
{
    setClipsToBounds(true);
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout)
{
    MainThreadChecker::check("CollectionView::setCollectionViewLayout");
    layout_ = layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>();
    layoutSections();
}

void CollectionView::setBackgroundColor(const Color& color)
{
    MainThreadChecker::check("CollectionView::setBackgroundColor");
    background_ = color;
    markNeedsDisplay(bounds());
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view)
{
    MainThreadChecker::check("CollectionView::setBackgroundView");
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        addSubviewPositioned(backgroundView_, false, nullptr);
        backgroundView_->setPinnedToSuperviewEdges(true);
    }
    markNeedsDisplay(bounds());
}

void CollectionView::registerNib(const std::string& nibName, const std::string& identifier)
{
    nibs_[identifier] = nibName;
}

std::shared_ptr<CollectionViewItem> CollectionView::makeItemWithIdentifier(const std::string& identifier,
                                                                           const IndexPath&)
{
    auto& pool = reusable_[identifier];
    if (!pool.empty()) {
        auto item = pool.back();
        pool.pop_back();
        return item;
    }
    auto nib = nibs_.find(identifier);
    if (nib == nibs_.end()) return nullptr;
    auto item = Nib::loadItem(nib->second);
    if (item) item->reuseIdentifier_ = identifier;
    return item;
}

void CollectionView::reloadData()
{
    MainThreadChecker::check("CollectionView::reloadData");
    ++reloads_;
    for (auto& section : sections_) {
        for (auto& item : section.items) {
            if (!item) continue;
            if (item->isViewLoaded()) item->view()->removeFromSuperview();
            if (!item->reuseIdentifier().empty()) reusable_[item->reuseIdentifier()].push_back(item);
        }
        if (section.headerView) section.headerView->removeFromSuperview();
        if (section.footerView) section.footerView->removeFromSuperview();
    }
    sections_.clear();

    const int64_t count =
        dataSource_ ? std::max<int64_t>(0, dataSource_->numberOfSectionsInCollectionView(*this)) : 0;
    sections_.resize(static_cast<size_t>(count));
    for (int64_t s = 0; s < count; ++s) {
        const int64_t items = std::max<int64_t>(0, dataSource_->numberOfItemsInSection(*this, s));
        sections_[static_cast<size_t>(s)].items.resize(static_cast<size_t>(items));
        sections_[static_cast<size_t>(s)].frames.resize(static_cast<size_t>(items));
    }
    layoutSections();
    for (int64_t s = 0; s < count; ++s) {
        Section& section = sections_[static_cast<size_t>(s)];
        for (size_t i = 0; i < section.items.size(); ++i) {
            auto item = dataSource_->itemForRepresentedObjectAtIndexPath(*this, IndexPath{s, int64_t(i)});
            section.items[i] = item;
            if (!item) continue;
            auto view = item->view();
            view->setFrame(section.frames[i]);
            addSubview(view);
        }
        auto band = [&](const char* kind, Rect frame) -> std::shared_ptr<View> {
            if (frame.isEmpty()) return nullptr;
            auto view = dataSource_->viewForSupplementaryElementOfKind(*this, kind, IndexPath{s, 0});
            if (!view) return nullptr;
            view->setFrame(frame);
            addSubview(view);
            return view;
        };
        section.headerView = band(kElementKindSectionHeader, section.header);
        section.footerView = band(kElementKindSectionFooter, section.footer);
    }
    std::erase_if(selection_, [this](const IndexPath& path) { return !contains(path); });
    applySelection();
    markNeedsDisplay(bounds());
}

// Lines run from the top left; a line takes items while they fit the width with the minimum spacing
// between them. The room left over is spread between the items of the line (a lone item is centred),
// and each item sits in the middle of its line's height.
void CollectionView::layoutSections()
{
    auto* flow = dynamic_cast<CollectionViewDelegateFlowLayout*>(delegate_);
    CollectionViewFlowLayout& layout = *layout_;
    const double width = bounds().width();
    const double height = bounds().height();
    // Measured down from the top, turned into the view's bottom-up frames at the end.
    auto place = [height](double x, double top, Size size) {
        return Rect(x, height - top - size.height, size.width, size.height);
    };
    double top = 0;
    for (int64_t s = 0; s < numberOfSections(); ++s) {
        Section& section = sections_[static_cast<size_t>(s)];
        const EdgeInsets inset = (flow ? flow->insetForSectionAtIndex(*this, layout, s) : std::nullopt)
                                     .value_or(layout.sectionInset);
        const double lineSpacing =
            (flow ? flow->minimumLineSpacingForSectionAtIndex(*this, layout, s) : std::nullopt)
                .value_or(layout.minimumLineSpacing);
        const double itemSpacing =
            (flow ? flow->minimumInteritemSpacingForSectionAtIndex(*this, layout, s) : std::nullopt)
                .value_or(layout.minimumInteritemSpacing);
        const Size header = (flow ? flow->referenceSizeForHeaderInSection(*this, layout, s) : std::nullopt)
                                .value_or(layout.headerReferenceSize);
        const Size footer = (flow ? flow->referenceSizeForFooterInSection(*this, layout, s) : std::nullopt)
                                .value_or(layout.footerReferenceSize);

        section.header = header.height > 0 ? place(0, top, Size{width, header.height}) : Rect();
        top += std::max(0.0, header.height) + inset.top;

        const double room = width - inset.left - inset.right;
        std::vector<Size> sizes;
        for (size_t i = 0; i < section.frames.size(); ++i) {
            sizes.push_back(
                (flow ? flow->sizeForItemAtIndexPath(*this, layout, IndexPath{s, int64_t(i)}) : std::nullopt)
                    .value_or(layout.itemSize));
        }
        size_t first = 0;
        while (first < sizes.size()) {
            size_t end = first + 1;
            double used = sizes[first].width;
            while (end < sizes.size() && used + itemSpacing + sizes[end].width <= room + 1e-9) {
                used += itemSpacing + sizes[end].width;
                ++end;
            }
            double lineHeight = 0;
            for (size_t i = first; i < end; ++i) lineHeight = std::max(lineHeight, sizes[i].height);
            const size_t n = end - first;
            const double gap = n > 1 ? itemSpacing + std::max(0.0, room - used) / double(n - 1) : 0;
            double x = inset.left + (n == 1 ? std::max(0.0, room - sizes[first].width) / 2 : 0);
            for (size_t i = first; i < end; ++i) {
                section.frames[i] = place(x, top + (lineHeight - sizes[i].height) / 2, sizes[i]);
                x += sizes[i].width + gap;
            }
            top += lineHeight;
            if (end < sizes.size()) top += lineSpacing;
            first = end;
        }
        top += inset.bottom;
        section.footer = footer.height > 0 ? place(0, top, Size{width, footer.height}) : Rect();
        top += std::max(0.0, footer.height);

        for (size_t i = 0; i < section.items.size(); ++i) {
            if (section.items[i] && section.items[i]->isViewLoaded())
                section.items[i]->view()->setFrame(section.frames[i]);
        }
        if (section.headerView) section.headerView->setFrame(section.header);
        if (section.footerView) section.footerView->setFrame(section.footer);
    }
    contentHeight_ = top;
}

int64_t CollectionView::numberOfItemsInSection(int64_t section) const
{
    return section >= 0 && section < numberOfSections() ? int64_t(sections_[size_t(section)].items.size())
                                                        : 0;
}

bool CollectionView::contains(const IndexPath& path) const
{
    return path.item >= 0 && path.item < numberOfItemsInSection(path.section);
}

std::shared_ptr<CollectionViewItem> CollectionView::itemAtIndexPath(const IndexPath& path) const
{
    return contains(path) ? sections_[size_t(path.section)].items[size_t(path.item)] : nullptr;
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& path) const
{
    return contains(path) ? sections_[size_t(path.section)].frames[size_t(path.item)] : Rect();
}

Rect CollectionView::frameForSupplementaryElement(const std::string& kind, int64_t section) const
{
    if (section < 0 || section >= numberOfSections()) return Rect();
    const Section& s = sections_[size_t(section)];
    if (kind == kElementKindSectionHeader) return s.header;
    if (kind == kElementKindSectionFooter) return s.footer;
    return Rect();
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) const
{
    for (int64_t s = 0; s < numberOfSections(); ++s) {
        const auto& frames = sections_[size_t(s)].frames;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].contains(point)) return IndexPath{s, int64_t(i)};
        }
    }
    return std::nullopt;
}

void CollectionView::setSelectionIndexPaths(const std::set<IndexPath>& paths)
{
    MainThreadChecker::check("CollectionView::setSelectionIndexPaths");
    selection_.clear();
    for (const IndexPath& path : paths) {
        if (contains(path)) selection_.insert(path);
    }
    applySelection();
}

void CollectionView::applySelection()
{
    for (int64_t s = 0; s < numberOfSections(); ++s) {
        const auto& items = sections_[size_t(s)].items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i]) continue;
            const bool selected = selection_.count(IndexPath{s, int64_t(i)}) != 0;
            if (items[i]->isSelected() != selected) items[i]->setSelected(selected);
        }
    }
}

void CollectionView::setFrame(const Rect& frame)
{
    const bool resized = frame.size != this->frame().size;
    View::setFrame(frame);
    if (resized) layoutSections();
}

void CollectionView::drawRect(GraphicsContext& context, Rect)
{
    if (backgroundView_ || background_.alpha <= 0) return;
    context.setFillColor(background_);
    context.fillRect(bounds());
}

void CollectionView::mouseDown(const Event& event)
{
    if (!selectable_) return;
    const std::optional<IndexPath> hit =
        indexPathForItemAtPoint(convertPointFromWindow(event.locationInWindow));
    if (hit && selection_.count(*hit)) return;
    std::set<IndexPath> dropped;
    dropped.swap(selection_);
    if (hit) selection_.insert(*hit);
    applySelection();
    if (!dropped.empty() && delegate_) delegate_->didDeselectItemsAtIndexPaths(*this, dropped);
    // A copy: the delegate may reload, which trims the selection while it reads.
    const std::set<IndexPath> chosen = selection_;
    if (hit && delegate_) delegate_->didSelectItemsAtIndexPaths(*this, chosen);
}

}  // namespace mk
