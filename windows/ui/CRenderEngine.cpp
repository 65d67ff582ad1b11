/*
 * Parses attribute text, loads picture files and paints colours, borders, images and text on a
 * device context. An image string goes through ParseImageString into a TDrawInfoUI;
 * DrawImageString then stretches a bitmap from the paint manager while painting, or hands over to
 * DrawScaledImage, which copies a picture already at the target size. LoadScaledBitmap builds a
 * DIB of a requested size: it checks the size claimed by the file's header, decodes, then shrinks
 * or enlarges. The state shared by calls is GDI+, started on first need, and two atomic counters.
 */
#include "windows/ui/CRenderEngine.h"

#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/UIGdiplus.h"

namespace DuiLib {

namespace {

// Adds a closed outline of four corner arcs, which GDI+ joins with straight lines. The round size
// is the full width and height of the corner ellipse, so a size of 10 gives a radius of 5.
void AddRoundRect(Gdiplus::GraphicsPath& path, const RECT& rc, SIZE round)
{
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    // Limited to the rectangle so that opposite corners cannot cross: a round size of 30 on a
    // width of 10 becomes 10. The lower limit of 1 keeps the arcs from having no extent.
    const int dx = std::max(1, std::min<int>(round.cx, w));
    const int dy = std::max(1, std::min<int>(round.cy, h));
    path.AddArc(static_cast<int>(rc.left), static_cast<int>(rc.top), dx, dy, 180.0f, 90.0f);
    path.AddArc(static_cast<int>(rc.right - dx), static_cast<int>(rc.top), dx, dy, 270.0f, 90.0f);
    path.AddArc(static_cast<int>(rc.right - dx), static_cast<int>(rc.bottom - dy), dx, dy, 0.0f, 90.0f);
    path.AddArc(static_cast<int>(rc.left), static_cast<int>(rc.bottom - dy), dx, dy, 90.0f, 90.0f);
    path.CloseFigure();
}

// Both sides must be positive; a size with just one of them counts as square.
bool IsRound(SIZE round) { return round.cx > 0 && round.cy > 0; }

// Counts attempts, since it goes up before the decoder runs and a failed decode is included.
std::atomic<unsigned> g_decodes{0};
std::atomic<unsigned> g_stretchDraws{0};

// Asks for the attributes without opening the file, so a later open can still fail. Missing paths,
// empty strings and directories give false.
bool IsReadableFile(LPCWSTR path)
{
    if (!path || !*path) return false;
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// More than any camera's picture (12000 x 8000 is 96 million); decoded, this many take 640 MB.
constexpr uint64_t kMaxPicturePixels = 160'000'000;

// Reads a file's bytes at any offset; short or failed reads say false.
class HeaderReader {
public:
    // Sharing reads, writes and deletion keeps this handle from blocking others who use the file.
    // A failed open is not reported here; At then returns false for any offset.
    explicit HeaderReader(LPCWSTR path)
        : file_(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeaderReader()
    {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;

    // Seeks before reading, so calls may come in any order and do not depend on the last position.
    // Fewer bytes than asked for, as at the end of the file, count as failure, and out must then
    // not be used.
    bool At(uint64_t offset, uint8_t* out, DWORD count) const
    {
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset);
        DWORD read = 0;
        return file_ != INVALID_HANDLE_VALUE && offset <= INT64_MAX &&
               SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) &&
               ReadFile(file_, out, count, &read, nullptr) && read == count;
    }

private:
    HANDLE file_;
};

// These build numbers byte by byte, independent of alignment and of the processor's byte order:
// the bytes 12 34 in hex read as 0x1234 here and as 0x3412 in Little16.
uint32_t Big16(const uint8_t* b) { return static_cast<uint32_t>(b[0]) << 8 | b[1]; }
uint32_t Big32(const uint8_t* b) { return Big16(b) << 16 | Big16(b + 2); }
uint32_t Little16(const uint8_t* b) { return static_cast<uint32_t>(b[1]) << 8 | b[0]; }
uint32_t Little32(const uint8_t* b) { return Little16(b + 2) << 16 | Little16(b); }

// Larger than kMaxPicturePixels, so the one comparison in LoadScaledBitmap turns away both
// oversized and unreadable headers.
constexpr uint64_t kUnreadable = UINT64_MAX;

// Walks the JPEG segments from just after the two-byte start marker until a frame header gives the
// picture's size. Reaching the scan data or the end marker before a frame means there is no usable
// size.
uint64_t JpegPixels(const HeaderReader& file)
{
    uint64_t at = 2;
    // Every segment moves on by at least two bytes; a file of segments past this many is no picture.
    for (int segments = 0; segments < 100000; ++segments) {
        uint8_t marker[9];
        if (!file.At(at, marker, 2) || marker[0] != 0xFF) return kUnreadable;
        const uint8_t type = marker[1];
        if (type == 0xFF) {  // fill byte
            // Markers may be padded with extra 0xFF bytes; moving on by one lets the last of them
            // serve as the marker's first byte.
            ++at;
            continue;
        }
        // These markers stand alone, with no length field after them, so just the marker itself is
        // skipped.
        if (type == 0x01 || (type >= 0xD0 && type <= 0xD7)) {
            at += 2;
            continue;
        }
        if (type == 0xD9 || type == 0xDA || !file.At(at, marker, 4)) return kUnreadable;
        const uint32_t length = Big16(marker + 2);
        // The length counts its own two bytes, so a smaller one is malformed.
        if (length < 2) return kUnreadable;
        // The frame markers share their range with three others that carry no picture size:
        // Huffman tables (C4), a reserved one (C8) and arithmetic coding conditions (CC).
        const bool frame = type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
        if (frame) {
            if (!file.At(at, marker, 9)) return kUnreadable;
            // After marker, length and a precision byte come the height and then the width.
            // Widening before the product keeps it in 64 bits.
            return uint64_t{Big16(marker + 5)} * Big16(marker + 7);
        }
        // The marker's two bytes are not part of the length: a segment at offset 2 with length 16
        // puts the next marker at 20.
        at += 2 + length;
    }
    return kUnreadable;
}

// The screen and the first image's size, the larger.
uint64_t GifPixels(const HeaderReader& file)
{
    uint8_t b[10];
    if (!file.At(6, b, 5)) return kUnreadable;
    const uint64_t screen = uint64_t{Little16(b)} * Little16(b + 2);
    // The fixed header ends at 13. A set top bit announces a colour table of three bytes per
    // entry, with 2 to the power of the low bits plus one entries: low bits 7 give 256 entries,
    // 768 bytes, so the blocks start at 781.
    uint64_t at = 13 + ((b[4] & 0x80) ? 3u << ((b[4] & 7) + 1) : 0u);
    for (int blocks = 0; blocks < 100000; ++blocks) {
        if (!file.At(at, b, 1)) return kUnreadable;
        // An image descriptor: separator, left and top, then width at byte 5 and height at byte 7.
        // The walk ends at the first one.
        if (b[0] == 0x2C) {
            if (!file.At(at, b, 9)) return kUnreadable;
            return std::max(screen, uint64_t{Little16(b + 5)} * Little16(b + 7));
        }
        if (b[0] != 0x21) return kUnreadable;
        at += 2;  // introducer and label, then sub-blocks up to an empty one
        for (;;) {
            if (!file.At(at, b, 1)) return kUnreadable;
            // A sub-block is its length byte plus that many bytes; the empty one is stepped over
            // too before the loop ends.
            at += 1 + b[0];
            if (b[0] == 0) break;
            // Shares the outer loop's counter, so the limit holds for blocks and sub-blocks
            // together and a long chain cannot get round it.
            if (++blocks >= 100000) return kUnreadable;
        }
    }
    return kUnreadable;
}

// The pixels a picture's header claims, read before any decoder opens the file: Wine's decoders decode
// the whole picture as they open it. 0 for a kind not read here, whose decoder's own checks hold.
uint64_t ClaimedPixels(LPCWSTR path)
{
    const HeaderReader file(path);
    uint8_t b[26];
    if (!file.At(0, b, 2)) return kUnreadable;
    // Two bytes choose the kind, then the full signature must match. A file that starts like a PNG
    // but does not continue as one is unreadable, not an unknown kind that would pass as 0.
    if (b[0] == 0x89 && b[1] == 'P') {
        if (!file.At(0, b, 24) || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0 ||
            std::memcmp(b + 12, "IHDR", 4) != 0)
            return kUnreadable;
        // The header chunk comes first in a PNG, which fixes the width at 16 and the height at 20.
        // Two 32-bit factors cannot overflow the 64-bit product.
        return uint64_t{Big32(b + 16)} * Big32(b + 20);
    }
    if (b[0] == 0xFF && b[1] == 0xD8) return JpegPixels(file);
    if (b[0] == 'G' && b[1] == 'I') {
        if (!file.At(0, b, 6) || (std::memcmp(b, "GIF87a", 6) != 0 && std::memcmp(b, "GIF89a", 6) != 0))
            return kUnreadable;
        return GifPixels(file);
    }
    if (b[0] == 'B' && b[1] == 'M') {
        // Skips the 14-byte file header; the info header after it begins with its own size, which
        // tells the layouts apart.
        if (!file.At(14, b, 12)) return kUnreadable;
        // The oldest header holds 16-bit sizes; the others signed 32-bit ones, a negative height meaning
        // top-down rows.
        if (Little32(b) == 12) return uint64_t{Little16(b + 4)} * Little16(b + 6);
        const int64_t width = static_cast<int32_t>(Little32(b + 4));
        const int64_t height = static_cast<int32_t>(Little32(b + 8));
        // Negated as 64-bit numbers, because the lowest 32-bit value has no positive counterpart
        // in 32 bits.
        return static_cast<uint64_t>(width < 0 ? -width : width) *
               static_cast<uint64_t>(height < 0 ? -height : height);
    }
    return 0;
}

// Reads rows [top, top + count) of the picture as premultiplied BGRA into out (stride width x 4).
using BandReader = std::function<bool(int top, int count, uint8_t* out)>;

// Each target pixel the average of the source area it covers (premultiplied, so edges of transparency
// stay clean), reading the source a band of rows at a time: a picture of a camera's size is never
// converted whole.
bool ShrinkInto(const BandReader& read, int sourceW, int sourceH, uint8_t* target, int width, int height)
{
    std::vector<uint8_t> band;
    std::vector<uint32_t> sums(static_cast<size_t>(sourceW) * 4);
    std::vector<int> columns(static_cast<size_t>(width) + 1);
    // Column x covers the source from columns[x] up to but not including columns[x + 1]. Shrinking
    // 10 pixels to 4 gives 0, 2, 5, 7, 10: widths of 2, 3, 2 and 3, with no gap or overlap.
    for (int x = 0; x <= width; ++x) columns[x] = static_cast<int>(static_cast<int64_t>(x) * sourceW / width);
    const size_t stride = static_cast<size_t>(sourceW) * 4;
    for (int y = 0; y < height; ++y) {
        const int top = static_cast<int>(static_cast<int64_t>(y) * sourceH / height);
        // The end is computed as the next row's top, so neighbouring bands meet exactly and the
        // last one ends at sourceH.
        const int rows = static_cast<int>(static_cast<int64_t>(y + 1) * sourceH / height) - top;
        band.resize(stride * rows);
        if (!read(top, rows, band.data())) return false;
        std::fill(sums.begin(), sums.end(), 0u);
        for (int row = 0; row < rows; ++row) {
            const uint8_t* in = band.data() + stride * row;
            // Adds the band's rows into one row of per-channel sums first; the loop below then has
            // to add across columns alone.
            for (size_t i = 0; i < sums.size(); ++i) sums[i] += in[i];
        }
        uint8_t* out = target + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const uint32_t count = static_cast<uint32_t>(columns[x + 1] - columns[x]) * rows;
            for (int c = 0; c < 4; ++c) {
                uint64_t sum = 0;
                for (int sx = columns[x]; sx < columns[x + 1]; ++sx)
                    sum += sums[static_cast<size_t>(sx) * 4 + c];
                // Half the count is added to round to nearest: a sum of 10 over 4 pixels gives 3,
                // where plain division would give 2.
                out[x * 4 + c] = static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return true;
}

// Enlarging (in either direction): drawn once as DrawImageString stretches it, from a source that is
// at most the target's size along one side.
bool StretchInto(const BandReader& read, int sourceW, int sourceH, uint8_t* target, int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(sourceW) * sourceH * 4);
    if (!read(0, sourceH, pixels.data())) return false;
    // Both bitmaps work on the memory they are given, without a copy. The pixels must therefore
    // outlive source, which the order of declaration ensures, and drawing into canvas writes
    // straight to target.
    Gdiplus::Bitmap source(sourceW, sourceH, sourceW * 4, PixelFormat32bppPARGB, pixels.data());
    Gdiplus::Bitmap canvas(width, height, width * 4, PixelFormat32bppPARGB, target);
    Gdiplus::Graphics g(&canvas);
    // Replaces the target's pixels, alpha included, instead of blending over what the buffer
    // holds.
    g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
    Gdiplus::ImageAttributes attributes;
    // Mirroring beyond the edges gives the filter real pixels to sample there; otherwise the
    // borders would blend with transparency and fade.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    return g.DrawImage(&source, Gdiplus::Rect(0, 0, width, height), 0, 0, sourceW, sourceH,
                       Gdiplus::UnitPixel, &attributes) == Gdiplus::Ok;
}

// COM for the calling thread while it decodes, whatever the thread had before.
class ComScope {
public:
    // Fails if the thread already uses another COM mode. COM is then initialised anyway and
    // decoding can go on, so the result is just kept for the destructor.
    ComScope() : m_hr(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope()
    {
        // A success, including the one that says COM was already initialised, must be balanced by
        // one call; a failure must not be.
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_hr;
};

// Releases the reference held by a ComPtr. The pointer takes over the reference it is built from
// without adding one, so a raw pointer is wrapped once, after its call succeeded.
template <typename T>
struct ComRelease {
    void operator()(T* p) const { p->Release(); }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

Gdiplus::Color ToGdiplusColor(DWORD argb)
{
    return Gdiplus::Color(static_cast<BYTE>(argb >> 24), static_cast<BYTE>(argb >> 16),
                          static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb));
}

const wchar_t* SkipBlanks(const wchar_t* p)
{
    while (*p && std::iswspace(*p)) ++p;
    return p;
}

}  // namespace

// Reads hex after # or 0x, decimal otherwise. Blanks may surround the number, but other trailing
// text makes it fail, and color is then left as it was.
bool CRenderEngine::ParseColor(LPCWSTR value, DWORD& color)
{
    if (!value) return false;
    const wchar_t* p = SkipBlanks(value);
    bool hex = false;
    if (*p == L'#') {
        hex = true;
        ++p;
    } else if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
        hex = true;
        p += 2;
    }
    wchar_t* end = nullptr;
    unsigned long v = std::wcstoul(p, &end, hex ? 16 : 10);
    if (end == p || *SkipBlanks(end) != 0) return false;
    color = static_cast<DWORD>(v);
    // Six hex digits carry no alpha and become opaque: #FF8800 gives 0xFFFF8800, while #80FF8800
    // keeps its alpha of 0x80. Decimal numbers are taken as they are.
    if (hex && end - p == 6) color |= 0xFF000000;
    return true;
}

// Fills left, top, right and bottom in that order and stops at the first part that is no number.
// One number is enough for success and the rest stay 0: "5,10" gives 5, 10, 0, 0.
bool CRenderEngine::ParseRect(LPCWSTR value, RECT& rc)
{
    rc = RECT{};
    if (!value) return false;
    LONG* fields[] = {&rc.left, &rc.top, &rc.right, &rc.bottom};
    const wchar_t* p = value;
    int parsed = 0;
    for (LONG* field : fields) {
        wchar_t* end = nullptr;
        long v = std::wcstol(p, &end, 10);
        if (end == p) break;
        *field = v;
        ++parsed;
        p = SkipBlanks(end);
        if (*p != L',') break;
        ++p;
    }
    return parsed > 0;
}

// Takes the first two numbers of a rectangle. A single number leaves cy at 0, which IsRound treats
// as square; on failure both are 0.
bool CRenderEngine::ParseSize(LPCWSTR value, SIZE& size)
{
    RECT rc;
    bool ok = ParseRect(value, rc);
    size.cx = rc.left;
    size.cy = rc.top;
    return ok;
}

bool CRenderEngine::ParseBool(LPCWSTR value)
{
    if (!value) return false;
    return _wcsicmp(value, L"true") == 0 || std::wcscmp(value, L"1") == 0;
}

// Accepts either a bare path or a list of key=value pairs, and succeeds only if a file was named.
// The info is reset first, so nothing remains from an earlier use.
bool CRenderEngine::ParseImageString(LPCWSTR image, TDrawInfoUI& info)
{
    info = TDrawInfoUI{};
    if (!image) return false;
    const wchar_t* p = SkipBlanks(image);
    // Without an equals sign the whole text is the path, so blanks inside it are kept and just the
    // ends are trimmed.
    if (!std::wcschr(p, L'=')) {
        std::wstring file(p);
        while (!file.empty() && std::iswspace(file.back())) file.pop_back();
        info.sFile = file;
        return !info.sFile.empty();
    }
    while (*p) {
        p = SkipBlanks(p);
        const wchar_t* keyStart = p;
        while (*p && *p != L'=' && !std::iswspace(*p)) ++p;
        std::wstring key(keyStart, p);
        p = SkipBlanks(p);
        // A word without a value ends the parsing; what was read before it still counts.
        if (*p != L'=') break;
        p = SkipBlanks(p + 1);
        std::wstring value;
        // Quotes let a value hold blanks, as in file='my picture.png'. A missing closing quote
        // takes the rest of the text.
        if (*p == L'\'' || *p == L'"') {
            wchar_t quote = *p++;
            const wchar_t* start = p;
            while (*p && *p != quote) ++p;
            value.assign(start, p);
            if (*p) ++p;
        } else {
            const wchar_t* start = p;
            while (*p && !std::iswspace(*p)) ++p;
            value.assign(start, p);
        }
        if (key == L"file" || key == L"res") {
            info.sFile = value;
        } else if (key == L"source") {
            info.bSource = ParseRect(value.c_str(), info.rcSource);
        } else if (key == L"dest") {
            info.bDest = ParseRect(value.c_str(), info.rcDest);
        } else if (key == L"corner") {
            ParseRect(value.c_str(), info.rcCorner);
        } else if (key == L"fade") {
            // Limited before the cast, so that 300 becomes 255 instead of wrapping to 44. Text
            // that is no number gives 0, fully faded.
            info.uFade = static_cast<BYTE>(std::clamp<long>(std::wcstol(value.c_str(), nullptr, 10), 0, 255));
        } else if (key == L"mask") {
            info.bMask = ParseColor(value.c_str(), info.dwMask);
        }
    }
    return !info.sFile.empty();
}

COLORREF CRenderEngine::ToColorRef(DWORD argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

void CRenderEngine::StartGdiplus()
{
    // Started once for the process and never shut down: windows may paint until the very end.
    static std::once_flag once;
    // Concurrent first callers wait here until the startup has run, so none of them goes on to use
    // GDI+ too early.
    std::call_once(once, [] {
        static ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    });
}

// Returns a new bitmap that the caller must delete, or null if the file cannot be decoded.
Gdiplus::Bitmap* CRenderEngine::LoadBitmapFile(LPCWSTR path)
{
    StartGdiplus();
    if (!IsReadableFile(path)) return nullptr;
    ++g_decodes;
    std::unique_ptr<Gdiplus::Bitmap> file(Gdiplus::Bitmap::FromFile(path, FALSE));
    if (!file || file->GetLastStatus() != Gdiplus::Ok) return nullptr;
    const INT w = static_cast<INT>(file->GetWidth());
    const INT h = static_cast<INT>(file->GetHeight());
    if (w <= 0 || h <= 0) return nullptr;
    // A copy in memory, so that the file is not held open and drawing needs no conversion.
    auto* copy = new Gdiplus::Bitmap(w, h, PixelFormat32bppPARGB);
    {
        Gdiplus::Graphics g(copy);
        // Copies the alpha as it is instead of blending it. With the half-pixel offset and nearest
        // neighbour below, each source pixel lands on its own target pixel, and the explicit sizes
        // keep the file's resolution from scaling the picture.
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.DrawImage(file.get(), Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
    }
    return copy;
}

// Returns a top-down 32-bit DIB of exactly the given size, premultiplied, which the caller must
// delete. Null means failure, and alpha, if asked for, is then false. The picture's proportions
// are not kept.
HBITMAP CRenderEngine::LoadScaledBitmap(LPCWSTR path, int width, int height, bool* alpha)
{
    StartGdiplus();
    if (alpha) *alpha = false;
    if (!IsReadableFile(path) || width <= 0 || height <= 0) return nullptr;
    if (ClaimedPixels(path) > kMaxPicturePixels) return nullptr;
    ++g_decodes;
    // Through the imaging component itself: its decoded frame is the only full copy, read in bands as
    // premultiplied BGRA (GDI+ would copy the frame once more into a bitmap of its own).
    ComScope com;
    IWICImagingFactory* rawFactory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&rawFactory))))
        return nullptr;
    ComPtr<IWICImagingFactory> factory(rawFactory);
    IWICBitmapDecoder* rawDecoder = nullptr;
    if (FAILED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  &rawDecoder)))
        return nullptr;
    ComPtr<IWICBitmapDecoder> decoder(rawDecoder);
    IWICBitmapFrameDecode* rawFrame = nullptr;
    if (FAILED(decoder->GetFrame(0, &rawFrame))) return nullptr;
    ComPtr<IWICBitmapFrameDecode> frame(rawFrame);
    // Again for every kind: Windows' own decoders decode only when the pixels are asked for.
    UINT sourceW = 0;
    UINT sourceH = 0;
    if (FAILED(frame->GetSize(&sourceW, &sourceH)) || sourceW == 0 || sourceH == 0 ||
        uint64_t{sourceW} * sourceH > kMaxPicturePixels)
        return nullptr;
    IWICFormatConverter* rawConverter = nullptr;
    if (FAILED(factory->CreateFormatConverter(&rawConverter))) return nullptr;
    ComPtr<IWICFormatConverter> converter(rawConverter);
    if (FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)))
        return nullptr;
    // Keeps the stride of four bytes per pixel within an int, as StretchInto and the bitmap it
    // builds need.
    if (sourceW > 0x7FFF0000 / 4) return nullptr;
    // Converts just the rows asked for. The pixel limit checked above bounds stride times count to
    // 640 million, so the UINT product cannot wrap.
    const BandReader read = [&](int top, int count, uint8_t* out) {
        const WICRect band = {0, top, static_cast<INT>(sourceW), count};
        const UINT stride = sourceW * 4;
        return SUCCEEDED(converter->CopyPixels(&band, stride, stride * static_cast<UINT>(count), out));
    };

    void* bits = nullptr;
    HBITMAP dib = CreateTopDownDib(nullptr, width, height, &bits);
    if (!dib) return nullptr;
    auto* target = static_cast<uint8_t*>(bits);
    const int w = static_cast<int>(sourceW);
    const int h = static_cast<int>(sourceH);
    // Averaging needs a source no smaller in both directions. 800 x 600 to 400 x 300 shrinks; 800
    // x 600 to 400 x 700 has to grow in height and goes through StretchInto.
    const bool scaled = w >= width && h >= height ? ShrinkInto(read, w, h, target, width, height)
                                                  : StretchInto(read, w, h, target, width, height);
    if (!scaled) {
        DeleteObject(dib);
        return nullptr;
    }
    // GDI batches its calls; this completes pending ones before the DIB's memory is read directly.
    GdiFlush();
    if (alpha) {
        const size_t pixels = static_cast<size_t>(width) * height;
        // Stops at the first pixel that is not opaque. The answer describes the scaled result, and
        // tells whether it needs blending or can be copied.
        for (size_t i = 0; i < pixels && !*alpha; ++i) *alpha = target[i * 4 + 3] != 0xFF;
    }
    return dib;
}

