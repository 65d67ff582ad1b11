#include "macos/platform/ComboBox.h"

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Window.h"

namespace mk {

namespace {

// The open list: one row per item; a click picks the row under it.
class ComboList : public View {
public:
    ComboList(ComboBox& box, Rect frame) : View(frame), box_(box) {}

    void drawRect(GraphicsContext& context, Rect) override
    {
        const Rect b = bounds();
        context.setFillColor(Color::rgba(0.17, 0.18, 0.20));
        context.fillRect(b);
        const int64_t count = box_.numberOfItems();
        for (int64_t i = 0; i < count; ++i) {
            const Rect row = box_.itemRectInPopUp(i);
            if (i == box_.indexOfSelectedItem()) {
                context.setFillColor(Color::rgba(0.10, 0.41, 1.0));
                context.fillRect(row);
            }
            const std::string text = box_.itemObjectValueAtIndex(i);
            const TextMetrics m = GraphicsContext::measureText(text, box_.font());
            context.setFillColor(Color::white());
            context.drawText(text, Point{row.minX() + 8, row.midY() - (m.ascent - m.descent) / 2},
                             box_.font());
        }
    }
    void mouseDown(const Event& event) override
    {
        const Point p = convertPointFromWindow(event.locationInWindow);
        const int64_t count = box_.numberOfItems();
        for (int64_t i = 0; i < count; ++i) {
            if (box_.itemRectInPopUp(i).contains(p)) {
                box_.selectItemAtIndex(i);
                return;
            }
        }
    }

private:
    ComboBox& box_;
};

}  // namespace

ComboBox::ComboBox(Rect frame) : Control(frame) {}

ComboBox::~ComboBox() = default;

void ComboBox::setStringValue(const std::string& text)
{
    MainThreadChecker::check("ComboBox::setStringValue");
    if (string_ == text) return;
    string_ = text;
    markNeedsDisplay(bounds());
}

int64_t ComboBox::numberOfItems() { return dataSource_ ? dataSource_->numberOfItemsInComboBox(*this) : 0; }

std::string ComboBox::itemObjectValueAtIndex(int64_t index)
{
    if (!dataSource_ || index < 0 || index >= numberOfItems()) return "";
    return dataSource_->objectValueForItemAtIndex(*this, index);
}

void ComboBox::selectItemAtIndex(int64_t index)
{
    MainThreadChecker::check("ComboBox::selectItemAtIndex");
    if (index < 0 || index >= numberOfItems()) return;
    if (delegate_) delegate_->comboBoxSelectionIsChanging(*this);
    selected_ = index;
    setStringValue(itemObjectValueAtIndex(index));
    closePopUp();
    if (delegate_) delegate_->comboBoxSelectionDidChange(*this);
}

void ComboBox::reloadData()
{
    MainThreadChecker::check("ComboBox::reloadData");
    if (popUp_) popUp_->setViewsNeedDisplay();
    markNeedsDisplay(bounds());
}

Rect ComboBox::itemRectInPopUp(int64_t index)
{
    const double height = static_cast<double>(numberOfItems()) * kItemHeight;
    return Rect(0, height - static_cast<double>(index + 1) * kItemHeight, frame().width(), kItemHeight);
}

void ComboBox::openPopUp()
{
    // The list's window hangs below the box; headless its place only matters to the picture.
    Rect inWindow = convertRectToWindow(bounds());
    const double height = static_cast<double>(numberOfItems()) * kItemHeight;
    Point origin{inWindow.minX(), inWindow.minY() - height};
    if (Window* w = window()) origin = Point{w->frame().minX() + origin.x, w->frame().minY() + origin.y};
    popUp_ = std::make_unique<Window>(Rect(origin.x, origin.y, inWindow.width(), height));
    // The open list asks the selected item for its place in the data.
    if (dataSource_ && selected_ == kNotFound)
        selected_ = dataSource_->indexOfItemWithStringValue(*this, string_);
    popUp_->setContentView(std::make_shared<ComboList>(*this, Rect(0, 0, inWindow.width(), height)));
    popUp_->orderFront();
}

void ComboBox::closePopUp()
{
    if (!popUp_) return;
    popUp_->orderOut();
    // The click that closes the list is still being delivered by it: keep it until the next opening.
    closed_ = std::move(popUp_);
}

void ComboBox::mouseDown(const Event&)
{
    if (!isEnabled()) return;
    if (popUp_) {
        closePopUp();
    } else {
        openPopUp();
    }
}

void ComboBox::drawRect(GraphicsContext& context, Rect)
{
    const Rect b = bounds();
    context.setFillColor(Color::rgba(0.17, 0.18, 0.20));
    context.addPath(BezierPath::withRoundedRect(b.insetBy(0.5, 0.5), 5, 5));
    context.fillPath(WindingRule::NonZero);
    context.setStrokeColor(Color::rgba(1, 1, 1, 0.18));
    context.setLineWidth(1);
    context.addPath(BezierPath::withRoundedRect(b.insetBy(0.5, 0.5), 5, 5));
    context.strokePath();
    // The arrow button at the right end.
    const Rect arrow(b.maxX() - b.height(), b.minY(), b.height(), b.height());
    context.setFillColor(Color::rgba(0.10, 0.41, 1.0));
    context.addPath(BezierPath::withRoundedRect(arrow.insetBy(2, 2), 4, 4));
    context.fillPath(WindingRule::NonZero);
    BezierPath chevron;
    chevron.moveTo(Point{arrow.midX() - 4, arrow.midY() + 2});
    chevron.lineTo(Point{arrow.midX(), arrow.midY() - 2});
    chevron.lineTo(Point{arrow.midX() + 4, arrow.midY() + 2});
    context.setStrokeColor(Color::white());
    context.setLineWidth(1.5);
    context.addPath(chevron);
    context.strokePath();
    const TextMetrics m = GraphicsContext::measureText(string_, font());
    context.saveGState();
    context.clipToRect(Rect(b.minX(), b.minY(), b.width() - b.height(), b.height()));
    context.setFillColor(Color::white());
    context.drawText(string_, Point{b.minX() + 8, b.midY() - (m.ascent - m.descent) / 2}, font());
    context.restoreGState();
}

}  // namespace mk
