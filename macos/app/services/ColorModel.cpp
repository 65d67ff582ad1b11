/*
 * Maps a colour type to a fixed RGBA value and keeps the last type set beside its colour.
 */
#include "macos/app/services/ColorModel.h"

mk::Color ColorModel::colorFromColorType(uint64_t type)
{
    switch (type) {
    case 1: return mk::Color::black();
    case 2: return mk::Color::white();
    case 3: return mk::Color::rgba(1.0, 0.0, 0.0);
    case 4: return mk::Color::rgba(1.0, 0.5, 0.0);
    case 5: return mk::Color::rgba(0.0, 0.0, 1.0);
    case 6: return mk::Color::rgba(0.5, 0.0, 0.5);
    case 7: return mk::Color::rgba(1.0, 45.0 / 255.0, 85.0 / 255.0);  // system pink, light look
    case 8: return mk::Color::rgba(0.0, 1.0, 1.0);
    case 9: return mk::Color::rgba(0.6, 0.4, 0.2);
    case 10: return mk::Color::rgba(1.0, 1.0, 0.0);
    default: return mk::Color::clear();
    }
}

// Type and colour change together: 4 gives orange, while 0 or 11 is stored as given with a clear
// colour. setColor changes the colour alone.
void ColorModel::setEmptyColorType(uint64_t type)
{
    emptyColorType_ = type;
    color_ = colorFromColorType(type);
}
