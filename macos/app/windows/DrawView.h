// The annotation's strokes on one screen: one shape layer per single-colour stroke or per multicolour
// piece, over one flattened picture of earlier strokes. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "macos/app/windows/DrawBezierPath.h"
#include "macos/platform/Color.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/Image.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/Layer.h"

// A stroke's layer: round ends and joins.
class DrawShapeLayer : public mk::ShapeLayer {
public:
    void drawBackground(mk::GraphicsContext& context) const override;
};

class DrawView : public mk::ImageView {
public:
    static constexpr uint64_t kTrackingOptions = 2039;
    static constexpr uint64_t kColorTypeSingle = 0;
    static constexpr uint64_t kColorTypePieces = 1;
    static constexpr size_t kPaletteSize = 64;

    explicit DrawView(mk::Rect frame = mk::Rect());

    void viewWillMoveToWindow(mk::Window* newWindow) override;
    bool acceptsFirstResponder() const override { return true; }

    bool isDrawing() const { return isDrawing_; }
    void setIsDrawing(bool drawing);
    float lineWidth() const { return lineWidth_; }
    void setLineWidth(float width) { lineWidth_ = width; }
    const mk::Color& lineColor() const { return lineColor_; }
    void setLineColor(const mk::Color& color) { lineColor_ = color; }
    uint64_t colorType() const { return colorType_; }
    void setColorType(uint64_t type) { colorType_ = type; }
    int32_t windowNum() const { return windowNum_; }
    void setWindowNum(int32_t number) { windowNum_ = number; }
    mk::Rect windowRect() const { return windowRect_; }
    void setWindowRect(mk::Rect rect) { windowRect_ = rect; }

    // Every stroke or piece layer on the view, bottom first (the view's layer's sublayers).
    const std::vector<std::shared_ptr<DrawShapeLayer>>& lines() const { return lines_; }
    const std::shared_ptr<DrawShapeLayer>& shapeLayer() const { return shapeLayer_; }
    const std::optional<DrawBezierPath>& tempPath() const { return tempPath_; }
    const std::vector<mk::Color>& pieceColors() const { return pieceColors_; }
    int64_t count() const { return count_; }
    int64_t groupNum() const { return groupNum_; }
    int64_t lastLinePointCount() const { return lastLinePointCount_; }
    mk::Point lastPoint() const { return lastPoint_; }

    // Points in the view's coordinates.
    void postilStartAtPoint(mk::Point point);
    void postilWithPoint(mk::Point point);
    void postilEndAtPoint(mk::Point point);
    // With isRealTime the stroke being drawn takes the width at once.
    void postilLineWidth(float width, bool isRealTime);
    // Removes every stroke layer; the flattened picture stays.
    void clear();
    // The flattened picture of earlier strokes goes (a show or the end of the function).
    void removeFlattenedPicture();

    mk::Color colorWithIndex(int64_t index) const;
    DrawBezierPath bezierPathWithStartPoint(mk::Point point) const;
    std::shared_ptr<DrawShapeLayer> shapeLayerWithBezierPath(const DrawBezierPath& path,
                                                             double lineWidth) const;
    // Turns the stroke layers into one picture: the draw window is captured alone, the picture made
    // on the capture queue, and the main thread swaps it in for the layers it holds.
    void optimizeForColorsLayer();
    // Where the picture is made; tests wait on it.
    mk::DispatchQueue captureQueue();

    void drawRect(mk::GraphicsContext& context, mk::Rect dirtyRect) override;
    void setFrame(const mk::Rect& frame) override;

private:
    void setUp();
    void addLayer(const std::shared_ptr<DrawShapeLayer>& layer);
    void startStroke(mk::Point point);
    void extendStroke(mk::Point point);
    // Cuts the multicolour points so far into coloured piece layers.
    void cutPieces();
    void markLine(mk::Point from, mk::Point to, double width);
    void removeLayers(const std::vector<std::shared_ptr<DrawShapeLayer>>& gone);
    // Earlier finished layers are painted once into a picture of their own, so that a new point costs
    // the same however many strokes lie under it.
    void updateCache(double scale);
    void dropCache();

    bool isDrawing_ = false;
    float lineWidth_ = 4.0f;
    mk::Color lineColor_ = mk::Color::black();
    uint64_t colorType_ = kColorTypeSingle;
    std::vector<std::shared_ptr<DrawShapeLayer>> lines_;
    std::shared_ptr<DrawShapeLayer> shapeLayer_;
    std::optional<DrawBezierPath> tempPath_;
    std::vector<mk::Color> pieceColors_;
    int64_t count_ = 0;
    int64_t groupNum_ = 5;
    int64_t lastLinePointCount_ = 0;
    mk::Point lastPoint_;
    int32_t windowNum_ = 0;
    mk::Rect windowRect_;

    // A flattening result that arrives after a newer flattening, a clear or a show is stale.
    uint64_t flattenGeneration_ = 0;
    std::optional<mk::DispatchQueue> captureQueue_;

    mk::Image cache_;
    double cacheScale_ = 0.0;
    size_t cachedCount_ = 0;
};