BITMAPINFO CRenderEngine::TopDownBitmapInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, so row y starts at y * width * 4. Rows
    // of 32-bit pixels need no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Gives either a bitmap with its pixel memory or null for both. The memory belongs to the bitmap
// and goes with DeleteObject, so bits must not be freed or used after that.
HBITMAP CRenderEngine::CreateTopDownDib(HDC hDC, int width, int height, void** bits)
{
    const BITMAPINFO bmi = TopDownBitmapInfo(width, height);
    *bits = nullptr;
    HBITMAP dib = CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, bits, nullptr, 0);
    if (dib && !*bits) {
        DeleteObject(dib);
        dib = nullptr;
    }
    return dib;
}

unsigned CRenderEngine::GetDecodeCount() { return g_decodes.load(); }

unsigned CRenderEngine::GetStretchDrawCount() { return g_stretchDraws.load(); }

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color, SIZE round)
{
    // Up to this value the alpha byte is 0, so there is nothing to see and nothing is drawn.
    if (color <= 0x00FFFFFF || rc.right <= rc.left || rc.bottom <= rc.top) return;
    // Opaque square fills take plain GDI, which does not handle alpha or smooth edges; other fills
    // need GDI+.
    if (!IsRound(round) && (color >> 24) == 0xFF) {
        HBRUSH brush = CreateSolidBrush(ToColorRef(color));
        FillRect(hDC, &rc, brush);
        DeleteObject(brush);
        return;
    }
    StartGdiplus();
    Gdiplus::Graphics g(hDC);
    Gdiplus::SolidBrush brush(ToGdiplusColor(color));
    if (IsRound(round)) {
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::GraphicsPath path;
        AddRoundRect(path, rc, round);
        g.FillPath(&brush, &path);
    } else {
        g.FillRectangle(&brush, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                        static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
    }
}

// Ignores alpha and fills opaquely, so colour 0 paints black here where DrawColor would paint
// nothing. Rounded corners are not smoothed, as a region holds whole pixels.
void CRenderEngine::DrawSolidColor(HDC hDC, const RECT& rc, DWORD color, SIZE round)
{
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    HBRUSH brush = CreateSolidBrush(ToColorRef(color));
    if (IsRound(round)) {
        // The region's right and bottom edges lie outside it: one more, so it covers rc.
        HRGN region = CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1, round.cx, round.cy);
        FillRgn(hDC, region, brush);
        DeleteObject(region);
    } else {
        FillRect(hDC, &rc, brush);
    }
    DeleteObject(brush);
}

