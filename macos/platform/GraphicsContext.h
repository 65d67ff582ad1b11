// A drawing context (NSGraphicsContext / CGContext) over a picture, in points with the origin at the
// bottom left, as a view draws. A draw pass makes its context current for the views it draws.
// Numbers that are no drawable value (NaN, infinity) draw nothing and text is drawn as valid UTF-8,
// so that no value puts the context in cairo's error state; and each view draws on a context of its
// own (isolated), so that one view's failure cannot blank the views drawn after it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "macos/platform/BezierPath.h"
#include "macos/platform/Color.h"
#include "macos/platform/Font.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/Image.h"

typedef struct _cairo cairo_t;
typedef struct cairo_path cairo_path_t;

namespace mk {

// One line of text as a font sets it: its advance width and the font's line metrics, in points.
struct TextMetrics {
    double width = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    // Ascent, descent and the line gap: the height one line takes.
    double lineHeight = 0.0;
};

class GraphicsContext {
public:
    // Draws into the picture, scaled by its scale, y flipped so that y grows upwards.
    explicit GraphicsContext(const Image& target);
    // A context of its own over what the parent draws on now, with the parent's transform, clip and
    // colours: whatever goes wrong in it stays in it.
    struct Isolated {};
    GraphicsContext(GraphicsContext& parent, Isolated);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The context of the running draw pass; null outside one (main thread only).
    static GraphicsContext* current();

    void saveGState();
    void restoreGState();
    void translate(double dx, double dy);
    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setLineWidth(double width);
    double lineWidth() const;

    // The path becomes the current path, replacing any other.
    void addPath(const BezierPath& path);
    // Clips to the current path and consumes it.
    void clip(WindingRule rule);
    void fillPath(WindingRule rule);
    void strokePath();
    void clipToRect(Rect rect);
    void fillRect(Rect rect);
    // Replaces what is there (no blending), as a clear does.
    void clearRect(Rect rect);
    // The picture scaled into the rectangle, its top row at the rectangle's top.
    void drawImage(const Image& image, Rect rect, double alpha = 1.0);
    // One line of UTF-8 text in the fill colour, its baseline starting at the point; line breaks are
    // not followed.
    void drawText(const std::string& text, Point baselineStart, const Font& font);
    // Measures a line without a picture (any thread).
    static TextMetrics measureText(const std::string& text, const Font& font);

    cairo_t* cairo() const { return cr_; }
    // False once cairo refused something drawn here (it then draws nothing more).
    bool isValid() const;

private:
    friend class ContextScope;
    // The clips made so far, replayed on an isolated context: cairo cannot hand its clip over.
    struct Clip {
        double matrix[6];
        std::shared_ptr<cairo_path_t> path;
        int rule;
    };
    void recordClip();

    cairo_t* cr_;
    Color fill_ = Color::black();
    Color stroke_ = Color::black();
    std::vector<Clip> clips_;
    std::vector<size_t> saved_;
};

// Makes a context current for a draw pass; restores the former one.
class ContextScope {
public:
    explicit ContextScope(GraphicsContext& context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    GraphicsContext* previous_;
};

}  // namespace mk
