#include "macos/platform/Image.h"

#include <cairo.h>
#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <tuple>
#include <vector>

#include "macos/platform/Bundle.h"
#include "macos/platform/RegularFile.h"
#include "macos/platform/SystemLog.h"

namespace mk {

struct Image::Animation {
    struct Frame {
        Image picture;
        uint64_t durationMs = 0;
    };
    std::vector<Frame> frames;
    int loopCount = 1;
};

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

// Whether a picture of this size may be decoded; the log says why not.
bool WithinSize(int64_t width, int64_t height, const std::string& name)
{
    if (width <= Image::kMaxPixelsPerSide && height <= Image::kMaxPixelsPerSide &&
        width * height <= Image::kMaxPixels)
        return true;
    SystemLog::log(
        "Picture %s: %lld x %lld pixels is above the largest picture decoded (%d per side, %lld "
        "pixels)",
        name.c_str(), static_cast<long long>(width), static_cast<long long>(height), Image::kMaxPixelsPerSide,
        static_cast<long long>(Image::kMaxPixels));
    return false;
}

// The size in pixels that just covers the box, never above the picture's own; the whole picture for
// an empty box.
std::pair<int, int> CoverSize(int width, int height, Size box)
{
    if (!(box.width > 0) || !(box.height > 0) || width <= 0 || height <= 0) return {width, height};
    const double s = std::min(1.0, std::max(box.width / width, box.height / height));
    return {std::max(1, static_cast<int>(std::ceil(width * s - 1e-9))),
            std::max(1, static_cast<int>(std::ceil(height * s - 1e-9)))};
}

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to the
// decoder, whose frame holds nothing with a destructor past its setjmp.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    bool cutShort = false;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1);
}

// Warnings are not shown; data that ends early makes the file no picture, as a cut PNG is none.
void JpegQuiet(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegError*>(info->err)->cutShort = true;
}

// A progressive file can hold scan after scan over the same pixels; beyond any real file's count it
// only costs time.
constexpr int kMaxJpegScans = 500;

void JpegProgress(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
        std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1);
}

