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

    // NSCellImagePosition, as far as the program places pictures.
    enum class ImagePosition { ImageOnly, ImageLeft, ImageOverlaps };

    // An image name; "" for none.
    const std::string& image() const { return image_; }
    void setImage(const std::string& name);
    // Shown instead of the image while the state is on (two-state buttons).
    const std::string& alternateImage() const { return alternateImage_; }
    void setAlternateImage(const std::string& name);
    ImagePosition imagePosition() const { return imagePosition_; }
    void setImagePosition(ImagePosition position);
    int state() const { return state_; }
    void setState(int state);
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

    // The window's events: a press highlights, a release over the button clicks, elsewhere lets go.
    void mouseDown(const Event& event) override;
    void mouseUp(const Event& event) override;
    void drawRect(GraphicsContext& context, Rect dirtyRect) override;

protected:
    // The colour the title is drawn in: the attributed title's own, else black.
    virtual Color titleDrawingColor(const AttributedString& title) const;

private:
    std::string title_;
    std::optional<AttributedString> attributedTitle_;
    void changed(const char* api);

    std::string image_;
    std::string alternateImage_;
    ImagePosition imagePosition_ = ImagePosition::ImageOverlaps;
    int state_ = 0;
    Type type_ = Type::MomentaryPushIn;
    bool bordered_ = true;
    bool highlighted_ = false;
};

}  // namespace mk
