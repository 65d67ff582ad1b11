// A view's layer (CALayer): what is painted under the view's own drawing and how the view is cut out:
// background colour, corner radius, masking to bounds, opacity, contents picture and a mask layer
// whose alpha cuts the view. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "macos/platform/BezierPath.h"
#include "macos/platform/Color.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/Image.h"

namespace mk {

class GraphicsContext;
class View;

class Layer {
public:
    // Contents gravities the program names.
    static constexpr const char* kGravityResize = "resize";
    static constexpr const char* kGravityCenter = "center";

    Layer() = default;
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Rect frame() const { return frame_; }
    void setFrame(Rect frame)
    {
        if (frame_ == frame) return;
        frame_ = frame;
        changed();
    }
    Rect bounds() const { return Rect(Point{}, frame_.size); }
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color)
    {
        if (backgroundColor_ == color) return;
        backgroundColor_ = color;
        changed();
    }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius)
    {
        if (cornerRadius_ == radius) return;
        cornerRadius_ = radius;
        changed();
    }
    // A border drawn inside the bounds, over the background, following the corners.
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width)
    {
        if (borderWidth_ == width) return;
        borderWidth_ = width;
        changed();
    }
    Color borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color)
    {
        if (borderColor_ == color) return;
        borderColor_ = color;
        changed();
    }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks)
    {
        if (masksToBounds_ == masks) return;
        masksToBounds_ = masks;
        changed();
    }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity)
    {
        if (opacity_ == opacity) return;
        opacity_ = opacity;
        changed();
    }
    const Image& contents() const { return contents_; }
    void setContents(const Image& image)
    {
        contents_ = image;
        changed();
    }
    const std::string& contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(const std::string& gravity)
    {
        if (contentsGravity_ == gravity) return;
        contentsGravity_ = gravity;
        changed();
    }
    Rect contentsCenter() const { return contentsCenter_; }
    void setContentsCenter(Rect rect)
    {
        if (contentsCenter_ == rect) return;
        contentsCenter_ = rect;
        changed();
    }
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double scale)
    {
        if (contentsScale_ == scale) return;
        contentsScale_ = scale;
        changed();
    }
    std::shared_ptr<Layer> mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> mask);

    // The outline that masking to bounds cuts along: the bounds with the corner radius.
    BezierPath boundsPath() const;
    // Background and contents, in the layer's own coordinates (origin at its bottom left).
    virtual void drawBackground(GraphicsContext& context) const;

protected:
    // A change shows at the next display of the view the layer backs (or masks).
    void changed();

private:
    friend class View;
    View* owner_ = nullptr;
    Layer* host_ = nullptr;

    Rect frame_;
    Color backgroundColor_ = Color::clear();
    double cornerRadius_ = 0.0;
    double borderWidth_ = 0.0;
    Color borderColor_ = Color::black();
    bool masksToBounds_ = false;
    double opacity_ = 1.0;
    Image contents_;
    std::string contentsGravity_ = kGravityResize;
    Rect contentsCenter_ = Rect(0, 0, 1, 1);
    double contentsScale_ = 1.0;
    std::shared_ptr<Layer> mask_;
};

// A layer that paints a path (CAShapeLayer).
class ShapeLayer : public Layer {
public:
    const BezierPath& path() const { return path_; }
    void setPath(const BezierPath& path)
    {
        path_ = path;
        changed();
    }
    Color fillColor() const { return fillColor_; }
    void setFillColor(const Color& color)
    {
        if (fillColor_ == color) return;
        fillColor_ = color;
        changed();
    }
    Color strokeColor() const { return strokeColor_; }
    void setStrokeColor(const Color& color)
    {
        if (strokeColor_ == color) return;
        strokeColor_ = color;
        changed();
    }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width)
    {
        if (lineWidth_ == width) return;
        lineWidth_ = width;
        changed();
    }
    WindingRule fillRule() const { return fillRule_; }
    void setFillRule(WindingRule rule)
    {
        if (fillRule_ == rule) return;
        fillRule_ = rule;
        changed();
    }

    void drawBackground(GraphicsContext& context) const override;

private:
    BezierPath path_;
    Color fillColor_ = Color::black();
    Color strokeColor_ = Color::clear();
    double lineWidth_ = 1.0;
    WindingRule fillRule_ = WindingRule::NonZero;
};

}  // namespace mk
