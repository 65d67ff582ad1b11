// A button: title (plain or attributed), image by name, state, and a simulated mouse: mouseDown
// highlights an enabled button, mouseUp releases it and sends the action.
#pragma once

#include <string>

#include "macos/platform/AttributedString.h"
#include "macos/platform/Control.h"

namespace mk {

class Button : public Control {
public:
    enum class Type { MomentaryPushIn, Toggle, Switch };

    explicit Button(Rect frame = Rect());

    std::string title() const { return title_; }
    // A plain title: the attributed title loses its colour.
    void setTitle(const std::string& title);
    // The explicit attributed title, or the plain title in the button's font and alignment.
    AttributedString attributedTitle() const;
    void setAttributedTitle(const AttributedString& title);

    // An image name; "" for none.
    const std::string& image() const { return image_; }
    void setImage(const std::string& name) { image_ = name; }
    int state() const { return state_; }
    void setState(int state) { state_ = state; }
    Type buttonType() const { return type_; }
    void setButtonType(Type type) { type_ = type; }
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered) { bordered_ = bordered; }
    bool isHighlighted() const { return highlighted_; }

    // The view's event-taking forms stay callable beside the button's own.
    using View::mouseDown;
    using View::mouseUp;
    virtual void mouseDown();
    // A release inside the button: toggles toggle and switch buttons, then sends the action.
    virtual void mouseUp();
    void performClick();

private:
    std::string title_;
    std::optional<AttributedString> attributedTitle_;
    std::string image_;
    int state_ = 0;
    Type type_ = Type::MomentaryPushIn;
    bool bordered_ = true;
    bool highlighted_ = false;
};

}  // namespace mk
