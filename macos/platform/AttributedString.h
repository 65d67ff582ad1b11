// A text with the attributes the program sets on control titles: font, colour, paragraph alignment.
// An attribute that is absent falls back to the control's own.
#pragma once

#include <optional>
#include <string>

#include "macos/platform/Color.h"
#include "macos/platform/Font.h"
#include "macos/platform/TextAlignment.h"

namespace mk {

struct AttributedString {
    std::string text;
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<TextAlignment> alignment;

    bool operator==(const AttributedString&) const = default;
};

}  // namespace mk
