// The settings pages' button: a title in a colour of the caller's, and a picture and cursor that
// change while the pointer is over it, with a block told of each entry and exit.
#pragma once

#include <functional>
#include <string>

#include "macos/app/windows/StyledButton.h"
#include "macos/platform/Color.h"

class MyButton : public StyledButton {
public:
    // Yes when the pointer enters, no when it leaves.
    using MouseActionBlock = std::function<void(bool entered)>;
    // Entered-and-exited, moved, cursor update, active when first responder, in the key window, in the
    // active app and always, assume inside, in the visible rectangle, during drags.
    static constexpr uint64_t kTrackingOptions = 2039;

    using StyledButton::StyledButton;

    // A blank title's attributes carry the text, in the colour and centred.
    void title(const std::string& text, const mk::Color& color);
    void titleColor(const mk::Color& color) { title(StyledButton::title(), color); }

    const MouseActionBlock& mouseActionBlock() const { return mouseActionBlock_; }
    void setMouseActionBlock(MouseActionBlock block) { mouseActionBlock_ = std::move(block); }
    const std::string& backgroundImageNormal() const { return backgroundImageNormal_; }
    // Shown at once when there is one.
    void setBackgroundImageNormal(const std::string& name);
    const std::string& backgroundImageHighlight() const { return backgroundImageHighlight_; }
    void setBackgroundImageHighlight(const std::string& name) { backgroundImageHighlight_ = name; }

    void viewWillMoveToWindow(mk::Window* window) override;
    void mouseEntered(const mk::Event& event) override;
    void mouseExited(const mk::Event& event) override;

private:
    MouseActionBlock mouseActionBlock_;
    std::string backgroundImageNormal_;
    std::string backgroundImageHighlight_;
};
