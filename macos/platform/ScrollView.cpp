#include "macos/platform/ScrollView.h"

#include <algorithm>

#include "macos/platform/DispatchQueue.h"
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
    const double width = scrollerStyle_ == kScrollerStyleOverlay ? 0.0 : 15.0;
    verticalScrollerWidth_ = hasVerticalScroller_ ? width : 0.0;
    horizontalScrollerHeight_ = hasHorizontalScroller_ ? width : 0.0;
}

void ScrollView::setHasVerticalScroller(bool has)
{
    hasVerticalScroller_ = has;
    tile();
}

void ScrollView::setHasHorizontalScroller(bool has)
{
    hasHorizontalScroller_ = has;
    tile();
}

bool ScrollView::elastic(Elasticity elasticity, double documentLength, double viewLength) const
{
    if (elasticity == Elasticity::Automatic) return documentLength > viewLength;
    return elasticity == Elasticity::Allowed;
}

void ScrollView::scrollWheel(const Event& event)
{
    const Point wanted{scrollPoint_.x - event.deltaX, scrollPoint_.y + event.deltaY};
    scrollToPoint(wanted);
    const Size doc = documentView_ ? documentView_->frame().size : Size{};
    // What the wheel asked beyond the edge shows at half its length, the system's rubber band.
    Point pulled = scrollPoint_;
    if (elastic(horizontalElasticity_, doc.width, frame().width())) pulled.x += (wanted.x - scrollPoint_.x) / 2;
    if (elastic(verticalElasticity_, doc.height, frame().height())) pulled.y += (wanted.y - scrollPoint_.y) / 2;
    if (pulled == scrollPoint_) return;
    scrollPoint_ = pulled;
    markNeedsDisplay(bounds());
    if (springBackPosted_) return;
    springBackPosted_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    DispatchQueue::main().async([weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        self->springBackPosted_ = false;
        self->reflectScrolledClipView();
    });
}

}  // namespace mk
