/*
 * Lays the spot out as two nested views: the ring is a child of this view and the dot a child of
 * the ring, so one new ring frame moves both. Radius and line width fix all the sizes. The corner
 * radii come from setLaserCornerRadio alone, so it must run before the spot looks round.
 */
#include "macos/app/windows/LaserView.h"

std::shared_ptr<LaserView> LaserView::make(mk::Rect frame)
{
    std::shared_ptr<LaserView> view(new LaserView(frame));
    view->initialization();
    return view;
}

void LaserView::initialization()
{
    lineWidth_ = 4.0f;
    setWantsLayer(true);
    layer()->setMasksToBounds(false);
    laserCornerRadio_ = 15.0;
    const double r = laserCornerRadio_;
    const double l = lineWidth_;
    const mk::Size size = frame().size;
    auto ring = backView();
    // With radius 15 and border 4 the ring is 38 wide; in a 100 x 100 view it starts at 31, in an
    // empty one at -19, centred on the origin.
    ring->setFrame(mk::Rect(size.width / 2 - r - l, size.height / 2 - r - l, 2 * (r + l), 2 * (r + l)));
    addSubview(ring);
    laserBox()->setFrame(mk::Rect(l, l, 2 * r, 2 * r));
    setLaserColor(mk::Color::redColor());
}

std::shared_ptr<mk::View> LaserView::backView()
{
    if (!backView_) {
        backView_ = std::make_shared<mk::View>(mk::Rect(0, 0, 30, 30));
        backView_->setWantsLayer(true);
        backView_->layer()->setBackgroundColor(mk::Color::white());
        backView_->addSubview(laserBox());
    }
    return backView_;
}

std::shared_ptr<mk::View> LaserView::laserBox()
{
    if (!laserBox_) {
        laserBox_ = std::make_shared<mk::View>(mk::Rect(0, 0, 30, 30));
        laserBox_->setWantsLayer(true);
        laserBox_->layer()->setMasksToBounds(true);
    }
    return laserBox_;
}

void LaserView::setLaserCornerRadio(double radius)
{
    laserCornerRadio_ = radius;
    const double l = lineWidth_;
    auto ring = backView();
    const mk::Rect old = ring->frame();
    // The centre comes from the ring itself, not from cursorPoint_, so a resize works before a
    // point was set. From (0, 0, 38, 38) a radius of 10 gives (5, 5, 28, 28).
    const double cx = old.midX();
    const double cy = old.midY();
    ring->setFrame(mk::Rect(cx - radius - l, cy - radius - l, 2 * (radius + l), 2 * (radius + l)));
    ring->layer()->setCornerRadius(radius + l);
    auto dot = laserBox();
    dot->setFrame(mk::Rect(l, l, 2 * radius, 2 * radius));
    dot->layer()->setCornerRadius(radius);
}

void LaserView::setLaserColor(const mk::Color& color)
{
    laserColor_ = color;
    laserBox()->layer()->setBackgroundColor(color);
}

void LaserView::setCursorPoint(mk::Point point)
{
    cursorPoint_ = point;
    if (point == lastPoint_) return;
    const double r = laserCornerRadio_;
    const double l = lineWidth_;
    backView()->setFrame(mk::Rect(point.x - r - l, point.y - r - l, 2 * (r + l), 2 * (r + l)));
    lastPoint_ = point;
}
