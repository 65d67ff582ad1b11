// Pictures a user can upload (PNG, JPEG, GIF, told apart by their bytes) through the kit's loaders,
// whole and as thumbnails: nothing may crash, and no picture above the size rules may come out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "macos/platform/Image.h"
#include "macos/platform/SystemLog.h"

namespace {

void Check(const mk::Image& image, bool thumbnail)
{
    if (image.isEmpty()) return;
    const int64_t w = image.pixelWidth(), h = image.pixelHeight();
    if (w > mk::Image::kMaxPixelsPerSide || h > mk::Image::kMaxPixelsPerSide || w * h > mk::Image::kMaxPixels)
        std::abort();
    // A thumbnail covers its box and is no larger than needed to.
    if (thumbnail && (w > 90 && h > 60)) std::abort();
    for (int i = 0; i < image.frameCount(); ++i) {
        if (image.frameAt(i).isEmpty()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A refused picture is logged each time; the fuzzer meets thousands.
    mk::SystemLog::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(mk::Image::thumbnailFromData(bytes, mk::Size{90, 60}), true);
    Check(mk::Image::fromData(bytes), false);
    return 0;
}
