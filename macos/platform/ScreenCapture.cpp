#include "macos/platform/ScreenCapture.h"

#include <algorithm>

#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Privacy.h"
#include "macos/platform/Screen.h"

namespace mk {

std::optional<CapturedImage> ScreenCapture::windowListImage(Rect bounds, uint32_t listOption,
                                                            uint32_t windowNumber, uint32_t imageOption)
{
    Privacy::shared().noteScreenCapture();
    if (bounds.width() <= 0 || bounds.height() <= 0) return std::nullopt;
    CapturedImage captured{bounds, listOption, windowNumber, imageOption, Image()};
    // Top-left origin at the main display's top: turned into the kit's bottom-left space.
    const Rect main = Screen::frameOf(0);
    const Rect area(bounds.minX(), main.maxY() - bounds.maxY(), bounds.width(), bounds.height());
    double scale = 1.0;
    if (imageOption & kImageBestResolution) {
        for (const Screen& s : Screen::screens()) {
            if (s.frame().intersects(area)) scale = std::max(scale, s.backingScaleFactor());
        }
    }
    const bool alone = (listOption & kListOptionIncludingWindow) != 0;
    // The kit's window pictures belong to the main thread: elsewhere the request is recorded alone.
    if ((alone && windowNumber == 0) || !DispatchQueue::isMainThread()) return captured;
    captured.image = Screen::compose(area, scale, alone ? windowNumber : 0);
    return captured;
}

}  // namespace mk
