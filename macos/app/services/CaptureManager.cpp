/*
 * Turns a rectangle and an optional window number into one system window capture, and reports a
 * missing or empty image as no picture.
 */
#include "macos/app/services/CaptureManager.h"

#include "macos/platform/ScreenCapture.h"

std::optional<mk::Image> CaptureManager::captureScreenWithScreenRect(mk::Rect rect,
                                                                     std::optional<int64_t> windowNumber)
{
    const uint32_t list = windowNumber ? mk::ScreenCapture::kListOptionIncludingWindow
                                       : mk::ScreenCapture::kListOptionOnScreenOnly;
    const uint32_t number = windowNumber ? static_cast<uint32_t>(*windowNumber) : 0;
    auto captured =
        mk::ScreenCapture::windowListImage(rect, list, number, mk::ScreenCapture::kImageBoundsIgnoreFraming);
    // Two failures end here, no capture at all and a capture without pixels, so a returned image
    // is not empty.
    if (!captured || captured->image.isEmpty()) return std::nullopt;
    return captured->image;
}
