// A text view (NSTextView): editable text drawn line by line from the top of its bounds. Typing goes
// through key events at the end of the text (the kit keeps no selection); before any change the
// delegate may refuse it, as shouldChangeTextInRanges:replacementStrings: does, so a filter sees the
// change before it lands. Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "macos/platform/Color.h"
#include "macos/platform/Font.h"
#include "macos/platform/View.h"

namespace mk {

class TextView;

// A range of the text in bytes of its UTF-8 form.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// NSTextViewDelegate, as far as a text view tells it; each is optional.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    // Asked before the user's change replaces the ranges by the strings (none: attributes only).
    virtual bool shouldChangeTextInRanges(TextView& /*view*/, const std::vector<TextRange>& /*ranges*/,
                                          const std::vector<std::string>* /*replacementStrings*/)
    {
        return true;
    }
    virtual void textDidBeginEditing(TextView& /*view*/) {}
    virtual void textDidChange(TextView& /*view*/) {}
    virtual void textDidEndEditing(TextView& /*view*/) {}
};

class TextView : public View {
public:
    using View::View;

    const std::string& string() const { return string_; }
    // The program's own change: no filter, no delegate call.
    void setString(const std::string& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    // Not owned; the object that set itself must clear it before it goes.
    TextViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TextViewDelegate* delegate) { delegate_ = delegate; }
    bool isEditing() const { return editing_; }

    // The user's insertion (typing or pasting) at the end; false when refused or not editable.
    bool insertText(const std::string& text);
    // The user's Delete: the last character; false when there is none, or refused.
    bool deleteBackward();

    void drawRect(GraphicsContext& context, Rect dirtyRect) override;
    bool acceptsFirstResponder() const override { return editable_; }
    bool resignFirstResponder() override;
    // Characters are inserted (Return as a line break), Delete (51) takes the last character.
    void keyDown(const Event& event) override;
    void mouseDown(const Event& event) override;

private:
    bool replace(TextRange range, const std::string& with);
    void changed();

    std::string string_;
    Font font_ = Font::systemFont(12.0);
    Color textColor_ = Color::black();
    bool editable_ = true;
    bool editing_ = false;
    bool drawsBackground_ = false;
    Color backgroundColor_ = Color::white();
    TextViewDelegate* delegate_ = nullptr;
};

}  // namespace mk
