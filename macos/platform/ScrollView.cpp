#include "macos/platform/ScrollView.h"

#include <algorithm>

#include "macos/platform/MainThreadChecker.h"

namespace mk {

void ScrollView::setDocumentView(std::shared_ptr<View> view)
{
    MainThreadChecker::check("ScrollView::setDocumentView");
    if (documentView_) documentView_->removeFromSuperview();
    documentView_ = std::move(view);
    if (documentView_) addSubview(documentView_);
    reflectScrolledClipView();
}

void ScrollView::scrollToPoint(Point point)
{
    MainThreadChecker::check("ScrollView::scrollToPoint");
    const Size doc = documentView_ ? documentView_->frame().size : Size{};
    const double maxX = std::max(0.0, doc.width - frame().width());
    const double maxY = std::max(0.0, doc.height - frame().height());
    const Point held{std::clamp(point.x, 0.0, maxX), std::clamp(point.y, 0.0, maxY)};
    if (held == scrollPoint_) return;
    scrollPoint_ = held;
    markNeedsDisplay(bounds());
}

void ScrollView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    reflectScrolledClipView();
}

void ScrollView::reflectScrolledClipView() { scrollToPoint(scrollPoint_); }

void ScrollView::tile()
{
    MainThreadChecker::check("ScrollView::tile");
    verticalScrollerWidth_ = scrollerStyle_ == kScrollerStyleOverlay ? 0.0 : 15.0;
    horizontalScrollerHeight_ = verticalScrollerWidth_;
}

void ScrollView::scrollWheel(const Event& event)
{
    scrollToPoint(Point{scrollPoint_.x - event.deltaX, scrollPoint_.y + event.deltaY});
}

}  // namespace mk
