// A one-line text field (NSTextField): a label drawn in its font and colour, aligned across its frame
// with the line's top at the frame's top (a label's line breaks set further lines below); optional
// border and background. An editable field takes
// the first responder on a click and is typed into through key events (the field editor): the
// delegate hears the editing begin at the first change, each change, and the end (Return, or the
// field giving up the first responder); Return also sends the action. Main thread only.
#pragma once

#include <string>

#include "macos/platform/AttributedString.h"
#include "macos/platform/Color.h"
#include "macos/platform/Font.h"
#include "macos/platform/TextAlignment.h"
#include "macos/platform/View.h"

#include <functional>

namespace mk {

class TextField;

// NSControlTextEditingDelegate, as far as a field tells it; each is optional.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual void controlTextDidBeginEditing(TextField& /*field*/) {}
    virtual void controlTextDidChange(TextField& /*field*/) {}
    virtual void controlTextDidEndEditing(TextField& /*field*/) {}
};

class TextField : public View {
public:
    using View::View;
    using Action = std::function<void(TextField& sender)>;

    // NSTextField labelWithString: not editable, no border, no background.
    static std::shared_ptr<TextField> labelWithString(const std::string& text, Rect frame = Rect());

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
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Grey text shown while the field is empty.
    const std::string& placeholderString() const { return placeholder_; }
    void setPlaceholderString(const std::string& text);
    // The placeholder with its own font and colour (absent ones fall back to the field's font and
    // grey); setting it replaces the plain placeholder's text.
    const AttributedString& placeholderAttributedString() const { return placeholderAttributed_; }
    void setPlaceholderAttributedString(const AttributedString& text);
    // Not owned; the object that set itself must clear it before it goes.
    TextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
    void setAction(Action action) { action_ = std::move(action); }
    // Between the first typed change and the end of editing.
    bool isEditing() const { return editing_; }
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);

    // Where the text's line lies in the view's own coordinates: its left end, width and height.
    Rect textRect() const;

    void drawRect(GraphicsContext& context, Rect dirtyRect) override;
    bool acceptsFirstResponder() const override { return editable_ && enabled_; }
    bool becomeFirstResponder() override;
    // Ends the editing session as the system's field editor does: the delegate hears of it whether or
    // not anything was typed.
    bool resignFirstResponder() override;
    // Typing: characters go to the end, Delete (51) takes the last character, Return (36) ends the
    // editing and sends the action.
    void keyDown(const Event& event) override;
    void mouseDown(const Event& event) override;

private:
    void changed();
    void userChanged();
    void endEditing();

    std::string string_;
    Font font_ = Font::systemFont(13.0);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editable_ = true;
    bool enabled_ = true;
    bool editing_ = false;
    // First responder since the last end of editing: leaving ends a session even with nothing typed.
    bool session_ = false;
    std::string placeholder_;
    AttributedString placeholderAttributed_;
    TextFieldDelegate* delegate_ = nullptr;
    Action action_;
    bool bordered_ = true;
    bool drawsBackground_ = false;
    Color backgroundColor_ = Color::white();
};

}  // namespace mk
