#include "macos/platform/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "macos/platform/Bundle.h"

namespace mk {

namespace {

std::shared_ptr<cairo_surface_t> Own(cairo_surface_t* surface)
{
    if (!surface) return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
}

}  // namespace

Image::Image(int pixelWidth, int pixelHeight, double scale) : scale_(scale > 0 ? scale : 1.0)
{
    pixelWidth = std::max(pixelWidth, 0);
    pixelHeight = std::max(pixelHeight, 0);
    if (pixelWidth > 0 && pixelHeight > 0) {
        surface_ = Own(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight));
    }
}

Image Image::fromPNG(const std::string& path)
{
    return fromSurface(cairo_image_surface_create_from_png(path.c_str()), 1.0);
}

Image Image::fromData(const std::string& bytes)
{
    struct Reader {
        const std::string& bytes;
        size_t at = 0;
    } reader{bytes};
    auto read = [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
    };
    return fromSurface(cairo_image_surface_create_from_png_stream(read, &reader), 1.0);
}

Image Image::named(const std::string& name)
{
    if (name.empty()) return Image();
    const std::string folder = Bundle::main().resourcePath() + "/";
    static std::mutex mutex;
    static std::map<std::string, Image> cache;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string key = folder + name;
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    Image image = fromSurface(cairo_image_surface_create_from_png((key + "@2x.png").c_str()), 2.0);
    if (image.isEmpty()) image = fromPNG(key + ".png");
    // A missing picture is looked for again next time: the resources may arrive later.
    if (!image.isEmpty()) cache.emplace(key, image);
    return image;
}

Image Image::fromSurface(cairo_surface_t* surface, double scale)
{
    Image image;
    auto loaded = Own(surface);
    if (!loaded) return image;
    // Drawn into ARGB32 so that every picture has one pixel layout.
    Image out(cairo_image_surface_get_width(loaded.get()), cairo_image_surface_get_height(loaded.get()), scale);
    if (out.isEmpty()) return image;
    cairo_t* cr = cairo_create(out.surface());
    cairo_set_source_surface(cr, loaded.get(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out.surface());
    return out;
}

int Image::pixelsFor(double points, double scale)
{
    return static_cast<int>(std::ceil(points * scale - 1e-9));
}

bool Image::writePNG(const std::string& path) const
{
    if (!surface_) return false;
    cairo_surface_flush(surface_.get());
    return cairo_surface_write_to_png(surface_.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

int Image::pixelWidth() const { return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0; }

int Image::pixelHeight() const { return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0; }

Size Image::size() const { return Size{pixelWidth() / scale_, pixelHeight() / scale_}; }

Image Image::copy() const
{
    Image out(pixelWidth(), pixelHeight(), scale_);
    if (out.isEmpty()) return out;
    cairo_surface_flush(surface_.get());
    const int rows = pixelHeight();
    const int stride = cairo_image_surface_get_stride(surface_.get());
    std::copy_n(cairo_image_surface_get_data(surface_.get()), static_cast<size_t>(rows) * stride,
                cairo_image_surface_get_data(out.surface()));
    cairo_surface_mark_dirty(out.surface());
    return out;
}

Pixel Image::pixelAt(int x, int y) const
{
    if (!surface_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Pixel{};
    cairo_surface_flush(surface_.get());
    const unsigned char* row = cairo_image_surface_get_data(surface_.get()) +
                               static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_.get());
    const uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
    const uint8_t a = v >> 24;
    if (a == 0) return Pixel{};
    auto un = [a](uint32_t c) {
        return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return Pixel{un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF), a};
}

void Image::setPixel(int x, int y, Pixel p)
{
    if (!surface_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return;
    cairo_surface_flush(surface_.get());
    unsigned char* row = cairo_image_surface_get_data(surface_.get()) +
                         static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_.get());
    auto pre = [&p](uint8_t c) { return static_cast<uint32_t>((c * p.a + 127) / 255); };
    reinterpret_cast<uint32_t*>(row)[x] =
        (uint32_t{p.a} << 24) | (pre(p.r) << 16) | (pre(p.g) << 8) | pre(p.b);
    cairo_surface_mark_dirty(surface_.get());
}

void Image::fill(const Color& color)
{
    if (!surface_) return;
    cairo_t* cr = cairo_create(surface_.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_.get());
}

}  // namespace mk
