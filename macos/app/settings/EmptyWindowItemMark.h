// The mark of the chosen cell in the blank-screen panel's grid, picture or colour alike.
#pragma once

#include "macos/platform/Color.h"
#include "macos/platform/View.h"

inline void ShowEmptyWindowItemMark(mk::View& view, bool selected)
{
    view.setWantsLayer(true);
    view.layer()->setBorderWidth(selected ? 2.0 : 0.0);
    view.layer()->setBorderColor(mk::Color::rgba(34 / 255.0, 141 / 255.0, 241 / 255.0, 1.0));
}
