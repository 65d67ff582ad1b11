// A view-based table (NSTableView) of one column: its rows come from a data source, each row's view
// from the delegate, which asks the table for a reusable view by identifier (made from a registered
// interface when the pool is empty). Rows run from the top, each in a plain row view. Main thread
// only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "macos/platform/Color.h"
#include "macos/platform/View.h"

namespace mk {

class NibObject;
class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int64_t numberOfRowsInTableView(TableView& tableView) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual std::shared_ptr<View> viewForRow(TableView& tableView, int64_t row) = 0;
    // The table's rowHeight when not answered.
    virtual double heightOfRow(TableView& tableView, int64_t row);
    // A plain row view when null. A layer-backed row view gets the table's background colour.
    virtual std::shared_ptr<View> rowViewForRow(TableView& /*tableView*/, int64_t /*row*/) { return nullptr; }
    virtual bool shouldSelectRow(TableView& /*tableView*/, int64_t /*row*/) { return true; }
};

class TableView : public View {
public:
    explicit TableView(Rect frame = Rect());

    // Not owned; whoever sets them clears them before going.
    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    Size intercellSpacing() const { return intercellSpacing_; }
    void setIntercellSpacing(Size spacing) { intercellSpacing_ = spacing; }
    bool hasHeaderView() const { return hasHeader_; }
    void setHasHeaderView(bool has) { hasHeader_ = has; }
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& color);
    // The column's width (sizeToFit answers it).
    double columnWidth() const { return columnWidth_ > 0 ? columnWidth_ : frame().width(); }
    void setColumnWidth(double width) { columnWidth_ = width; }

    // Cells of this identifier are made from the interface of that name.
    void registerNib(const std::string& nibName, const std::string& identifier);
    // A view put back by the last reload, else one made from the registered interface (owner: the
    // given object); null when neither.
    std::shared_ptr<View> makeViewWithIdentifier(const std::string& identifier, NibObject* owner);

    // Asks the data source and the delegate for every row again.
    void reloadData();
    int64_t numberOfRows() const { return static_cast<int64_t>(rows_.size()); }
    // The delegate's view of the row, null outside the rows.
    std::shared_ptr<View> viewAtRow(int64_t row) const;
    std::shared_ptr<View> rowViewAtRow(int64_t row) const;
    Rect rectOfRow(int64_t row) const;
    int64_t selectedRow() const { return selectedRow_; }
    int reloadCount() const { return reloads_; }

    void drawRect(GraphicsContext& context, Rect dirtyRect) override;
    void mouseDown(const Event& event) override;

private:
    struct Row {
        std::shared_ptr<View> rowView;
        std::shared_ptr<View> cell;
        Rect rect;
    };

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    double rowHeight_ = 24.0;
    Size intercellSpacing_{3.0, 2.0};
    bool hasHeader_ = true;
    Color background_ = Color::white();
    double columnWidth_ = 0.0;
    std::map<std::string, std::string> nibs_;
    std::map<std::string, std::vector<std::shared_ptr<View>>> reusable_;
    std::vector<Row> rows_;
    int64_t selectedRow_ = -1;
    int reloads_ = 0;
    // Counts reloads begun: a cell leaving may end an edit whose delegate reloads the table anew.
    uint64_t generation_ = 0;
};

}  // namespace mk
