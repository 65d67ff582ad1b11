// A path of lines and cubic curves (NSBezierPath / CGPath) in the coordinates of whoever draws it.
#pragma once

#include <vector>

#include "macos/platform/Geometry.h"

typedef struct _cairo cairo_t;

namespace mk {

enum class WindingRule { NonZero, EvenOdd };

class BezierPath {
public:
    struct Element {
        enum Kind { Move, Line, Curve, Close };
        Kind kind = Move;
        // Move and Line: points[0]; Curve: end, first control point, second control point.
        Point points[3];
    };

    static BezierPath withRect(Rect rect);
    static BezierPath withOvalInRect(Rect rect);
    // NSBezierPath bezierPathWithRoundedRect:xRadius:yRadius:, radii held at half the sides.
    static BezierPath withRoundedRect(Rect rect, double xRadius, double yRadius);

    void moveTo(Point p);
    void lineTo(Point p);
    // NSBezierPath's order: the end point, then the two control points.
    void curveTo(Point end, Point control1, Point control2);
    void close();
    void appendPath(const BezierPath& other);
    void removeAllPoints() { elements_.clear(); }

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // The box of every point, control points included (NSBezierPath's controlPointBounds).
    Rect controlPointBounds() const;
    // Inside by the winding rule.
    bool containsPoint(Point p) const;
    // Every point a number within the range a picture can hold (no NaN, no infinity).
    bool isDrawable() const;
    // Appends the elements to cairo's current path: drawing and hit testing set a path the same way.
    // A path that is not drawable appends nothing: its points would turn into stray lines.
    void appendTo(cairo_t* cr) const;

    WindingRule windingRule() const { return windingRule_; }
    void setWindingRule(WindingRule rule) { windingRule_ = rule; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width) { lineWidth_ = width; }

private:
    std::vector<Element> elements_;
    WindingRule windingRule_ = WindingRule::NonZero;
    double lineWidth_ = 1.0;
};

}  // namespace mk
