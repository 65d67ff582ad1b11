// Screen pictures for the functions: the on-screen windows inside a rectangle, or one window alone.
#pragma once

#include <cstdint>
#include <optional>

#include "macos/platform/Geometry.h"
#include "macos/platform/Image.h"

class CaptureManager {
public:
    // rect: global display coordinates with the origin at the top left of the main display. Without
    // a window number every on-screen window over the desktop; with one, that window alone over
    // transparency. None when the capture fails (an empty rectangle).
    static std::optional<mk::Image> captureScreenWithScreenRect(
        mk::Rect rect, std::optional<int64_t> windowNumber = std::nullopt);
};
