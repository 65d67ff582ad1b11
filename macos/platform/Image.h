// A picture (NSImage / CGImage): premultiplied 32-bit pixels, rows from the top, with a size in
// points; pixels = points x scale. Copies share the pixels; copy() makes a picture of one's own.
// A GIF file gives an animated picture: its frames, each a whole picture as it shows at that moment,
// with how long it shows; the picture itself is its first frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "macos/platform/Color.h"
#include "macos/platform/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace mk {

// System template images the kit draws itself (black glyphs on clear, 14 x 14 points at scale 2);
// Image::named finds them before the bundle's pictures.
inline constexpr const char* NSImageNameHomeTemplate = "NSHomeTemplate";
inline constexpr const char* NSImageNameRevealFreestandingTemplate = "NSRevealFreestandingTemplate";

// One pixel, not premultiplied, 0..255.
struct Pixel {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    bool operator==(const Pixel&) const = default;
};

class Image {
public:
    // The empty picture.
    Image() = default;
    // Transparent, pixelWidth x pixelHeight pixels; a negative size counts as 0.
    Image(int pixelWidth, int pixelHeight, double scale = 1.0);
    // The loaders refuse (with a line in the system log saying why) a picture wider or higher than
    // kMaxPixelsPerSide or of more than kMaxPixels pixels (a GIF: its frames together), whatever its
    // file's size, and a file of more than kMaxFileBytes: a few bytes can declare gigabytes.
    static constexpr int kMaxPixelsPerSide = 16384;
    static constexpr int64_t kMaxPixels = 100'000'000;
    static constexpr int64_t kMaxFileBytes = 256LL << 20;

    // The empty picture when the file is missing or not a PNG.
    static Image fromPNG(const std::string& path);
    // A PNG, JPEG or GIF file, told apart by its first bytes whatever its name; the empty picture
    // when it is missing, none of them, damaged or cut short.
    static Image fromFile(const std::string& path);
    // PNG, JPEG or GIF bytes held in memory (NSImage initWithData); the empty picture as fromFile.
    static Image fromData(const std::string& bytes);
    // The picture reduced to just cover the given pixels (never enlarged), for a thumbnail: a JPEG is
    // decoded reduced (1/2 to 1/8), a GIF gives its first frame. Its size in points stays the
    // picture's own, so it lays out as the whole picture would.
    static Image thumbnailFromData(const std::string& bytes, Size pixels);
    // The same of a file, kept: asked again for the same unchanged file and size, it is not decoded
    // again.
    static Image thumbnailFromFile(const std::string& path, Size pixels);
    // NSImage imageNamed: "<name>@2x.png" (scale 2) or "<name>.png" among the main bundle's
    // resources, loaded once and shared; the empty picture when neither is there. A picture with a
    // slicing file beside it, "<name>.slicing" holding "top left bottom right" in points (what an
    // asset catalog's slicing gives), comes with those cap insets.
    static Image named(const std::string& name);
    // The pixels a length in points takes at a scale: a part of a pixel counts whole, rounding noise
    // does not.
    static int pixelsFor(double points, double scale);
    bool writePNG(const std::string& path) const;

    bool isEmpty() const { return pixelWidth() == 0 || pixelHeight() == 0; }
    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const { return scale_; }
    // In points.
    Size size() const;
    // The same pixels shown at another size in points (NSImage setSize:): the scale follows the
    // width, so a size of another shape than the pixels' is not kept. An empty size does nothing.
    void setSize(Size size);
    // A picture of its own with the same pixels (the shown frame alone).
    Image copy() const;

    // NSImage capInsets (resizing mode stretch): drawn at another size, the corners keep their size,
    // the edges stretch along their side and the middle both ways. None: the whole picture scales.
    const EdgeInsets& capInsets() const { return capInsets_; }
    void setCapInsets(const EdgeInsets& insets) { capInsets_ = insets; }

    // NSImageFrameCount: 1 for a still picture, 0 for the empty one.
    int frameCount() const;
    // The frame as a picture of its own size and scale; the empty picture outside the frames.
    Image frameAt(int index) const;
    // NSImageCurrentFrameDuration of a frame, in milliseconds; 0 for a still picture.
    uint64_t frameDurationMs(int index) const;
    // NSImageLoopCount: how often the frames play, 0 for ever.
    int loopCount() const;

    // Top-left origin; a transparent pixel outside.
    Pixel pixelAt(int x, int y) const;
    void setPixel(int x, int y, Pixel pixel);
    void fill(const Color& color);

    // The kit's drawing reaches the pixels through cairo; null for the empty picture.
    cairo_surface_t* surface() const { return surface_.get(); }

private:
    static Image fromSurface(cairo_surface_t* loaded, double scale);
    static Image fromGif(const std::string& bytes, const std::string& name, bool firstFrameOnly);
    static Image decode(const std::string& bytes, const std::string& name, Size cover);

    struct Animation;

    std::shared_ptr<cairo_surface_t> surface_;
    double scale_ = 1.0;
    EdgeInsets capInsets_;
    std::shared_ptr<const Animation> animation_;
};

}  // namespace mk
