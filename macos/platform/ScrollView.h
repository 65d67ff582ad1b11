// A scroll view (NSScrollView with its clip view): shows the part of its document view that starts at
// the scroll point. Scrolling is held inside the document, as the clip view constrains it.
#pragma once

#include <memory>

#include "macos/platform/View.h"

namespace mk {

class ScrollView : public View {
public:
    static constexpr int kScrollerStyleLegacy = 0;
    static constexpr int kScrollerStyleOverlay = 1;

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

    // NSScrollView tile: places the scrollers along the right and bottom edges.
    virtual void tile();
    double verticalScrollerWidth() const { return verticalScrollerWidth_; }
    void setVerticalScrollerWidth(double width) { verticalScrollerWidth_ = width; }
    double horizontalScrollerHeight() const { return horizontalScrollerHeight_; }
    void setHorizontalScrollerHeight(double height) { horizontalScrollerHeight_ = height; }
    // The wheel moves the document by the event's deltas (points; y up shows what lies above).
    void scrollWheel(const Event& event) override;

protected:
    Point subviewOrigin() const override { return Point{-scrollPoint_.x, -scrollPoint_.y}; }

private:
    std::shared_ptr<View> documentView_;
    Point scrollPoint_;
    int scrollerStyle_ = kScrollerStyleLegacy;
    double verticalScrollerWidth_ = 15.0;
    double horizontalScrollerHeight_ = 15.0;
};

}  // namespace mk