void CRenderEngine::DrawBorder(HDC hDC, const RECT& rc, int size, DWORD color, SIZE round)
{
    if (size <= 0 || color <= 0x00FFFFFF || rc.right <= rc.left || rc.bottom <= rc.top) return;
    if (!IsRound(round)) {
        RECT edges[] = {{rc.left, rc.top, rc.right, rc.top + size},
                        {rc.left, rc.bottom - size, rc.right, rc.bottom},
                        {rc.left, rc.top, rc.left + size, rc.bottom},
                        {rc.right - size, rc.top, rc.right, rc.bottom}};
        for (const RECT& edge : edges) DrawColor(hDC, edge, color);
        return;
    }
    StartGdiplus();
    Gdiplus::Graphics g(hDC);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen pen(ToGdiplusColor(color), static_cast<Gdiplus::REAL>(size));
    // The pen is centred on its path, so the path moves inward by half the size to keep the line
    // inside rc. A size of 3 moves left and top by 1, right and bottom by 2.
    RECT inner = {rc.left + size / 2, rc.top + size / 2, rc.right - (size + 1) / 2,
                  rc.bottom - (size + 1) / 2};
    Gdiplus::GraphicsPath path;
    AddRoundRect(path, inner, round);
    g.DrawPath(&pen, &path);
}

