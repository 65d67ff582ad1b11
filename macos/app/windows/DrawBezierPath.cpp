/*
 * Stateless helpers that rebuild, flatten, smooth and cut paths. Most of them first reduce a path
 * to a plain list of points; Pieces() then turns neighbouring points into separate two-point
 * paths, each with its own colour. lastBezierPathPieces() chains the steps: smooth, flatten,
 * report the count, cut. The conversion for layers works on the elements themselves, so curves
 * stay curves there.
 */
#include "macos/app/windows/DrawBezierPath.h"

#include <cstdio>

namespace BezierPathSmoothing {

namespace {

// Moves and lines count alike, so breaks between subpaths are not kept, and a close element adds
// no point.
std::vector<mk::Point> PathPoints(const mk::BezierPath& path)
{
    std::vector<mk::Point> points;
    for (const auto& e : path.elements()) {
        switch (e.kind) {
            case mk::BezierPath::Element::Move:
            case mk::BezierPath::Element::Line:
                points.push_back(e.points[0]);
                break;
            case mk::BezierPath::Element::Curve:
                // Control points first, as the element stores them in the path's own order.
                points.push_back(e.points[1]);
                points.push_back(e.points[2]);
                points.push_back(e.points[0]);
                break;
            case mk::BezierPath::Element::Close:
                break;
        }
    }
    return points;
}

// n points give n - 1 pieces: five points make four, coloured with indexes 0 to 3. Without a width
// or a colour block, a piece keeps the defaults of a new path.
std::vector<DrawBezierPath> Pieces(const std::vector<mk::Point>& points, const ColorBlock& color,
                                   std::optional<double> width)
{
    std::vector<DrawBezierPath> pieces;
    if (points.size() < 2) return pieces;
    // The check above also keeps this unsigned subtraction from wrapping on an empty list.
    pieces.reserve(points.size() - 1);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        DrawBezierPath piece;
        piece.moveTo(points[i]);
        piece.lineTo(points[i + 1]);
        if (width) piece.setLineWidth(*width);
        if (color) piece.setPathColor(color(static_cast<int64_t>(i)));
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace

std::optional<mk::BezierPath> quartzPathIsClosePath(const mk::BezierPath& path, bool close)
{
    if (path.isEmpty()) return std::nullopt;
    mk::BezierPath out;
    out.setWindingRule(path.windingRule());
    out.setLineWidth(path.lineWidth());
    bool endedClosed = false;
    for (const auto& e : path.elements()) {
        // Reset for each element, so a close counts just when it comes last. Move, Line, Close,
        // Line with the flag is closed at its own close and once more at the end.
        endedClosed = false;
        switch (e.kind) {
            case mk::BezierPath::Element::Move:
                out.moveTo(e.points[0]);
                break;
            case mk::BezierPath::Element::Line:
                out.lineTo(e.points[0]);
                break;
            case mk::BezierPath::Element::Curve:
                out.curveTo(e.points[0], e.points[1], e.points[2]);
                break;
            case mk::BezierPath::Element::Close:
                if (close) {
                    out.close();
                    endedClosed = true;
                }
                break;
        }
    }
    if (close && !endedClosed) out.close();
    return out;
}

std::optional<mk::BezierPath> quartzPath(const mk::BezierPath& path)
{
    return quartzPathIsClosePath(path, true);
}

std::vector<std::string> PathPointStrings(const mk::BezierPath& path)
{
    std::vector<std::string> strings;
    for (const mk::Point& p : PathPoints(path)) {
        char text[96];
        // 17 significant digits bring a double back exactly through PointFromString(). Two such
        // numbers of up to 24 characters, with the punctuation, fit well within the buffer.
        std::snprintf(text, sizeof text, "{%.17g, %.17g}", p.x, p.y);
        strings.emplace_back(text);
    }
    return strings;
}

std::optional<mk::Point> PointFromString(const std::string& text)
{
    double x = 0;
    double y = 0;
    int used = 0;
    // %n stores how many characters were read and does not add to the result of 2. It stays 0 when
    // the closing brace is missing, and "{1, 2}x" gives 6 against a length of 7, so both are
    // refused.
    if (std::sscanf(text.c_str(), "{%lf, %lf}%n", &x, &y, &used) != 2 ||
        used != static_cast<int>(text.size()))
        return std::nullopt;
    return mk::Point{x, y};
}

std::vector<DrawBezierPath> bezierPathPiecesWithColor(const mk::BezierPath& path, const ColorBlock& color)
{
    return Pieces(PathPoints(path), color, 2.0);
}

mk::BezierPath smoothedPathWithGranularity(const mk::BezierPath& path, int granularity)
{
    std::vector<mk::Point> points = PathPoints(path);
    if (points.size() < 4 || granularity < 1) return path;
    // The ends doubled, so the spline runs through the first and last points.
    points.insert(points.begin(), points.front());
    points.push_back(points.back());
    mk::BezierPath smoothed;
    smoothed.setLineWidth(path.lineWidth());
    smoothed.moveTo(points[0]);
    // Each window of four points yields the span between its middle two. Four input points become
    // six with the ends doubled, so i runs from 1 to 3 and gives three spans.
    for (size_t i = 1; i + 2 < points.size(); ++i) {
        const mk::Point p0 = points[i - 1];
        const mk::Point p1 = points[i];
        const mk::Point p2 = points[i + 1];
        const mk::Point p3 = points[i + 2];
        // Step 0 would repeat p1, where the path already stands. A granularity of 20 takes 19
        // samples and then p2; a granularity of 1 leaves straight lines.
        for (int step = 1; step < granularity; ++step) {
            const float t = static_cast<float>(step) * (1.0f / static_cast<float>(granularity));
            const float tt = t * t;
            const float ttt = tt * t;
            // Single precision, as the samples are taken.
            auto at = [t, tt, ttt](double da, double db, double dc, double dd) {
                const float a = static_cast<float>(da);
                const float b = static_cast<float>(db);
                const float c = static_cast<float>(dc);
                const float d = static_cast<float>(dd);
                return 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * tt +
                               (3.0f * b - a - 3.0f * c + d) * ttt);
            };
            smoothed.lineTo(mk::Point{at(p0.x, p1.x, p2.x, p3.x), at(p0.y, p1.y, p2.y, p3.y)});
        }
        // The span ends on the given point itself in double precision, so rounding in the samples
        // does not carry into the next span.
        smoothed.lineTo(p2);
    }
    smoothed.lineTo(points.back());
    return smoothed;
}

std::vector<DrawBezierPath> lastBezierPathPieces(const mk::BezierPath& path,
                                                 const std::function<void(int64_t)>& count,
                                                 const ColorBlock& color)
{
    // Four points smooth to 62: the start, three spans of 20, and the last point once more. That
    // makes 61 pieces, the last of zero length. Fewer than four points come through unsmoothed.
    const std::vector<mk::Point> points = PathPoints(smoothedPathWithGranularity(path, 20));
    // Called before any colour is asked for, so the block can size its colours by the count.
    if (count) count(static_cast<int64_t>(points.size()));
    return Pieces(points, color, std::nullopt);
}

}  // namespace BezierPathSmoothing
