#include "macos/platform/TextField.h"

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"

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
    const TextMetrics m = GraphicsContext::measureText(string_, font_);
    const Rect line = LineRect(b, alignment_, m);
    context.clipToRect(b);
    context.setFillColor(textColor_);
    context.drawText(string_, Point{line.minX(), line.maxY() - m.ascent}, font_);
    context.restoreGState();
}

}  // namespace mk
