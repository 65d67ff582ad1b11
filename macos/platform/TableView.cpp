#include "macos/platform/TableView.h"

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/Layer.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Nib.h"

namespace mk {

double TableViewDelegate::heightOfRow(TableView& tableView, int64_t) { return tableView.rowHeight(); }

TableView::TableView(Rect frame) : View(frame) { setClipsToBounds(true); }

void TableView::setBackgroundColor(const Color& color)
{
    MainThreadChecker::check("TableView::setBackgroundColor");
    background_ = color;
    markNeedsDisplay(bounds());
}

void TableView::registerNib(const std::string& nibName, const std::string& identifier)
{
    nibs_[identifier] = nibName;
}

std::shared_ptr<View> TableView::makeViewWithIdentifier(const std::string& identifier, NibObject* owner)
{
    auto& pool = reusable_[identifier];
    if (!pool.empty()) {
        auto view = pool.back();
        pool.pop_back();
        return view;
    }
    auto nib = nibs_.find(identifier);
    if (nib == nibs_.end()) return nullptr;
    const Nib::Result r = Nib::load(nib->second, owner);
    if (!r.ok()) {
        Nib::logErrors(nib->second, r);
        return nullptr;
    }
    r.topLevelObjects[0]->setIdentifier(identifier);
    return r.topLevelObjects[0];
}

void TableView::reloadData()
{
    MainThreadChecker::check("TableView::reloadData");
    ++reloads_;
    const uint64_t generation = ++generation_;
    std::vector<Row> leaving;
    leaving.swap(rows_);
    for (auto& row : leaving) {
        if (row.cell) {
            row.cell->removeFromSuperview();
            if (!row.cell->identifier().empty()) reusable_[row.cell->identifier()].push_back(row.cell);
        }
        row.rowView->removeFromSuperview();
    }
    // A reload made meanwhile (by a field whose editing ended as its cell left) stands.
    if (generation != generation_) return;
    const int64_t count = dataSource_ ? dataSource_->numberOfRowsInTableView(*this) : 0;
    double top = bounds().maxY();
    for (int64_t i = 0; i < count; ++i) {
        const double h = delegate_ ? delegate_->heightOfRow(*this, i) : rowHeight_;
        Row row;
        row.rect = Rect(0, top - h, columnWidth(), h);
        top -= h + intercellSpacing_.height;
        row.rowView = delegate_ ? delegate_->rowViewForRow(*this, i) : nullptr;
        if (!row.rowView) row.rowView = std::make_shared<View>();
        // As the system's table does, a row view added takes the table's background colour, whatever
        // its delegate gave it.
        if (row.rowView->layer()) row.rowView->layer()->setBackgroundColor(background_);
        row.rowView->setFrame(row.rect);
        addSubview(row.rowView);
        rows_.push_back(row);
        // The cell may ask for its row's place while it is made.
        row.cell = delegate_ ? delegate_->viewForRow(*this, i) : nullptr;
        if (row.cell) {
            row.cell->setFrame(row.rowView->bounds());
            row.rowView->addSubview(row.cell);
        }
        rows_.back().cell = row.cell;
    }
    markNeedsDisplay(bounds());
}

std::shared_ptr<View> TableView::viewAtRow(int64_t row) const
{
    return row >= 0 && row < numberOfRows() ? rows_[static_cast<size_t>(row)].cell : nullptr;
}

std::shared_ptr<View> TableView::rowViewAtRow(int64_t row) const
{
    return row >= 0 && row < numberOfRows() ? rows_[static_cast<size_t>(row)].rowView : nullptr;
}

Rect TableView::rectOfRow(int64_t row) const
{
    return row >= 0 && row < numberOfRows() ? rows_[static_cast<size_t>(row)].rect : Rect();
}

void TableView::drawRect(GraphicsContext& context, Rect)
{
    if (background_.alpha <= 0) return;
    context.setFillColor(background_);
    context.fillRect(bounds());
}

void TableView::mouseDown(const Event& event)
{
    const Point p = convertPointFromWindow(event.locationInWindow);
    for (int64_t i = 0; i < numberOfRows(); ++i) {
        if (!rectOfRow(i).contains(p)) continue;
        if (!delegate_ || delegate_->shouldSelectRow(*this, i)) selectedRow_ = i;
        return;
    }
}

}  // namespace mk
