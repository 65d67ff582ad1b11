// A search field (NSSearchField) and its cell (NSSearchFieldCell): a text field whose cell holds a
// search button cell and a cancel button cell, each with an image and an alternate image, and sets
// up the field editor when editing begins. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "macos/platform/Color.h"
#include "macos/platform/Image.h"
#include "macos/platform/TextField.h"

namespace mk {

// NSButtonCell, as far as a search field's buttons need one.
class ButtonCell {
public:
    const Image& image() const { return image_; }
    void setImage(const Image& image) { image_ = image; }
    const Image& alternateImage() const { return alternateImage_; }
    void setAlternateImage(const Image& image) { alternateImage_ = image; }

private:
    Image image_;
    Image alternateImage_;
};

// The text view that does a field's typing (NSTextView as field editor).
class FieldEditor {
public:
    Color insertionPointColor() const { return insertionPointColor_; }
    void setInsertionPointColor(const Color& color) { insertionPointColor_ = color; }

private:
    Color insertionPointColor_ = Color::black();
};

class SearchFieldCell {
public:
    // initTextCell: and the interface loader's (initWithCoder:) ones.
    SearchFieldCell() = default;
    explicit SearchFieldCell(std::string text) : text_(std::move(text)) {}
    virtual ~SearchFieldCell() = default;

    const std::string& stringValue() const { return text_; }
    ButtonCell& searchButtonCell() { return searchButtonCell_; }
    ButtonCell& cancelButtonCell() { return cancelButtonCell_; }
    // Asked when the field's editing begins; answers the editor it set up.
    virtual FieldEditor& setUpFieldEditorAttributes(FieldEditor& editor) { return editor; }

private:
    std::string text_;
    ButtonCell searchButtonCell_;
    ButtonCell cancelButtonCell_;
};

class SearchField : public TextField {
public:
    explicit SearchField(Rect frame = Rect());

    SearchFieldCell& cell() const { return *cell_; }
    void setCell(std::unique_ptr<SearchFieldCell> cell);
    // The editor the cell set up; the default one until the field first takes the first responder.
    const FieldEditor& fieldEditor() const { return editor_; }

    bool becomeFirstResponder() override;
    // The search button's picture at the left end, the cancel button's at the right while there is
    // text.
    void drawRect(GraphicsContext& context, Rect dirtyRect) override;

private:
    std::unique_ptr<SearchFieldCell> cell_;
    FieldEditor editor_;
};

}  // namespace mk
