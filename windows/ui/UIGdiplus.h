#pragma once

// GDI+ for the kit's drawing. Its headers call min and max unqualified, and the C++ headers leave
// windows.h's macros of those names out of reach: give it the standard ones.
#include <windows.h>

#include <algorithm>

namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