// Returns false if there is no manager, no file in the string or no image to be had. An image that
// is clipped away or has an empty source is still a success.
bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem,
                                    const RECT& rcClip, LPCWSTR image, SIZE round, bool scaleOnce)
{
    TDrawInfoUI info;
    if (!pManager || !ParseImageString(image, info)) return false;
    const RECT& corner = info.rcCorner;
    // A picture scaled in advance has no room for a source part, a colour key, a fade or corners,
    // so any of these takes the path below that stretches while painting.
    if (scaleOnce && !info.bSource && !info.bMask && info.uFade == 255 && corner.left == 0 &&
        corner.top == 0 && corner.right == 0 && corner.bottom == 0) {
        return DrawScaledImage(hDC, pManager, rcItem, rcClip, info, round);
    }
    Gdiplus::Bitmap* bitmap = pManager->GetImage(info.sFile.c_str());
    if (!bitmap) return false;

    const int imageW = static_cast<int>(bitmap->GetWidth());
    const int imageH = static_cast<int>(bitmap->GetHeight());
    RECT src = {0, 0, imageW, imageH};
    if (info.bSource) {
        // Limits the source to the image; right and bottom are held at or beyond left and top, so
        // it can become empty but never inverted. On an image 100 wide, 80 to 150 becomes 80 to
        // 100.
        src.left = std::clamp<LONG>(info.rcSource.left, 0, imageW);
        src.top = std::clamp<LONG>(info.rcSource.top, 0, imageH);
        src.right = std::clamp<LONG>(info.rcSource.right, src.left, imageW);
        src.bottom = std::clamp<LONG>(info.rcSource.bottom, src.top, imageH);
    }
    RECT dest = rcItem;
    if (info.bDest) {
        // The dest numbers are offsets from the item's top left corner: 5 to 25 in an item
        // starting at 100 gives 105 to 125.
        dest = {rcItem.left + info.rcDest.left, rcItem.top + info.rcDest.top, rcItem.left + info.rcDest.right,
                rcItem.top + info.rcDest.bottom};
    }
    RECT clip;
    if (!IntersectRect(&clip, &rcClip, &dest)) return true;
    if (src.right <= src.left || src.bottom <= src.top) return true;

    StartGdiplus();
    Gdiplus::Graphics g(hDC);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
    // Intersects with the clip the device context already has, instead of replacing it.
    g.SetClip(Gdiplus::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top),
              Gdiplus::CombineModeIntersect);
    if (IsRound(round)) {
        Gdiplus::GraphicsPath path;
        // Follows the item, not dest, so a picture placed inside is cut just where it reaches the
        // item's corners.
        AddRoundRect(path, rcItem, round);
        g.SetClip(&path, Gdiplus::CombineModeIntersect);
    }
    Gdiplus::ImageAttributes attributes;
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    if (info.uFade < 255) {
        // Multiplies alpha alone and leaves the colours: a fade of 128 gives a factor of about
        // 0.5.
        Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0},
                                        {0, 1, 0, 0, 0},
                                        {0, 0, 1, 0, 0},
                                        {0, 0, 0, info.uFade / 255.0f, 0},
                                        {0, 0, 0, 0, 1}}};
        attributes.SetColorMatrix(&matrix);
    }
    if (info.bMask) {
        Gdiplus::Color key = ToGdiplusColor(info.dwMask | 0xFF000000);
        // Both ends of the range are the same, so exactly this colour becomes transparent and
        // close shades stay.
        attributes.SetColorKey(key, key);
    }

    // Draws one source part into one target part. Empty parts are skipped, which covers corners of
    // size 0 and a middle left without room; the counter goes up just for parts whose size
    // changes.
    auto piece = [&](int dl, int dt, int dr, int db, int sl, int st, int sr, int sb) {
        if (dr <= dl || db <= dt || sr <= sl || sb <= st) return;
        if (dr - dl != sr - sl || db - dt != sb - st) ++g_stretchDraws;
        g.DrawImage(bitmap, Gdiplus::Rect(dl, dt, dr - dl, db - dt), sl, st, sr - sl, sb - st,
                    Gdiplus::UnitPixel, &attributes);
    };
    const RECT& c = info.rcCorner;
    if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
        piece(dest.left, dest.top, dest.right, dest.bottom, src.left, src.top, src.right, src.bottom);
        return true;
    }
    // Nine-grid: the corners keep their size, the edges and the middle stretch.
    const int dx[4] = {static_cast<int>(dest.left), static_cast<int>(dest.left + c.left),
                       static_cast<int>(dest.right - c.right), static_cast<int>(dest.right)};
    const int dy[4] = {static_cast<int>(dest.top), static_cast<int>(dest.top + c.top),
                       static_cast<int>(dest.bottom - c.bottom), static_cast<int>(dest.bottom)};
    const int sx[4] = {static_cast<int>(src.left), static_cast<int>(src.left + c.left),
                       static_cast<int>(src.right - c.right), static_cast<int>(src.right)};
    const int sy[4] = {static_cast<int>(src.top), static_cast<int>(src.top + c.top),
                       static_cast<int>(src.bottom - c.bottom), static_cast<int>(src.bottom)};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            piece(dx[col], dy[row], dx[col + 1], dy[row + 1], sx[col], sy[row], sx[col + 1], sy[row + 1]);
        }
    }
    return true;
}

