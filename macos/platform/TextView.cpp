#include "macos/platform/TextView.h"

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Window.h"

namespace mk {

void TextView::changed()
{
    MainThreadChecker::check("TextView::set");
    markNeedsDisplay(bounds());
}

void TextView::setString(const std::string& text)
{
    if (string_ == text) return;
    string_ = text;
    changed();
}

void TextView::setFont(const Font& font)
{
    if (font_ == font) return;
    font_ = font;
    changed();
}

void TextView::setTextColor(const Color& color)
{
    if (textColor_ == color) return;
    textColor_ = color;
    changed();
}

void TextView::setDrawsBackground(bool draws)
{
    if (drawsBackground_ == draws) return;
    drawsBackground_ = draws;
    changed();
}

void TextView::setBackgroundColor(const Color& color)
{
    if (backgroundColor_ == color) return;
    backgroundColor_ = color;
    changed();
}

bool TextView::replace(TextRange range, const std::string& with)
{
    MainThreadChecker::check("TextView::edit");
    if (!editable_) return false;
    const std::vector<TextRange> ranges{range};
    const std::vector<std::string> strings{with};
    if (delegate_ && !delegate_->shouldChangeTextInRanges(*this, ranges, &strings)) return false;
    string_.replace(range.location, range.length, with);
    markNeedsDisplay(bounds());
    if (!editing_) {
        editing_ = true;
        if (delegate_) delegate_->textDidBeginEditing(*this);
    }
    if (delegate_) delegate_->textDidChange(*this);
    return true;
}

bool TextView::insertText(const std::string& text)
{
    if (text.empty()) return false;
    return replace(TextRange{string_.size(), 0}, text);
}

bool TextView::deleteBackward()
{
    if (string_.empty()) return false;
    size_t cut = string_.size() - 1;
    // Back over UTF-8 continuation bytes to the start of the last character.
    while (cut > 0 && (static_cast<unsigned char>(string_[cut]) & 0xC0) == 0x80) --cut;
    return replace(TextRange{cut, string_.size() - cut}, std::string());
}

bool TextView::resignFirstResponder()
{
    if (editing_) {
        editing_ = false;
        if (delegate_) delegate_->textDidEndEditing(*this);
    }
    markNeedsDisplay(bounds());
    return true;
}

void TextView::mouseDown(const Event&) { markNeedsDisplay(bounds()); }

void TextView::keyDown(const Event& event)
{
    if (event.keyCode == 51) {
        deleteBackward();
        return;
    }
    if (event.keyCode == 36 || event.characters == "\r") {
        insertText("\n");
        return;
    }
    for (char c : event.characters) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') return;
    }
    insertText(event.characters);
}

void TextView::drawRect(GraphicsContext& context, Rect /*dirtyRect*/)
{
    const Rect b = bounds();
    context.saveGState();
    context.clipToRect(b);
    if (drawsBackground_) {
        context.setFillColor(backgroundColor_);
        context.fillRect(b);
    }
    context.setFillColor(textColor_);
    double top = b.maxY();
    double caretX = b.minX();
    double caretTop = top;
    size_t start = 0;
    const TextMetrics empty = GraphicsContext::measureText("", font_);
    for (;;) {
        const size_t end = string_.find('\n', start);
        const std::string line =
            string_.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const TextMetrics m = line.empty() ? empty : GraphicsContext::measureText(line, font_);
        const double height = m.lineHeight > 0 ? m.lineHeight : empty.lineHeight;
        if (!line.empty()) context.drawText(line, Point{b.minX(), top - m.ascent}, font_);
        caretX = b.minX() + m.width;
        caretTop = top;
        top -= height;
        // Lines below the bounds are cut anyway.
        if (end == std::string::npos || top < b.minY()) break;
        start = end + 1;
    }
    if (editable_ && window() && window()->firstResponder() == this) {
        context.fillRect(Rect(caretX + 1, caretTop - empty.lineHeight, 1, empty.lineHeight));
    }
    context.restoreGState();
}

}  // namespace mk
