// The spotlight and magnifier view: dims its whole area except a rounded hole. As a spotlight it
// paints the dimming around the hole itself; as a magnifier its layer is the dimming and the hole
// holds a still picture of the screen, enlarged around the hole's centre. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "macos/app/windows/MouseActionView.h"
#include "macos/platform/BezierPath.h"
#include "macos/platform/Color.h"
#include "macos/platform/Image.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/Layer.h"
#include "macos/platform/ScrollView.h"

class HSearchlightView : public MouseActionView {
public:
    static constexpr uint64_t kTypeSpotlight = 0;
    static constexpr uint64_t kTypeMagnifier = 1;
    static constexpr double kCenterMarkSize = 28.0;

    // initWithFrame; ends in initialization().
    explicit HSearchlightView(mk::Rect frame = mk::Rect());
    void initialization();

    mk::Rect searchlightRect() const { return searchlightRect_; }
    void setSearchlightRect(mk::Rect rect);
    double cornerRadio() const { return cornerRadio_; }
    // Held at maxCornerRadio.
    void setCornerRadio(double radius);
    double maxCornerRadio() const { return maxCornerRadio_; }
    mk::Color fillColor() const { return fillColor_; }
    void setFillColor(const mk::Color& color);
    mk::Color maskColor() const { return maskColor_; }
    void setMaskColor(const mk::Color& color);
    bool isCircleCenterShow() const { return isCircleCenterShow_; }
    void setIsCircleCenterShow(bool show);
    double magnifyScale() const { return magnifyScale_; }
    // Exactly 1.0 makes a spotlight, anything else a magnifier.
    void setMagnifyScale(double scale);
    const mk::Image& scropImage() const { return scropImage_; }
    void searchlightMagnifyWithImage(const mk::Image& image);
    uint64_t searchlightType() const { return searchlightType_; }

    bool shouldCursorEnable() const { return shouldCursorEnable_; }
    void setShouldCursorEnable(bool enable) { shouldCursorEnable_ = enable; }
    bool isFirstShow() const { return isFirstShow_; }
    void setIsFirstShow(bool first) { isFirstShow_ = first; }
    bool needsDraw() const { return needsDraw_; }
    bool needsDrawRect() const { return needsDrawRect_; }
    double radian30() const { return radian30_; }
    mk::Point lastPoint() const { return lastPoint_; }
    const mk::BezierPath& circlePath() const { return circlePath_; }

    // Centres the hole on the point (view coordinates) when the hole follows points and the point is
    // new, or on the first call after a magnifier show.
    void searchlightPoint(mk::Point point);
    // Applies pending changes and asks for a redraw.
    void drawStart();
    mk::BezierPath circleBezierPathInRect(mk::Rect rect, double radius) const;
    void refreshCirclePath();
    void refreshMagnifyImageViewMask();
    void refreshUI();
    // Paints the spotlight's dimming over the area being redrawn, sparing the hole.
    void crop(mk::Rect dirtyRect);

    // Made on first use.
    std::shared_ptr<mk::View> backContentView();
    std::shared_ptr<mk::ScrollView> magnifyScrollView();
    std::shared_ptr<mk::ImageView> magnifyImageView();
    std::shared_ptr<mk::ShapeLayer> maskLayer();
    std::shared_ptr<mk::ImageView> centerCircleView();

    void drawRect(mk::GraphicsContext& context, mk::Rect dirtyRect) override;
    void setFrame(const mk::Rect& frame) override;

private:
    void setSearchlightType(uint64_t type);
    bool hasSubview(const mk::View* view) const;

    bool shouldCursorEnable_ = false;
    bool isCircleCenterShow_ = false;
    bool needsDraw_ = false;
    bool isFirstShow_ = false;
    bool needsDrawRect_ = false;
    double cornerRadio_ = 150.0;
    mk::Color fillColor_ = mk::Color::clear();
    mk::Color maskColor_ = mk::Color::black().withAlpha(0.5);
    double magnifyScale_ = 2.0;
    double maxCornerRadio_ = 0.0;
    uint64_t searchlightType_ = kTypeSpotlight;
    double radian30_ = 0.5773502691896256;
    mk::Rect searchlightRect_;
    mk::Point lastPoint_;
    mk::BezierPath circlePath_;
    mk::Image scropImage_;
    // The hole as last painted, so a move redraws only the old and the new hole.
    mk::Rect paintedRect_;
    bool paintedValid_ = false;
    bool wholeRedraw_ = true;
    bool dimmingPainted_ = false;
    std::shared_ptr<mk::View> backContentView_;
    std::shared_ptr<mk::ScrollView> magnifyScrollView_;
    std::shared_ptr<mk::ImageView> magnifyImageView_;
    std::shared_ptr<mk::ShapeLayer> maskLayer_;
    std::shared_ptr<mk::ImageView> centerCircleView_;
};
