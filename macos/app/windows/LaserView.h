// The laser spot: a coloured disc inside a white ring, both plain layer-backed views; moving the spot
// moves the ring, nothing is painted in a draw pass.
#pragma once

#include <memory>

#include "macos/platform/Color.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/View.h"

class LaserView : public mk::View {
public:
    // The ring and the dot join the view once it is owned, so that their moves reach its window.
    static std::shared_ptr<LaserView> make(mk::Rect frame = mk::Rect());

    float lineWidth() const { return lineWidth_; }
    double laserCornerRadio() const { return laserCornerRadio_; }
    // Keeps the ring's centre; the ring and the dot become discs of the new radius.
    void setLaserCornerRadio(double radius);
    mk::Color laserColor() const { return laserColor_; }
    void setLaserColor(const mk::Color& color);
    mk::Point cursorPoint() const { return cursorPoint_; }
    mk::Point lastPoint() const { return lastPoint_; }
    // Centres the ring on the point (view coordinates); the same point again moves nothing.
    void setCursorPoint(mk::Point point);

    // The white ring and, inside it, the dot.
    std::shared_ptr<mk::View> backView();
    std::shared_ptr<mk::View> laserBox();

private:
    explicit LaserView(mk::Rect frame) : mk::View(frame) {}
    void initialization();

    float lineWidth_ = 4.0f;
    double laserCornerRadio_ = 15.0;
    mk::Color laserColor_ = mk::Color::redColor();
    std::shared_ptr<mk::View> backView_;
    std::shared_ptr<mk::View> laserBox_;
    mk::Point cursorPoint_;
    mk::Point lastPoint_;
};
