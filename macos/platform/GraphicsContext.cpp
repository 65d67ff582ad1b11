#include "macos/platform/GraphicsContext.h"

#include <cairo.h>

#include <cmath>

namespace mk {

namespace {

GraphicsContext* g_current = nullptr;

void SetPath(cairo_t* cr, const BezierPath& path)
{
    cairo_new_path(cr);
    for (const BezierPath::Element& e : path.elements()) {
        switch (e.kind) {
            case BezierPath::Element::Move:
                cairo_move_to(cr, e.points[0].x, e.points[0].y);
                break;
            case BezierPath::Element::Line:
                cairo_line_to(cr, e.points[0].x, e.points[0].y);
                break;
            case BezierPath::Element::Curve:
                cairo_curve_to(cr, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y, e.points[0].x,
                               e.points[0].y);
                break;
            case BezierPath::Element::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

cairo_fill_rule_t Rule(WindingRule rule)
{
    return rule == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

}  // namespace

GraphicsContext::GraphicsContext(const Image& target)
{
    // A picture that could not be made still gets a context; drawing into it does nothing.
    static cairo_surface_t* nowhere = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cr_ = cairo_create(target.surface() ? target.surface() : nowhere);
    if (!target.surface()) {
        cairo_rectangle(cr_, 0, 0, 0, 0);
        cairo_clip(cr_);
    }
    cairo_translate(cr_, 0, target.pixelHeight());
    cairo_scale(cr_, target.scale(), -target.scale());
}

GraphicsContext::~GraphicsContext()
{
    cairo_surface_flush(cairo_get_target(cr_));
    cairo_destroy(cr_);
}

GraphicsContext* GraphicsContext::current() { return g_current; }

void GraphicsContext::saveGState() { cairo_save(cr_); }

void GraphicsContext::restoreGState() { cairo_restore(cr_); }

void GraphicsContext::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }

void GraphicsContext::setFillColor(const Color& color) { fill_ = color; }

void GraphicsContext::setStrokeColor(const Color& color) { stroke_ = color; }

void GraphicsContext::setLineWidth(double width) { cairo_set_line_width(cr_, width); }

double GraphicsContext::lineWidth() const { return cairo_get_line_width(cr_); }

void GraphicsContext::addPath(const BezierPath& path) { SetPath(cr_, path); }

void GraphicsContext::clip(WindingRule rule)
{
    cairo_set_fill_rule(cr_, Rule(rule));
    cairo_clip(cr_);
}

void GraphicsContext::fillPath(WindingRule rule)
{
    cairo_set_fill_rule(cr_, Rule(rule));
    cairo_set_source_rgba(cr_, fill_.red, fill_.green, fill_.blue, fill_.alpha);
    cairo_fill(cr_);
}

void GraphicsContext::strokePath()
{
    cairo_set_source_rgba(cr_, stroke_.red, stroke_.green, stroke_.blue, stroke_.alpha);
    cairo_stroke(cr_);
}

void GraphicsContext::clipToRect(Rect r)
{
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
    cairo_clip(cr_);
}

void GraphicsContext::fillRect(Rect r)
{
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
    cairo_set_source_rgba(cr_, fill_.red, fill_.green, fill_.blue, fill_.alpha);
    cairo_fill(cr_);
}

void GraphicsContext::clearRect(Rect r)
{
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void GraphicsContext::drawImage(const Image& image, Rect r, double alpha)
{
    if (image.isEmpty() || r.isEmpty() || alpha <= 0) return;
    cairo_save(cr_);
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
    cairo_clip(cr_);
    // Picture rows run from the top: flip back inside the rectangle.
    cairo_translate(cr_, r.minX(), r.maxY());
    cairo_scale(cr_, r.width() / image.pixelWidth(), -r.height() / image.pixelHeight());
    cairo_set_source_surface(cr_, image.surface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr_);
    // Edges are held, not faded into transparency, when the picture is scaled.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    if (alpha >= 1.0) {
        cairo_paint(cr_);
    } else {
        cairo_paint_with_alpha(cr_, alpha);
    }
    cairo_restore(cr_);
}

ContextScope::ContextScope(GraphicsContext& context) : previous_(g_current) { g_current = &context; }

ContextScope::~ContextScope() { g_current = previous_; }

}  // namespace mk
