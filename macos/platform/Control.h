// A control: a view with an enabled state, an action (the target/action pair as one callable), a font
// and a text alignment.
#pragma once

#include <functional>

#include "macos/platform/Font.h"
#include "macos/platform/TextAlignment.h"
#include "macos/platform/View.h"

namespace mk {

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    explicit Control(Rect frame = Rect()) : View(frame) {}

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    void setAction(Action action) { action_ = std::move(action); }
    bool hasAction() const { return static_cast<bool>(action_); }
    // Calls the action; false when there is none.
    bool sendAction();

    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment) { alignment_ = alignment; }
    Font font() const { return font_; }
    void setFont(const Font& font) { font_ = font; }

private:
    bool enabled_ = true;
    Action action_;
    TextAlignment alignment_ = TextAlignment::Natural;
    Font font_ = Font::systemFont(13.0);
};

}  // namespace mk
