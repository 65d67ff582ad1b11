// A blank-screen colour: the stored colour type (1 to 10) and the colour it stands for.
#pragma once

#include <cstdint>

#include "macos/platform/Color.h"

class ColorModel {
public:
    // The system's standard named colours; any other type is clear.
    static mk::Color colorFromColorType(uint64_t type);

    uint64_t emptyColorType() const { return emptyColorType_; }
    void setEmptyColorType(uint64_t type);
    const mk::Color& color() const { return color_; }
    void setColor(const mk::Color& color) { color_ = color; }

private:
    uint64_t emptyColorType_ = 0;
    mk::Color color_ = mk::Color::clear();
};
