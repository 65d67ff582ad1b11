// A scroll view (NSScrollView with its clip view): shows the part of its document view that starts at
// the scroll point. Scrolling is held inside the document, as the clip view constrains it; along an
// elastic axis a wheel may pull the document past its edge, and it springs back on the next turn of
// the main queue.
#pragma once

#include <memory>

#include "macos/platform/View.h"

namespace mk {

class ScrollView : public View {
public:
    static constexpr int kScrollerStyleLegacy = 0;
    static constexpr int kScrollerStyleOverlay = 1;

    // NSScrollElasticity.
    enum class Elasticity { Automatic, None, Allowed };

    using View::View;
    std::shared_ptr<View> documentView() const { return documentView_; }
    void setDocumentView(std::shared_ptr<View> view);
    int scrollerStyle() const { return scrollerStyle_; }
    void setScrollerStyle(int style) { scrollerStyle_ = style; }

    // The document point shown at the view's bottom-left corner, held between 0 and the
    // document's size less the view's.
    void scrollToPoint(Point point);
    Point scrollPoint() const { return scrollPoint_; }
    // After a resize of the view or the document the scroll point is held again.
    void setFrame(const Rect& frame) override;
    void reflectScrolledClipView();

    // NSScrollView tile: places the scrollers along the right and bottom edges; a scroller the view
    // does not have takes no room.
    virtual void tile();
    bool hasVerticalScroller() const { return hasVerticalScroller_; }
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const { return hasHorizontalScroller_; }
    void setHasHorizontalScroller(bool has);
    // Automatic is elastic along an axis where the document is larger than the view.
    Elasticity horizontalScrollElasticity() const { return horizontalElasticity_; }
    void setHorizontalScrollElasticity(Elasticity elasticity) { horizontalElasticity_ = elasticity; }
    Elasticity verticalScrollElasticity() const { return verticalElasticity_; }
    void setVerticalScrollElasticity(Elasticity elasticity) { verticalElasticity_ = elasticity; }
    double verticalScrollerWidth() const { return verticalScrollerWidth_; }
    void setVerticalScrollerWidth(double width) { verticalScrollerWidth_ = width; }
    double horizontalScrollerHeight() const { return horizontalScrollerHeight_; }
    void setHorizontalScrollerHeight(double height) { horizontalScrollerHeight_ = height; }
    // The wheel moves the document by the event's deltas (points; y up shows what lies above).
    void scrollWheel(const Event& event) override;

protected:
    Point subviewOrigin() const override { return Point{-scrollPoint_.x, -scrollPoint_.y}; }

private:
    bool elastic(Elasticity elasticity, double documentLength, double viewLength) const;

    std::shared_ptr<View> documentView_;
    Point scrollPoint_;
    bool hasVerticalScroller_ = true;
    bool hasHorizontalScroller_ = true;
    Elasticity horizontalElasticity_ = Elasticity::Automatic;
    Elasticity verticalElasticity_ = Elasticity::Automatic;
    bool springBackPosted_ = false;
    int scrollerStyle_ = kScrollerStyleLegacy;
    double verticalScrollerWidth_ = 15.0;
    double horizontalScrollerHeight_ = 15.0;
};

}  // namespace mk
