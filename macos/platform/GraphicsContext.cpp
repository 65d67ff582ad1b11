#include "macos/platform/GraphicsContext.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>

#include "core/KMBSanitizers.h"
#include "macos/platform/IcuText.h"

namespace mk {

namespace {

GraphicsContext* g_current = nullptr;

cairo_fill_rule_t Rule(WindingRule rule)
{
    return rule == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// The faces the kit ships (copied from the build machine's font package at build time), so text
// sets the same on every machine. Loaded once; null when the file is not there.
struct BundledFaces {
    FT_Library library = nullptr;
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;

    BundledFaces()
    {
        if (FT_Init_FreeType(&library) != 0) return;
        regular = Load("/DejaVuSans.ttf");
        bold = Load("/DejaVuSans-Bold.ttf");
    }
    cairo_font_face_t* Load(const char* file)
    {
        FT_Face face = nullptr;
        const std::string path = std::string(NELVA_KIT_FONT_DIR) + file;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
        // The faces live as long as the program; cairo locks each while it sets glyphs.
        return cairo_ft_font_face_create_for_ft_face(face, 0);
    }
};

const BundledFaces& Faces()
{
    static const BundledFaces faces;
    return faces;
}

// The system font is the bundled sans-serif face; "-Bold" names its bold weight. Other names go
// to the machine's fonts.
void SelectFont(cairo_t* cr, const Font& font)
{
    const bool bold = font.name.size() >= 5 && font.name.compare(font.name.size() - 5, 5, "-Bold") == 0;
    std::string family = font.name;
    if (bold) family.resize(family.size() - 5);
    cairo_font_face_t* bundled = nullptr;
    if (family.empty() || family == "System") {
        bundled = bold ? Faces().bold : Faces().regular;
        family = "sans-serif";
    }
    if (bundled) {
        cairo_set_font_face(cr, bundled);
    } else {
        cairo_select_font_face(cr, family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    cairo_set_font_size(cr, font.size > 0 ? font.size : 0.0);
}

TextMetrics Measure(cairo_t* cr, const std::string& text)
{
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    TextMetrics m;
    m.width = te.x_advance;
    m.ascent = fe.ascent;
    m.descent = fe.descent;
    m.lineHeight = fe.height;
    return m;
}

bool Finite(double v) { return std::isfinite(v); }
bool Finite(Point p) { return Finite(p.x) && Finite(p.y); }
bool Finite(Rect r) { return Finite(r.origin) && Finite(r.size.width) && Finite(r.size.height); }

// A colour with a component that is no number is drawn as nothing.
Color Drawable(const Color& c)
{
    if (!Finite(c.red) || !Finite(c.green) || !Finite(c.blue) || !Finite(c.alpha)) return Color::clear();
    return c;
}

// The text up to its first line break: a label shows one line.
std::string FirstLine(const std::string& text)
{
    const size_t end = text.find_first_of("\r\n");
    return detail::ValidUtf8(end == std::string::npos ? text : text.substr(0, end));
}

}  // namespace

GraphicsContext::GraphicsContext(const Image& target)
{
    // A picture that could not be made still gets a context; drawing into it does nothing.
    static cairo_surface_t* nowhere = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cr_ = cairo_create(target.surface() ? target.surface() : nowhere);
    if (!target.surface()) {
        cairo_rectangle(cr_, 0, 0, 0, 0);
        recordClip();
        cairo_clip(cr_);
    }
    cairo_translate(cr_, 0, target.pixelHeight());
    cairo_scale(cr_, target.scale(), -target.scale());
}

GraphicsContext::GraphicsContext(GraphicsContext& parent, Isolated)
    : cr_(cairo_create(cairo_get_group_target(parent.cr_))),
      fill_(parent.fill_),
      stroke_(parent.stroke_),
      clips_(parent.clips_)
{
    for (const Clip& c : clips_) {
        cairo_matrix_t m;
        cairo_matrix_init(&m, c.matrix[0], c.matrix[1], c.matrix[2], c.matrix[3], c.matrix[4], c.matrix[5]);
        cairo_set_matrix(cr_, &m);
        cairo_new_path(cr_);
        cairo_append_path(cr_, c.path.get());
        cairo_set_fill_rule(cr_, static_cast<cairo_fill_rule_t>(c.rule));
        cairo_clip(cr_);
    }
    cairo_matrix_t m;
    cairo_get_matrix(parent.cr_, &m);
    cairo_set_matrix(cr_, &m);
    cairo_set_line_width(cr_, cairo_get_line_width(parent.cr_));
    cairo_set_fill_rule(cr_, cairo_get_fill_rule(parent.cr_));
    cairo_set_operator(cr_, cairo_get_operator(parent.cr_));
    // A parent that has failed already lends nothing to draw on.
    if (!parent.isValid()) {
        cairo_rectangle(cr_, 0, 0, 0, 0);
        cairo_clip(cr_);
    }
}

GraphicsContext::~GraphicsContext()
{
    cairo_surface_flush(cairo_get_target(cr_));
    cairo_destroy(cr_);
}

GraphicsContext* GraphicsContext::current() { return g_current; }

bool GraphicsContext::isValid() const { return cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

void GraphicsContext::saveGState()
{
    cairo_save(cr_);
    saved_.push_back(clips_.size());
}

void GraphicsContext::restoreGState()
{
    // A restore without its save would put cairo in its error state.
    if (saved_.empty()) return;
    cairo_restore(cr_);
    clips_.resize(saved_.back());
    saved_.pop_back();
}

void GraphicsContext::translate(double dx, double dy)
{
    if (Finite(dx) && Finite(dy)) cairo_translate(cr_, dx, dy);
}

void GraphicsContext::setFillColor(const Color& color) { fill_ = Drawable(color); }

void GraphicsContext::setStrokeColor(const Color& color) { stroke_ = Drawable(color); }

void GraphicsContext::setLineWidth(double width)
{
    if (Finite(width)) cairo_set_line_width(cr_, width);
}

void GraphicsContext::recordClip()
{
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    Clip c{{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0},
           std::shared_ptr<cairo_path_t>(cairo_copy_path(cr_), cairo_path_destroy),
           static_cast<int>(cairo_get_fill_rule(cr_))};
    clips_.push_back(std::move(c));
}

double GraphicsContext::lineWidth() const { return cairo_get_line_width(cr_); }

void GraphicsContext::addPath(const BezierPath& path)
{
    cairo_new_path(cr_);
    path.appendTo(cr_);
}

void GraphicsContext::clip(WindingRule rule)
{
    cairo_set_fill_rule(cr_, Rule(rule));
    recordClip();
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
    cairo_new_path(cr_);
    // A rectangle that is no number leaves nothing to draw in.
    if (!Finite(r)) r = Rect();
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    recordClip();
    cairo_clip(cr_);
}

void GraphicsContext::fillRect(Rect r)
{
    if (!Finite(r)) return;
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
    cairo_set_source_rgba(cr_, fill_.red, fill_.green, fill_.blue, fill_.alpha);
    cairo_fill(cr_);
}

void GraphicsContext::clearRect(Rect r)
{
    if (!Finite(r)) return;
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
    cairo_fill(cr_);
    cairo_restore(cr_);
}

namespace {

// One part of a picture (pixels, rows from the top) into a rectangle of the context; its edges are
// held, not blended with the neighbouring parts.
void DrawPart(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, Rect to,
              double alpha)
{
    if (sw <= 0 || sh <= 0 || to.width() <= 0 || to.height() <= 0) return;
    cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    cairo_save(cr);
    cairo_rectangle(cr, to.minX(), to.minY(), to.width(), to.height());
    cairo_clip(cr);
    cairo_translate(cr, to.minX(), to.maxY());
    cairo_scale(cr, to.width() / sw, -to.height() / sh);
    cairo_set_source_surface(cr, part, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

// A picture with cap insets, in nine parts as the system stretches one: corners at their size
// (shrunk alike when the rectangle is smaller than both caps), edges along their side, the middle
// both ways.
void DrawSliced(cairo_t* cr, const Image& image, Rect r, double alpha)
{
    const EdgeInsets& e = image.capInsets();
    const Size points = image.size();
    const double px = image.pixelWidth() / points.width, py = image.pixelHeight() / points.height;
    const double fx = e.left + e.right > r.width() ? r.width() / (e.left + e.right) : 1.0;
    const double fy = e.top + e.bottom > r.height() ? r.height() / (e.top + e.bottom) : 1.0;
    const double left = e.left * fx, right = e.right * fx, top = e.top * fy, bottom = e.bottom * fy;
    // Columns and rows: source pixels and destination points. Rows run top to bottom in the picture
    // and from the rectangle's top downwards in the context.
    const double sxs[4] = {0, std::round(e.left * px), image.pixelWidth() - std::round(e.right * px),
                           static_cast<double>(image.pixelWidth())};
    const double sys[4] = {0, std::round(e.top * py), image.pixelHeight() - std::round(e.bottom * py),
                           static_cast<double>(image.pixelHeight())};
    const double dxs[4] = {r.minX(), r.minX() + left, r.maxX() - right, r.maxX()};
    const double dys[4] = {r.maxY(), r.maxY() - top, r.minY() + bottom, r.minY()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect to(dxs[col], dys[row + 1], dxs[col + 1] - dxs[col], dys[row] - dys[row + 1]);
            DrawPart(cr, image.surface(), sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row], to,
                     alpha);
        }
    }
}

}  // namespace

void GraphicsContext::drawImage(const Image& image, Rect r, double alpha)
{
    if (image.isEmpty() || !Finite(r) || r.isEmpty() || !(alpha > 0)) return;
    if (!(image.capInsets() == EdgeInsets{})) {
        DrawSliced(cr_, image, r, std::min(alpha, 1.0));
        return;
    }
    cairo_save(cr_);
    cairo_new_path(cr_);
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

void GraphicsContext::drawText(const std::string& text, Point baselineStart, const Font& font)
{
    if (!(font.size > 0) || !Finite(font.size) || !Finite(baselineStart)) return;
    const std::string line = FirstLine(text);
    if (line.empty()) return;
    cairo_save(cr_);
    // The context's y grows upwards; glyphs are set in cairo's own downward y.
    cairo_translate(cr_, baselineStart.x, baselineStart.y);
    cairo_scale(cr_, 1.0, -1.0);
    SelectFont(cr_, font);
    cairo_set_source_rgba(cr_, fill_.red, fill_.green, fill_.blue, fill_.alpha);
    cairo_move_to(cr_, 0, 0);
    cairo_show_text(cr_, line.c_str());
    cairo_new_path(cr_);
    cairo_restore(cr_);
}

TextMetrics GraphicsContext::measureText(const std::string& text, const Font& font)
{
    if (!(font.size > 0) || !Finite(font.size)) return TextMetrics{};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    SelectFont(cr, font);
    const TextMetrics m = Measure(cr, FirstLine(text));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return m;
}

ContextScope::ContextScope(GraphicsContext& context) : previous_(g_current) { g_current = &context; }

ContextScope::~ContextScope() { g_current = previous_; }

}  // namespace mk

// Fontconfig keeps its patterns behind offsets rather than pointers, so the leak checker takes the
// font caches that cairo's text holds until exit for lost memory.
#ifdef KMB_ADDRESS_SANITIZER
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
