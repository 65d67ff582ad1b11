// A one-line text field (NSTextField), here as the program uses it: a label drawn in its font and
// colour, aligned across its frame with the line's top at the frame's top; optional border and
// background. Main thread only.
#pragma once

#include <string>

#include "macos/platform/Color.h"
#include "macos/platform/Font.h"
#include "macos/platform/TextAlignment.h"
#include "macos/platform/View.h"

namespace mk {

class TextField : public View {
public:
    using View::View;

    const std::string& stringValue() const { return string_; }
    void setStringValue(const std::string& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);

    // Where the text's line lies in the view's own coordinates: its left end, width and height.
    Rect textRect() const;

    void drawRect(GraphicsContext& context, Rect dirtyRect) override;

private:
    void changed();

    std::string string_;
    Font font_ = Font::systemFont(13.0);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editable_ = true;
    bool bordered_ = true;
    bool drawsBackground_ = false;
    Color backgroundColor_ = Color::white();
};

}  // namespace mk