bool CRenderEngine::DrawScaledImage(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem,
                                    const RECT& rcClip, const TDrawInfoUI& info, SIZE round)
{
    RECT dest = rcItem;
    if (info.bDest) {
        dest = {rcItem.left + info.rcDest.left, rcItem.top + info.rcDest.top, rcItem.left + info.rcDest.right,
                rcItem.top + info.rcDest.bottom};
    }
    if (dest.right <= dest.left || dest.bottom <= dest.top) return true;
    // Asks for the full target size even if a small part is being repainted, so partial repaints
    // use the same picture. It is borrowed from the manager and not deleted here.
    const TScaledImageUI* image =
        pManager->GetScaledImage(info.sFile.c_str(), {dest.right - dest.left, dest.bottom - dest.top});
    if (!image) return false;
    RECT clip;
    if (!IntersectRect(&clip, &rcClip, &dest)) return true;
    // Taken after the early returns, so it is always matched by the RestoreDC below, which also
    // removes the rounded clip.
    const int saved = SaveDC(hDC);
    if (IsRound(round)) {
        HRGN region = CreateRoundRectRgn(rcItem.left, rcItem.top, rcItem.right + 1, rcItem.bottom + 1,
                                         round.cx, round.cy);
        ExtSelectClipRgn(hDC, region, RGN_AND);
        // The device context works with a copy of the region, so this one can go at once.
        DeleteObject(region);
    }
    HDC memory = CreateCompatibleDC(hDC);
    HGDIOBJ old = SelectObject(memory, image->hBitmap);
    const int w = clip.right - clip.left;
    const int h = clip.bottom - clip.top;
    // Where the clip starts within the picture: a clip from 120 in a target from 100 copies from
    // column 20. Source and target sizes are equal, so no stretching takes place.
    const int sx = clip.left - dest.left;
    const int sy = clip.top - dest.top;
    if (image->bAlpha) {
        // Per-pixel alpha with no extra fade. AlphaBlend expects premultiplied colours in this
        // mode.
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(hDC, clip.left, clip.top, w, h, memory, sx, sy, w, h, blend);
    } else {
        BitBlt(hDC, clip.left, clip.top, w, h, memory, sx, sy, SRCCOPY);
    }
    // The bitmap has to leave the memory context before that is deleted, as it lives on and can be
    // selected into just one context at a time.
    SelectObject(memory, old);
    DeleteDC(memory);
    RestoreDC(hDC, saved);
    return true;
}

