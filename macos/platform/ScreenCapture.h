// Screen capture by the window server (CGWindowListCreateImage): the pixels of this program's windows
// over the desktop pictures (Screen::compose), at scale 1 unless the best resolution is asked for
// (the largest backing scale of the screens crossed). Other programs' windows have no pixels here.
// A capture tells the privacy model, which shows the system's screen-recording prompt when that
// permission is missing.
#pragma once

#include <cstdint>
#include <optional>

#include "macos/platform/Geometry.h"
#include "macos/platform/Image.h"

namespace mk {

struct CapturedImage {
    // Global coordinates, origin at the top left of the main display.
    Rect bounds;
    uint32_t listOption = 0;
    uint32_t windowNumber = 0;
    uint32_t imageOption = 0;
    // Rows from the top of the bounds; empty when taken off the main thread.
    Image image;
};

class ScreenCapture {
public:
    // List options and image options the program names.
    static constexpr uint32_t kListOptionOnScreenOnly = 1;
    static constexpr uint32_t kListOptionIncludingWindow = 8;
    static constexpr uint32_t kImageDefault = 0;
    static constexpr uint32_t kImageBoundsIgnoreFraming = 1;
    static constexpr uint32_t kImageShouldBeOpaque = 2;
    static constexpr uint32_t kImageBestResolution = 8;

    // None for an empty rectangle. kListOptionIncludingWindow: that window alone over transparency.
    static std::optional<CapturedImage> windowListImage(Rect bounds, uint32_t listOption,
                                                        uint32_t windowNumber, uint32_t imageOption);
};

}  // namespace mk