// Decodes the bytes into out, made here at the picture's size or, with a box, reduced by libjpeg to
// the least that still covers it; false on bytes that are no whole JPEG or too large a picture. out
// belongs to the caller's frame, so the jump back over this one skips no destructor.
bool DecodeJpeg(const std::string& bytes, const std::string& name, Size box, Image& out, Size& whole)
{
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = JpegProgress;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.emit_message = JpegQuiet;
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!WithinSize(info.image_width, info.image_height, name)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    whole = Size{double(info.image_width), double(info.image_height)};
    const auto [coverWidth, coverHeight] =
        CoverSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height), box);
    for (unsigned denominator : {8u, 4u, 2u}) {
        if ((info.image_width + denominator - 1) / denominator >= static_cast<unsigned>(coverWidth) &&
            (info.image_height + denominator - 1) / denominator >= static_cast<unsigned>(coverHeight)) {
            info.scale_num = 1;
            info.scale_denom = denominator;
            break;
        }
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // Cairo's ARGB32 is B, G, R, A in memory on a little-endian machine, which libjpeg-turbo writes
    // directly; CMYK comes as it is and is turned into that below.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    out = Image(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    if (out.isEmpty()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    unsigned char* data = cairo_image_surface_get_data(out.surface());
    const int stride = cairo_image_surface_get_stride(out.surface());
    while (info.output_scanline < info.output_height && !error.cutShort) {
        JSAMPROW row = data + static_cast<size_t>(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
        if (!cmyk) continue;
        // In place, left to right: each pixel keeps its four bytes. Adobe's files, nearly all there
        // are, store the inks inverted, so a byte is already the light that is left.
        const bool inverted = info.saw_Adobe_marker;
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            unsigned char* p = row + 4 * x;
            auto light = [inverted](unsigned v) { return inverted ? v : 255 - v; };
            const unsigned k = light(p[3]);
            const unsigned r = light(p[0]) * k / 255, g = light(p[1]) * k / 255, b = light(p[2]) * k / 255;
            p[0] = static_cast<unsigned char>(b);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(r);
            p[3] = 255;
        }
    }
    if (error.cutShort) {
        jpeg_destroy_decompress(&info);
        SystemLog::log("Picture %s: the JPEG data ends early", name.c_str());
        return false;
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(out.surface());
    return true;
}

Image FromJpeg(const std::string& bytes, const std::string& name, Size box, Size& whole)
{
    Image out;
    if (!DecodeJpeg(bytes, name, box, out, whole)) out = Image();
    return out;
}

// The file's bytes; false when it is no regular file or is larger than any picture file taken.
bool ReadPictureFile(const std::string& path, std::string& bytes)
{
    std::optional<std::string> read =
        RegularFile::contents(path, static_cast<uint64_t>(Image::kMaxFileBytes));
    if (!read) return false;
    bytes = std::move(*read);
    return true;
}

bool IsPng(const std::string& bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

uint32_t BigEndian32(const std::string& bytes, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// PNG bytes through cairo's reader, after the size its header declares was checked: cairo makes the
// whole picture before it reads a row.
cairo_surface_t* ReadPng(const std::string& bytes, const std::string& name)
{
    if (!IsPng(bytes) || bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return nullptr;
    if (!WithinSize(BigEndian32(bytes, 16), BigEndian32(bytes, 20), name)) return nullptr;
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
    return cairo_image_surface_create_from_png_stream(read, &reader);
}

// GIF bytes for giflib's reader.
struct GifBytes {
    const std::string* bytes;
    size_t at = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<GifBytes*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(std::max(length, 0)), source->bytes->size() - source->at);
    std::memcpy(out, source->bytes->data() + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

using GifHandle = std::unique_ptr<GifFileType, void (*)(GifFileType*)>;

GifHandle OpenGif(GifBytes& source)
{
    int error = 0;
    return GifHandle(DGifOpen(&source, ReadGifBytes, &error), [](GifFileType* g) {
        if (!g) return;
        int ignored = 0;
        DGifCloseFile(g, &ignored);
    });
}

// Walks the file's records without decoding a pixel: the canvas and every frame within the size
// rules, the frames together too (each becomes a whole picture), and the file whole.
bool GifWithinSize(const std::string& bytes, const std::string& name)
{
    GifBytes source{&bytes};
    GifHandle gif = OpenGif(source);
    if (!gif) return false;
    const int64_t canvas = int64_t{gif->SWidth} * gif->SHeight;
    if (!WithinSize(gif->SWidth, gif->SHeight, name)) return false;
    int64_t total = 0;
    int frames = 0;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) return false;
        if (type == TERMINATE_RECORD_TYPE) return frames > 0;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) != GIF_OK) return false;
            const GifImageDesc& d = gif->Image;
            if (!WithinSize(d.Width, d.Height, name)) return false;
            total += std::max(int64_t{d.Width} * d.Height, canvas);
            // Each frame is a picture of its own however small: their number is bounded too.
            constexpr int kMaxFrames = 5000;
            if (++frames > kMaxFrames) {
                SystemLog::log("Picture %s: more than %d frames", name.c_str(), kMaxFrames);
                return false;
            }
            if (total > Image::kMaxPixels) {
                SystemLog::log(
                    "Picture %s: %d frames of %d x %d pixels are above the largest picture decoded "
                    "(%lld pixels)",
                    name.c_str(), frames, gif->SWidth, gif->SHeight,
                    static_cast<long long>(Image::kMaxPixels));
                return false;
            }
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif.get(), &codeSize, &block) != GIF_OK) return false;
            while (block) {
                if (DGifGetCodeNext(gif.get(), &block) != GIF_OK) return false;
            }
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) return false;
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) return false;
            }
        }
    }
}

// The NETSCAPE2.0 application block: how often the frames play (0 for ever); once without it.
int GifLoopCount(const ExtensionBlock* blocks, int count)
{
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock& app = blocks[i];
        const ExtensionBlock& data = blocks[i + 1];
        if (app.Function != APPLICATION_EXT_FUNC_CODE || app.ByteCount != 11 ||
            std::memcmp(app.Bytes, "NETSCAPE2.0", 11) != 0)
            continue;
        if (data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount >= 3 && data.Bytes[0] == 1)
            return data.Bytes[1] | (data.Bytes[2] << 8);
    }
    return -1;
}

// One frame's pixels over what the frames before it left, within the canvas.
void GifPaint(const SavedImage& frame, const ColorMapObject* map, int transparent, int width, int height,
              std::vector<uint32_t>& canvas)
{
    const GifImageDesc& d = frame.ImageDesc;
    if (!map || !frame.RasterBits) return;
    for (int y = 0; y < d.Height; ++y) {
        const int cy = d.Top + y;
        if (cy < 0 || cy >= height) continue;
        for (int x = 0; x < d.Width; ++x) {
            const int cx = d.Left + x;
            if (cx < 0 || cx >= width) continue;
            const int index = frame.RasterBits[static_cast<size_t>(y) * d.Width + x];
            if (index == transparent || index >= map->ColorCount) continue;
            const GifColorType& c = map->Colors[index];
            canvas[static_cast<size_t>(cy) * width + cx] =
                0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
        }
    }
}

}  // namespace

