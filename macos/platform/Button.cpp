/*
 * Holds a button's titles, images and state, turns mouse presses into actions and draws the
 * result. Setters store their value and then call changed, which checks the thread and marks the
 * whole button for redrawing. A click is a pair: mouseDown sets highlighted_, and mouseUp clears
 * it, flips a two-state button and sends the action; performClick runs the same pair. drawRect
 * paints bezel, image and title in that order from the same fields.
 */
#include "macos/platform/Button.h"

#include <algorithm>

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/Image.h"
#include "macos/platform/MainThreadChecker.h"

namespace mk {

Button::Button(Rect frame) : Control(frame) { setAlignment(TextAlignment::Center); }

void Button::changed(const char* api)
{
    MainThreadChecker::check(api);
    markNeedsDisplay(bounds());
}

void Button::setTitle(const std::string& title)
{
    title_ = title;
    // attributedTitle prefers the attributed form, so an old one left in place would hide the new
    // plain title.
    attributedTitle_.reset();
    changed("Button::setTitle");
}

AttributedString Button::attributedTitle() const
{
    if (attributedTitle_) return *attributedTitle_;
    // Built afresh on each call, so later changes of font or alignment show up. The colour stays
    // absent and is left to titleDrawingColor.
    return AttributedString{title_, font(), std::nullopt, alignment()};
}

void Button::setAttributedTitle(const AttributedString& title)
{
    attributedTitle_ = title;
    // Keeps the plain title in step with the attributed text.
    title_ = title.text;
    changed("Button::setAttributedTitle");
}

void Button::setImage(const std::string& name)
{
    if (image_ == name) return;
    image_ = name;
    changed("Button::setImage");
}

void Button::setAlternateImage(const std::string& name)
{
    if (alternateImage_ == name) return;
    alternateImage_ = name;
    changed("Button::setAlternateImage");
}

void Button::setImagePosition(ImagePosition position)
{
    imagePosition_ = position;
    changed("Button::setImagePosition");
}

void Button::setState(int state)
{
    if (state_ == state) return;
    state_ = state;
    changed("Button::setState");
}

void Button::mouseDown()
{
    if (!isEnabled()) return;
    highlighted_ = true;
    markNeedsDisplay(bounds());
}

void Button::mouseUp()
{
    // Without a press that took hold there is nothing to release. This also makes performClick on
    // a disabled button do nothing, since mouseDown returned early.
    if (!highlighted_) return;
    highlighted_ = false;
    markNeedsDisplay(bounds());
    // Checked after the highlight is cleared: a button disabled between press and release sends
    // nothing, yet does not stay drawn as pressed.
    if (!isEnabled()) return;
    // Flipped before the action goes out, so its receiver already reads the new state. Any state
    // other than 0 turns to 0.
    if (type_ != Type::MomentaryPushIn) setState(state_ ? 0 : 1);
    sendAction();
}

void Button::performClick()
{
    mouseDown();
    mouseUp();
}

void Button::mouseDown(const Event&) { mouseDown(); }

void Button::mouseUp(const Event& event)
{
    // The event is in window coordinates and the bounds are the button's own, so the point is
    // converted first.
    if (bounds().contains(convertPointFromWindow(event.locationInWindow))) {
        mouseUp();
        return;
    }
    // Released outside: the press is dropped, with no change of state and no action.
    highlighted_ = false;
    markNeedsDisplay(bounds());
}

Color Button::titleDrawingColor(const AttributedString& title) const
{
    // Without a colour of its own the title is the control text of the bezel it sits on: light on the
    // kit's dark bezel, dark where there is none.
    return title.foregroundColor.value_or(bordered_ ? Color::white() : Color::black());
}

void Button::drawRect(GraphicsContext& context, Rect)
{
    const Rect b = bounds();
    if (bordered_) {
        // A two-state button shows its state as the system does: on in the accent colour.
        const bool on = type_ != Type::MomentaryPushIn && state_ != 0;
        Color bezel = highlighted_ ? Color::rgba(0.30, 0.32, 0.36) : Color::rgba(0.22, 0.23, 0.26);
        if (on) bezel = highlighted_ ? Color::rgba(0.0, 0.33, 0.78) : Color::rgba(0.0, 0.40, 0.90);
        context.setFillColor(bezel);
        context.addPath(BezierPath::withRoundedRect(b.insetBy(0.5, 0.5), 5, 5));
        context.fillPath(WindingRule::NonZero);
    }
    const std::string& name = (state_ && !alternateImage_.empty()) ? alternateImage_ : image_;
    const Image picture = Image::named(name);
    double textLeft = b.minX();
    if (!picture.isEmpty()) {
        Size s = picture.size();
        // Shrinks to fit and never enlarges: a 64 x 32 picture in a 32 x 32 button gets min(1,
        // 0.5, 1) = 0.5 and is drawn 32 x 16, with 8 free above and below.
        const double f = std::min({1.0, b.width() / s.width, b.height() / s.height});
        s = Size{s.width * f, s.height * f};
        Rect at(b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height);
        if (imagePosition_ == ImagePosition::ImageLeft) {
            at.origin.x = b.minX();
            // With a 20 wide picture in a 100 wide button starting at 0, the text starts at 26 and
            // has 74 left.
            textLeft = at.maxX() + 6;
        }
        context.drawImage(picture, at, isEnabled() ? 1.0 : 0.5);
    }
    if (imagePosition_ == ImagePosition::ImageOnly) return;
    const AttributedString title = attributedTitle();
    if (title.text.empty()) return;
    const Font f = title.font.value_or(font());
    const TextMetrics m = GraphicsContext::measureText(title.text, f);
    const Rect area(textLeft, b.minY(), b.maxX() - textLeft, b.height());
    double x = area.minX();
    // Beside a left image the title follows the picture, whatever alignment it carries itself.
    const TextAlignment align = imagePosition_ == ImagePosition::ImageLeft
                                    ? TextAlignment::Left
                                    : title.alignment.value_or(alignment());
    // A title wider than its area gets a start left of it here; the clip below keeps it from being
    // drawn outside the button.
    if (align == TextAlignment::Center) x = area.midX() - m.width / 2;
    if (align == TextAlignment::Right) x = area.maxX() - m.width;
    context.saveGState();
    context.clipToRect(b);
    Color color = titleDrawingColor(title);
    // Scales the colour's own alpha, so a title that is already translucent fades further: 0.6
    // becomes 0.3.
    if (!isEnabled()) color = color.withAlpha(color.alpha * 0.5);
    context.setFillColor(color);
    // The line centred on the button's middle.
    context.drawText(title.text, Point{x, b.midY() - (m.ascent - m.descent) / 2}, f);
    context.restoreGState();
}

}  // namespace mk