// Draws text with its background left as it is, and puts back the context's font, mode and colour.
// Alpha in color is ignored, so a colour with alpha 0 is still drawn.
void CRenderEngine::DrawTextString(HDC hDC, CPaintManagerUI* pManager, const RECT& rc, LPCWSTR text,
                                   DWORD color, int font, UINT style)
{
    if (!text || !*text || rc.right <= rc.left || rc.bottom <= rc.top) return;
    // Both fonts are borrowed: the stock font needs no deletion and the manager's is not deleted
    // here.
    HFONT hFont = pManager ? pManager->GetFont(font) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ oldFont = SelectObject(hDC, hFont);
    int oldMode = SetBkMode(hDC, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hDC, ToColorRef(color));
    RECT box = rc;
    // Ampersands are drawn as they stand instead of underlining the next letter.
    style |= DT_NOPREFIX;
    if ((style & DT_WORDBREAK) && !(style & DT_SINGLELINE) && (style & (DT_VCENTER | DT_BOTTOM))) {
        // DrawText places only single lines vertically; wrapped text is measured and placed here.
        RECT measure = rc;
        // This call measures and draws nothing. It changes measure, which is why box is kept
        // apart.
        DrawTextW(hDC, text, -1, &measure, (style & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
        const LONG textH = measure.bottom - measure.top;
        const LONG boxH = rc.bottom - rc.top;
        // In a box 100 high, text 40 high moves down by 30 when centred and by 60 at the bottom.
        // Text taller than the box starts at the top, so its beginning stays visible.
        if (textH < boxH) box.top += (style & DT_VCENTER) ? (boxH - textH) / 2 : boxH - textH;
        style &= ~(DT_VCENTER | DT_BOTTOM);
    }
    DrawTextW(hDC, text, -1, &box, style);
    SetTextColor(hDC, oldColor);
    SetBkMode(hDC, oldMode);
    SelectObject(hDC, oldFont);
}

}  // namespace DuiLib