Image Image::fromGif(const std::string& bytes, const std::string& name, bool firstFrameOnly)
{
    if (!GifWithinSize(bytes, name)) return Image();
    GifBytes source{&bytes};
    GifHandle gif = OpenGif(source);
    if (!gif) return Image();
    if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1 || gif->SWidth <= 0 || gif->SHeight <= 0)
        return Image();
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    auto animation = std::make_shared<Animation>();
    // Extensions before the first frame belong to it; those after the last to the file.
    int loops = GifLoopCount(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
    if (loops < 0) loops = GifLoopCount(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    animation->loopCount = loops < 0 ? 1 : loops;
    // The canvas starts clear, not in the file's background colour, as the system shows GIFs.
    std::vector<uint32_t> canvas(static_cast<size_t>(width) * height, 0);
    std::vector<uint32_t> before;
    const int count = firstFrameOnly ? 1 : gif->ImageCount;
    for (int i = 0; i < count; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif.get(), i, &control);
        if (control.DisposalMode == DISPOSE_PREVIOUS) before = canvas;
        const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        GifPaint(frame, map, control.TransparentColor, width, height, canvas);

        Image picture(width, height);
        if (picture.isEmpty()) return Image();
        unsigned char* data = cairo_image_surface_get_data(picture.surface());
        const int stride = cairo_image_surface_get_stride(picture.surface());
        for (int y = 0; y < height; ++y)
            std::memcpy(data + static_cast<size_t>(y) * stride, canvas.data() + static_cast<size_t>(y) * width,
                        static_cast<size_t>(width) * 4);
        cairo_surface_mark_dirty(picture.surface());
        // Delays of 0 or 1 hundredths are read as 100 ms, as browsers and the system do, so such files
        // do not spin.
        const uint64_t delay = control.DelayTime <= 1 ? 100 : uint64_t(control.DelayTime) * 10;
        animation->frames.push_back(Animation::Frame{picture, delay});

        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            const GifImageDesc& d = frame.ImageDesc;
            for (int y = std::max(0, d.Top); y < std::min(height, d.Top + d.Height); ++y)
                for (int x = std::max(0, d.Left); x < std::min(width, d.Left + d.Width); ++x)
                    canvas[static_cast<size_t>(y) * width + x] = 0;
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = before;
        }
    }
    Image image = animation->frames.front().picture;
    image.animation_ = std::move(animation);
    return image;
}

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
    std::string bytes;
    if (!ReadPictureFile(path, bytes) || !IsPng(bytes)) return Image();
    return fromSurface(ReadPng(bytes, path), 1.0);
}

Image Image::fromData(const std::string& bytes)
{
    if (static_cast<int64_t>(bytes.size()) > kMaxFileBytes) return Image();
    return decode(bytes, "data", Size{});
}

Image Image::thumbnailFromData(const std::string& bytes, Size pixels)
{
    if (static_cast<int64_t>(bytes.size()) > kMaxFileBytes) return Image();
    return decode(bytes, "data", pixels);
}

Image Image::thumbnailFromFile(const std::string& path, Size pixels)
{
    // Keyed by the file's size and time too: a file written anew is decoded anew.
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    if (error) return Image();
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return Image();
    using Key = std::tuple<std::string, uintmax_t, int64_t, double, double>;
    const Key key{path, bytes, static_cast<int64_t>(written.time_since_epoch().count()), pixels.width,
                  pixels.height};
    static std::mutex mutex;
    static std::map<Key, Image> kept;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto found = kept.find(key); found != kept.end()) return found->second;
    }
    std::string content;
    const Image image = ReadPictureFile(path, content) ? decode(content, path, pixels) : Image();
    std::lock_guard<std::mutex> lock(mutex);
    // Thumbnails are small; a long session's worth is still bounded.
    constexpr size_t kMaxKept = 64;
    if (kept.size() >= kMaxKept) kept.clear();
    kept.emplace(key, image);
    return image;
}

