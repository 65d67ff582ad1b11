#include "macos/platform/TextField.h"

#include <algorithm>

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Window.h"

namespace mk {

namespace {

// The line hangs from the top of the bounds, placed across them by the alignment.
Rect LineRect(Rect b, TextAlignment alignment, const TextMetrics& m)
{
    double x = b.minX();
    if (alignment == TextAlignment::Center) {
        x = b.midX() - m.width / 2;
    } else if (alignment == TextAlignment::Right) {
        x = b.maxX() - m.width;
    }
    return Rect(x, b.maxY() - m.lineHeight, m.width, m.lineHeight);
}

}  // namespace

void TextField::changed()
{
    MainThreadChecker::check("TextField::set");
    markNeedsDisplay(bounds());
}

std::shared_ptr<TextField> TextField::labelWithString(const std::string& text, Rect frame)
{
    auto label = std::make_shared<TextField>(frame);
    label->setEditable(false);
    label->setBordered(false);
    label->setDrawsBackground(false);
    label->setStringValue(text);
    return label;
}

void TextField::setPlaceholderString(const std::string& text)
{
    AttributedString plain;
    plain.text = text;
    if (placeholder_ == text && placeholderAttributed_ == plain) return;
    placeholder_ = text;
    placeholderAttributed_ = plain;
    changed();
}

void TextField::setPlaceholderAttributedString(const AttributedString& text)
{
    if (placeholderAttributed_ == text) return;
    placeholderAttributed_ = text;
    placeholder_ = text.text;
    changed();
}

void TextField::userChanged()
{
    markNeedsDisplay(bounds());
    if (!editing_) {
        editing_ = true;
        if (delegate_) delegate_->controlTextDidBeginEditing(*this);
    }
    if (delegate_) delegate_->controlTextDidChange(*this);
}

void TextField::endEditing()
{
    if (!editing_ && !session_) return;
    editing_ = false;
    session_ = false;
    if (delegate_) delegate_->controlTextDidEndEditing(*this);
}

bool TextField::becomeFirstResponder()
{
    session_ = true;
    return true;
}

bool TextField::resignFirstResponder()
{
    endEditing();
    markNeedsDisplay(bounds());
    return true;
}

void TextField::mouseDown(const Event&)
{
    // The window made the field first responder; the caret shows.
    markNeedsDisplay(bounds());
}

void TextField::keyDown(const Event& event)
{
    MainThreadChecker::check("TextField::keyDown");
    if (!editable_ || !enabled_) return;
    if (event.keyCode == 36 || event.characters == "\r") {
        endEditing();
        if (action_) {
            Action action = action_;
            action(*this);
        }
        return;
    }
    if (event.keyCode == 51) {
        if (string_.empty()) return;
        size_t cut = string_.size() - 1;
        // Back over UTF-8 continuation bytes to the start of the last character.
        while (cut > 0 && (static_cast<unsigned char>(string_[cut]) & 0xC0) == 0x80) --cut;
        string_.erase(cut);
        userChanged();
        return;
    }
    if (event.characters.empty()) return;
    for (char c : event.characters) {
        if (static_cast<unsigned char>(c) < 0x20) return;
    }
    string_ += event.characters;
    userChanged();
}

void TextField::setStringValue(const std::string& text)
{
    if (string_ == text) return;
    string_ = text;
    changed();
}

void TextField::setFont(const Font& font)
{
    if (font_ == font) return;
    font_ = font;
    changed();
}

void TextField::setTextColor(const Color& color)
{
    if (textColor_ == color) return;
    textColor_ = color;
    changed();
}

void TextField::setAlignment(TextAlignment alignment)
{
    if (alignment_ == alignment) return;
    alignment_ = alignment;
    changed();
}

void TextField::setBordered(bool bordered)
{
    if (bordered_ == bordered) return;
    bordered_ = bordered;
    changed();
}

void TextField::setDrawsBackground(bool draws)
{
    if (drawsBackground_ == draws) return;
    drawsBackground_ = draws;
    changed();
}

void TextField::setBackgroundColor(const Color& color)
{
    if (backgroundColor_ == color) return;
    backgroundColor_ = color;
    changed();
}

Rect TextField::textRect() const
{
    return LineRect(bounds(), alignment_, GraphicsContext::measureText(string_, font_));
}

void TextField::drawRect(GraphicsContext& context, Rect /*dirtyRect*/)
{
    const Rect b = bounds();
    context.saveGState();
    if (drawsBackground_) {
        context.setFillColor(backgroundColor_);
        context.fillRect(b);
    }
    if (bordered_) {
        context.setStrokeColor(Color::rgba(0.6, 0.6, 0.6, 1.0));
        context.setLineWidth(1.0);
        context.addPath(BezierPath::withRect(Rect(b.minX() + 0.5, b.minY() + 0.5, b.width() - 1, b.height() - 1)));
        context.strokePath();
    }
    const bool placeholder = string_.empty() && !placeholder_.empty();
    const std::string& shown = placeholder ? placeholder_ : string_;
    const Font font = placeholder ? placeholderAttributed_.font.value_or(font_) : font_;
    const TextMetrics m = GraphicsContext::measureText(shown, font);
    const Rect line = LineRect(b, alignment_, m);
    context.clipToRect(b);
    context.setFillColor(placeholder ? placeholderAttributed_.foregroundColor.value_or(Color::rgba(0.5, 0.5, 0.5, 1.0))
                                     : textColor_);
    if (!editable_ && shown.find('\n') != std::string::npos) {
        // A label's line breaks set its lines one under the other from the top.
        Rect rest = b;
        size_t start = 0;
        while (start <= shown.size()) {
            const size_t end = std::min(shown.find('\n', start), shown.size());
            const std::string text = shown.substr(start, end - start);
            const TextMetrics lm = GraphicsContext::measureText(text, font);
            const Rect at = LineRect(rest, alignment_, lm);
            context.drawText(text, Point{at.minX(), at.maxY() - lm.ascent}, font);
            rest = Rect(rest.minX(), rest.minY(), rest.width(), rest.height() - lm.lineHeight);
            start = end + 1;
        }
        context.restoreGState();
        return;
    }
    context.drawText(shown, Point{line.minX(), line.maxY() - m.ascent}, font);
    if (editable_ && window() && window()->firstResponder() == this) {
        // The insertion point at the end of the text.
        const double x = placeholder ? line.minX() : line.minX() + m.width;
        context.setFillColor(textColor_);
        context.fillRect(Rect(x + 1, line.minY(), 1, line.height()));
    }
    context.restoreGState();
}

}  // namespace mk
