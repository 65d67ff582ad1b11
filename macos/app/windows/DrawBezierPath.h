// A stroke of the annotation: a path that remembers the colour its layer strokes it with. The
// smoothing helpers turn such paths into layer paths and cut a stroke into coloured pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "macos/platform/BezierPath.h"
#include "macos/platform/Color.h"

class DrawBezierPath : public mk::BezierPath {
public:
    const mk::Color& pathColor() const { return pathColor_; }
    void setPathColor(const mk::Color& color) { pathColor_ = color; }

private:
    mk::Color pathColor_ = mk::Color::black();
};

namespace BezierPathSmoothing {

using ColorBlock = std::function<mk::Color(int64_t index)>;

// The path as a layer takes it: moves, lines and curves as they are; a close element closes only
// with the flag, which also closes a path that did not end closed. None for a path without elements.
std::optional<mk::BezierPath> quartzPathIsClosePath(const mk::BezierPath& path, bool close);
std::optional<mk::BezierPath> quartzPath(const mk::BezierPath& path);

// Every point of the elements in order, control points included, as "{x, y}".
std::vector<std::string> PathPointStrings(const mk::BezierPath& path);
// The reverse of one of those strings; none when it is not one.
std::optional<mk::Point> PointFromString(const std::string& text);

// One straight piece per pair of consecutive points, 2 points wide, coloured by the block when given.
std::vector<DrawBezierPath> bezierPathPiecesWithColor(const mk::BezierPath& path, const ColorBlock& color);

// A Catmull-Rom spline through the points (4 or more), each span sampled granularity - 1 times.
mk::BezierPath smoothedPathWithGranularity(const mk::BezierPath& path, int granularity);
// The path smoothed at 20, cut into coloured pieces; the block hears how many smoothed points there are.
std::vector<DrawBezierPath> lastBezierPathPieces(const mk::BezierPath& path,
                                                 const std::function<void(int64_t)>& count,
                                                 const ColorBlock& color);

}  // namespace BezierPathSmoothing