Image Image::decode(const std::string& bytes, const std::string& name, Size cover)
{
    const auto* lead = reinterpret_cast<const unsigned char*>(bytes.data());
    Image image;
    Size whole;
    if (bytes.size() >= 3 && lead[0] == 0xFF && lead[1] == 0xD8 && lead[2] == 0xFF) {
        image = FromJpeg(bytes, name, cover, whole);
    } else if (bytes.size() >= 4 && std::memcmp(lead, "GIF8", 4) == 0) {
        image = fromGif(bytes, name, cover.width > 0 && cover.height > 0);
    } else {
        image = fromSurface(ReadPng(bytes, name), 1.0);
    }
    if (image.isEmpty() || !(cover.width > 0) || !(cover.height > 0)) return image;
    // JPEG's reduction comes in halves; the rest, and other kinds, are drawn smaller here.
    if (!(whole.width > 0)) whole = image.size();
    const auto [width, height] = CoverSize(image.pixelWidth(), image.pixelHeight(), cover);
    if (width < image.pixelWidth() || height < image.pixelHeight()) {
        Image reduced(width, height);
        if (reduced.isEmpty()) return Image();
        cairo_t* cr = cairo_create(reduced.surface());
        cairo_scale(cr, double(width) / image.pixelWidth(), double(height) / image.pixelHeight());
        cairo_set_source_surface(cr, image.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(reduced.surface());
        image = reduced;
    }
    image.setSize(whole);
    return image;
}

namespace {

// A glyph drawn on a clear square of 14 points at scale 2, in units of points.
Image Glyph(void (*draw)(cairo_t*))
{
    Image image(28, 28, 2.0);
    cairo_t* cr = cairo_create(image.surface());
    cairo_scale(cr, 2.0, 2.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image.surface());
    return image;
}

// A house: roof, walls and a door.
void DrawHome(cairo_t* cr)
{
    cairo_move_to(cr, 1.5, 7.0);
    cairo_line_to(cr, 7.0, 1.75);
    cairo_line_to(cr, 12.5, 7.0);
    cairo_stroke(cr);
    cairo_move_to(cr, 3.0, 6.0);
    cairo_line_to(cr, 3.0, 12.5);
    cairo_line_to(cr, 11.0, 12.5);
    cairo_line_to(cr, 11.0, 6.0);
    cairo_stroke(cr);
    cairo_rectangle(cr, 5.75, 8.5, 2.5, 4.0);
    cairo_fill(cr);
}

// A filled disc with a clear arrow pointing right.
void DrawReveal(cairo_t* cr)
{
    cairo_arc(cr, 7.0, 7.0, 6.5, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_move_to(cr, 3.5, 7.0);
    cairo_line_to(cr, 10.0, 7.0);
    cairo_move_to(cr, 7.0, 4.0);
    cairo_line_to(cr, 10.0, 7.0);
    cairo_line_to(cr, 7.0, 10.0);
    cairo_stroke(cr);
}

}  // namespace

namespace {

// The cap insets a slicing file gives a picture of the size; none for a missing or damaged file or
// insets that do not fit the picture.
EdgeInsets SlicingOf(const std::string& path, Size size)
{
    EdgeInsets none;
    // Four numbers; anything longer is no slicing file.
    constexpr uint64_t kMaxSlicingBytes = 4096;
    const std::optional<std::string> text = RegularFile::contents(path, kMaxSlicingBytes);
    if (!text) return none;
    EdgeInsets e;
    if (std::sscanf(text->c_str(), "%lf %lf %lf %lf", &e.top, &e.left, &e.bottom, &e.right) != 4) return none;
    for (double v : {e.top, e.left, e.bottom, e.right}) {
        if (!std::isfinite(v) || v < 0) return none;
    }
    if (e.left + e.right > size.width || e.top + e.bottom > size.height) return none;
    return e;
}

}  // namespace

Image Image::named(const std::string& name)
{
    if (name.empty()) return Image();
    if (name == NSImageNameHomeTemplate) {
        static const Image home = Glyph(DrawHome);
        return home;
    }
    if (name == NSImageNameRevealFreestandingTemplate) {
        static const Image reveal = Glyph(DrawReveal);
        return reveal;
    }
    const std::string folder = Bundle::main().resourcePath() + "/";
    static std::mutex mutex;
    static std::map<std::string, Image> cache;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string key = folder + name;
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    std::string bytes;
    Image image;
    if (ReadPictureFile(key + "@2x.png", bytes)) image = fromSurface(ReadPng(bytes, key + "@2x.png"), 2.0);
    if (image.isEmpty()) image = fromPNG(key + ".png");
    if (!image.isEmpty()) image.setCapInsets(SlicingOf(key + ".slicing", image.size()));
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

Image Image::fromFile(const std::string& path)
{
    std::string bytes;
    if (!ReadPictureFile(path, bytes)) return Image();
    return decode(bytes, path, Size{});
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

void Image::setSize(Size size)
{
    if (isEmpty() || !(size.width > 0)) return;
    scale_ = pixelWidth() / size.width;
}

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
    out.capInsets_ = capInsets_;
    return out;
}

int Image::frameCount() const
{
    if (isEmpty()) return 0;
    return animation_ ? static_cast<int>(animation_->frames.size()) : 1;
}

Image Image::frameAt(int index) const
{
    if (index < 0 || index >= frameCount()) return Image();
    Image frame = animation_ ? animation_->frames[static_cast<size_t>(index)].picture : *this;
    frame.animation_.reset();
    frame.scale_ = scale_;
    return frame;
}

uint64_t Image::frameDurationMs(int index) const
{
    if (!animation_ || index < 0 || index >= frameCount()) return 0;
    return animation_->frames[static_cast<size_t>(index)].durationMs;
}

int Image::loopCount() const { return animation_ ? animation_->loopCount : 1; }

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
