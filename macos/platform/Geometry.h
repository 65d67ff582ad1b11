// Points, sizes and rectangles in global screen coordinates: origin at the bottom left of screen 0,
// y growing upwards, as the window server gives them.
#pragma once

namespace mk {

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0.0;
    double height = 0.0;
    bool operator==(const Size&) const = default;
};

// NSEdgeInsets, in points.
struct EdgeInsets {
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width * 0.5; }
    double midY() const { return origin.y + size.height * 0.5; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool isEmpty() const { return size.width <= 0.0 || size.height <= 0.0; }
    // Half-open on both axes, like the window server's own point-in-rect test.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool operator==(const Rect&) const = default;

    // NSUnionRect: an empty rectangle adds nothing.
    Rect unionWith(const Rect& o) const
    {
        if (o.isEmpty()) return *this;
        if (isEmpty()) return o;
        const double x0 = minX() < o.minX() ? minX() : o.minX();
        const double y0 = minY() < o.minY() ? minY() : o.minY();
        const double x1 = maxX() > o.maxX() ? maxX() : o.maxX();
        const double y1 = maxY() > o.maxY() ? maxY() : o.maxY();
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // NSIntersectionRect: the zero rectangle when they do not overlap.
    Rect intersection(const Rect& o) const
    {
        const double x0 = minX() > o.minX() ? minX() : o.minX();
        const double y0 = minY() > o.minY() ? minY() : o.minY();
        const double x1 = maxX() < o.maxX() ? maxX() : o.maxX();
        const double y1 = maxY() < o.maxY() ? maxY() : o.maxY();
        if (x1 <= x0 || y1 <= y0) return Rect();
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
    Rect offsetBy(double dx, double dy) const
    {
        return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
    }
    Rect insetBy(double dx, double dy) const
    {
        return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
    }
};

}  // namespace mk
