#include "macos/platform/SearchField.h"

#include "macos/platform/GraphicsContext.h"

namespace mk {

SearchField::SearchField(Rect frame) : TextField(frame), cell_(std::make_unique<SearchFieldCell>()) {}

void SearchField::setCell(std::unique_ptr<SearchFieldCell> cell)
{
    if (!cell) cell = std::make_unique<SearchFieldCell>();
    cell_ = std::move(cell);
    setNeedsDisplay(true);
}

bool SearchField::becomeFirstResponder()
{
    if (!TextField::becomeFirstResponder()) return false;
    // Each editing starts from a plain editor, so one set-up never carries over to another cell.
    editor_ = FieldEditor();
    FieldEditor& set = cell_->setUpFieldEditorAttributes(editor_);
    if (&set != &editor_) editor_ = set;
    return true;
}

void SearchField::drawRect(GraphicsContext& context, Rect dirtyRect)
{
    TextField::drawRect(context, dirtyRect);
    const Rect b = bounds();
    auto place = [&](const Image& image, double x) {
        if (image.isEmpty()) return;
        const Size s = image.size();
        context.drawImage(image, Rect(x, b.minY() + (b.height() - s.height) / 2, s.width, s.height));
    };
    place(cell_->searchButtonCell().image(), b.minX() + 4);
    if (!stringValue().empty()) {
        place(cell_->cancelButtonCell().image(), b.maxX() - 4 - cell_->cancelButtonCell().image().size().width);
    }
}

}  // namespace mk
