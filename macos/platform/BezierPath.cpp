/*
 * Stores a path as a list of move, line, curve and close elements and replays that list into
 * cairo. The shape factories build their outlines with the same moveTo, lineTo, curveTo and close
 * that callers use. appendTo turns the elements into cairo calls once isDrawable has accepted
 * them, and containsPoint goes through it too, so a hit test sees the outline that is drawn. The
 * bounds come from the elements alone, without cairo.
 */
#include "macos/platform/BezierPath.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace mk {

BezierPath BezierPath::withRect(Rect r)
{
    BezierPath path;
    path.moveTo(Point{r.minX(), r.minY()});
    path.lineTo(Point{r.maxX(), r.minY()});
    path.lineTo(Point{r.maxX(), r.maxY()});
    path.lineTo(Point{r.minX(), r.maxY()});
    path.close();
    return path;
}

BezierPath BezierPath::withOvalInRect(Rect r)
{
    // Four quarter arcs, each a cubic with the usual 0.5523 handle.
    constexpr double k = 0.5522847498;
    const double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    BezierPath path;
    path.moveTo(Point{cx + rx, cy});
    // For a 100 x 100 rect at the origin this arc runs from (100, 50) to (50, 100) with control
    // points (100, 77.6) and (77.6, 100). Each later arc starts where the one before ended, so
    // their order matters.
    path.curveTo(Point{cx, cy + ry}, Point{cx + rx, cy + k * ry}, Point{cx + k * rx, cy + ry});
    path.curveTo(Point{cx - rx, cy}, Point{cx - k * rx, cy + ry}, Point{cx - rx, cy + k * ry});
    path.curveTo(Point{cx, cy - ry}, Point{cx - rx, cy - k * ry}, Point{cx - k * rx, cy - ry});
    path.curveTo(Point{cx + rx, cy}, Point{cx + k * rx, cy - ry}, Point{cx + rx, cy - k * ry});
    path.close();
    return path;
}

BezierPath BezierPath::withRoundedRect(Rect r, double xRadius, double yRadius)
{
    // A radius that is no number rounds nothing.
    const double rx = std::isnan(xRadius) ? 0.0 : std::clamp(xRadius, 0.0, std::max(0.0, r.width() / 2));
    // Each axis is limited on its own: a 100 x 20 rect with radii 15 gets rx 15 and ry 10, and its
    // upright edges shrink to nothing. The inner max keeps the upper limit from falling below 0
    // for a negative side, which std::clamp does not allow.
    const double ry = std::isnan(yRadius) ? 0.0 : std::clamp(yRadius, 0.0, std::max(0.0, r.height() / 2));
    if (rx <= 0 || ry <= 0) return withRect(r);
    constexpr double k = 0.5522847498;
    BezierPath path;
    path.moveTo(Point{r.minX() + rx, r.minY()});
    path.lineTo(Point{r.maxX() - rx, r.minY()});
    // Both control points lie on the edges, k of the way from the arc's end towards the square
    // corner. With rx 10 the first one is at maxX - 10 + 5.5, about 4.5 short of the corner.
    path.curveTo(Point{r.maxX(), r.minY() + ry}, Point{r.maxX() - rx + k * rx, r.minY()},
                 Point{r.maxX(), r.minY() + ry - k * ry});
    path.lineTo(Point{r.maxX(), r.maxY() - ry});
    path.curveTo(Point{r.maxX() - rx, r.maxY()}, Point{r.maxX(), r.maxY() - ry + k * ry},
                 Point{r.maxX() - rx + k * rx, r.maxY()});
    path.lineTo(Point{r.minX() + rx, r.maxY()});
    path.curveTo(Point{r.minX(), r.maxY() - ry}, Point{r.minX() + rx - k * rx, r.maxY()},
                 Point{r.minX(), r.maxY() - ry + k * ry});
    path.lineTo(Point{r.minX(), r.minY() + ry});
    path.curveTo(Point{r.minX() + rx, r.minY()}, Point{r.minX(), r.minY() + ry - k * ry},
                 Point{r.minX() + rx - k * rx, r.minY()});
    path.close();
    return path;
}

void BezierPath::moveTo(Point p) { elements_.push_back(Element{Element::Move, {p, {}, {}}}); }

void BezierPath::lineTo(Point p) { elements_.push_back(Element{Element::Line, {p, {}, {}}}); }

void BezierPath::curveTo(Point end, Point control1, Point control2)
{
    elements_.push_back(Element{Element::Curve, {end, control1, control2}});
}

void BezierPath::close() { elements_.push_back(Element{Element::Close, {}}); }

void BezierPath::appendPath(const BezierPath& other)
{
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

Rect BezierPath::controlPointBounds() const
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Element& e : elements_) {
        // A Close has no point of its own, so its unused slots must not enter the box. A curve
        // counts its control points, which can make the box larger than the visible curve.
        const int n = e.kind == Element::Curve ? 3 : (e.kind == Element::Close ? 0 : 1);
        for (int i = 0; i < n; ++i) {
            const Point p = e.points[i];
            // The first point seeds all four limits; starting from 0 would pull the origin into
            // the box of a path that lies away from it. A path without points keeps the zeros and
            // gives an empty rect at the origin.
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool BezierPath::isDrawable() const
{
    // Cairo keeps coordinates in 24.8 fixed point; far beyond any screen they wrap round.
    constexpr double kFar = 1e6;
    for (const Element& e : elements_) {
        for (const Point& p : e.points) {
            // Written as a negated <= because every comparison with NaN is false: a NaN fails
            // here, while a plain > test would let it through.
            if (!(std::fabs(p.x) <= kFar) || !(std::fabs(p.y) <= kFar)) return false;
        }
    }
    return true;
}

void BezierPath::appendTo(cairo_t* cr) const
{
    if (!isDrawable()) return;
    for (const Element& e : elements_) {
        switch (e.kind) {
            case Element::Move:
                cairo_move_to(cr, e.points[0].x, e.points[0].y);
                break;
            case Element::Line:
                cairo_line_to(cr, e.points[0].x, e.points[0].y);
                break;
            case Element::Curve:
                // The element holds the end point first, but cairo wants it last, after the two
                // control points.
                cairo_curve_to(cr, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y, e.points[0].x,
                               e.points[0].y);
                break;
            case Element::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

bool BezierPath::containsPoint(Point p) const
{
    // A throw-away 1 x 1 context answers cairo's own fill test.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    // A path that is not drawable adds nothing here, so no point is inside it.
    appendTo(cr);
    cairo_set_fill_rule(
        cr, windingRule_ == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // cairo_in_fill looks at the path alone and ignores the surface's size and the clip, so points
    // far outside the single pixel are answered too.
    const bool inside = cairo_in_fill(cr, p.x, p.y);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return inside;
}

}  // namespace mk
