#include "macos/app/services/ImageBitmapRep.h"

#include <cmath>

#include "macos/platform/GraphicsContext.h"

namespace ImageBitmapRep {

std::optional<mk::Image> bitmapImageRep(const mk::Image& image)
{
    if (image.pixelWidth() < 1 || image.pixelHeight() < 1) return std::nullopt;
    return image.copy();
}

std::optional<mk::Image> magnifiedImageRep(const mk::Image& image, double scale, mk::Rect rect)
{
    if (image.isEmpty() || !(scale > 0)) return std::nullopt;
    const mk::Size size = image.size();
    const double cx = size.width / 2 + (rect.midX() - size.width / 2) / scale;
    const double cy = size.height / 2 + (rect.midY() - size.height / 2) / scale;
    const double sw = size.width / scale, sh = size.height / scale;
    mk::Image out(image.pixelWidth(), image.pixelHeight(), image.scale());
    mk::GraphicsContext context(out);
    // The source area fills the bitmap: the whole picture drawn enlarged, shifted so that area lands.
    const double x = -(cx - sw / 2) * scale, y = -(cy - sh / 2) * scale;
    context.clearRect(mk::Rect(0, 0, size.width, size.height));
    context.drawImage(image, mk::Rect(x, y, size.width * scale, size.height * scale));
    return out;
}

std::optional<mk::Image> cutOut(const mk::Image& image, mk::Rect rect, double backingScale, double scale)
{
    if (image.isEmpty() || !(scale > 0)) return std::nullopt;
    const double f = backingScale / scale;
    const int x0 = static_cast<int>(std::floor(rect.minX() * f));
    const int w = static_cast<int>(std::lround(rect.width() * f));
    const int h = static_cast<int>(std::lround(rect.height() * f));
    // Rows run from the top: the bottom-left rectangle is flipped.
    const int y0 = image.pixelHeight() - static_cast<int>(std::floor(rect.minY() * f)) - h;
    const mk::Rect onPicture =
        mk::Rect(x0, y0, w, h).intersection(mk::Rect(0, 0, image.pixelWidth(), image.pixelHeight()));
    if (onPicture.isEmpty()) return std::nullopt;
    mk::Image out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) out.setPixel(x, y, image.pixelAt(x0 + x, y0 + y));
    }
    return out;
}

std::optional<mk::Size> imageSourcePixelSize(const std::string& path)
{
    const mk::Image image = mk::Image::fromPNG(path);
    if (image.isEmpty()) return std::nullopt;
    return mk::Size{double(image.pixelWidth()), double(image.pixelHeight())};
}

}  // namespace ImageBitmapRep
