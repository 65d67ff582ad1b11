// An RGBA colour, components 0..1.
#pragma once

namespace mk {

struct Color {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    static Color rgba(double r, double g, double b, double a = 1.0) { return Color{r, g, b, a}; }
    static Color white() { return Color{1.0, 1.0, 1.0, 1.0}; }
    static Color black() { return Color{0.0, 0.0, 0.0, 1.0}; }
    static Color clear() { return Color{0.0, 0.0, 0.0, 0.0}; }
    static Color redColor() { return Color{1.0, 0.0, 0.0, 1.0}; }
    static Color greenColor() { return Color{0.0, 1.0, 0.0, 1.0}; }
    static Color blueColor() { return Color{0.0, 0.0, 1.0, 1.0}; }
    Color withAlpha(double a) const { return Color{red, green, blue, a}; }
    bool operator==(const Color&) const = default;
};

}  // namespace mk
