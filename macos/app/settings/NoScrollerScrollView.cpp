#include "macos/app/settings/NoScrollerScrollView.h"

void NoScrollerScrollView::tile()
{
    mk::ScrollView::tile();
    setHorizontalScrollerHeight(0);
    setVerticalScrollerWidth(0);
}

void NoScrollerScrollView::scrollWheel(const mk::Event& event)
{
    if (event.deltaX != 0) mk::ScrollView::scrollWheel(event);
}
