#include "macos/platform/ScreenCapture.h"

#include "macos/platform/Privacy.h"

namespace mk {

std::optional<CapturedImage> ScreenCapture::windowListImage(Rect bounds, uint32_t listOption,
                                                            uint32_t windowNumber, uint32_t imageOption)
{
    Privacy::shared().noteScreenCapture();
    if (bounds.width() <= 0 || bounds.height() <= 0) return std::nullopt;
    return CapturedImage{bounds, listOption, windowNumber, imageOption};
}

}  // namespace mk
