// The program's push button: a coloured title, and a pair of image names that swap the picture while
// the button is pressed. Every push button of the program is one of these.
#pragma once

#include <string>

#include "macos/platform/Button.h"
#include "macos/platform/Color.h"

class StyledButton : public mk::Button {
public:
    explicit StyledButton(mk::Rect frame = mk::Rect()) : mk::Button(frame) {}

    // Recolours the current title; text, font and alignment stay.
    void setTitleColor(const mk::Color& color);

    const std::string& normalImage() const { return normalImage_; }
    void setNormalImage(const std::string& name) { normalImage_ = name; }
    const std::string& highlightImage() const { return highlightImage_; }
    void setHighlightImage(const std::string& name) { highlightImage_ = name; }

    void mouseDown() override;
    void mouseUp() override;

private:
    std::string normalImage_;
    std::string highlightImage_;
};
