#include "windows/app/util/ImageUtils.h"

// GDI+ wants min and max from somewhere before its headers.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
#include <libyuv/scale_argb.h>

#include <cstdio>
#include <mutex>

#include "windows/ui/CRenderEngine.h"

namespace {

// GDI+ may already run for the UI library; a second start is counted, not repeated.
void EnsureGdiplus()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    });
}

}  // namespace

bool GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid)
{
    if (!mimeType || !clsid) return false;
    EnsureGdiplus();
    UINT count = 0;
    UINT size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<uint8_t> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && _wcsicmp(codecs[i].MimeType, mimeType) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

bool ConvertImageToPng(const wchar_t* sourcePath, const wchar_t* targetPath)
{
    if (!sourcePath || !targetPath) return false;
    EnsureGdiplus();
    CLSID png;
    if (!GetEncoderClsid(L"image/png", &png)) return false;
    Gdiplus::Image image(sourcePath);
    if (image.GetLastStatus() != Gdiplus::Ok) return false;
    return image.Save(targetPath, &png, nullptr) == Gdiplus::Ok;
}

void SaveBitmapFile(const uint8_t* pixels, int width, int height, int bitsPerPixel, int rowPadding,
                    const wchar_t* path)
{
    if (!pixels || !path) return;
    DWORD imageSize = static_cast<DWORD>(height) * static_cast<DWORD>(width * bitsPerPixel / 8 + rowPadding);

    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;
    fileHeader.bfSize = imageSize + sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);

    BITMAPINFOHEADER infoHeader{};
    infoHeader.biSize = sizeof(BITMAPINFOHEADER);
    infoHeader.biWidth = width;
    infoHeader.biHeight = -height;
    infoHeader.biPlanes = 1;
    infoHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    infoHeader.biCompression = BI_RGB;
    infoHeader.biSizeImage = imageSize;

    FILE* file = _wfopen(path, L"wb");
    if (!file) return;
    fwrite(&fileHeader, sizeof(fileHeader), 1, file);
    fwrite(&infoHeader, sizeof(infoHeader), 1, file);
    fwrite(pixels, 1, imageSize, file);
    fclose(file);
}

BITMAPINFO TopDownBitmapInfo(int width, int height)
{
    return DuiLib::CRenderEngine::TopDownBitmapInfo(width, height);
}

DibBits GetBitmapBits(HBITMAP bitmap, int bitsPerPixel)
{
    DibBits bits;
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof(info), &info) == 0) return bits;
    int width = info.bmWidth;
    int height = info.bmHeight;
    int stride = ((bitsPerPixel * width + 31) / 32) * 4;
    size_t paletteEntries = bitsPerPixel <= 8 ? (size_t{1} << bitsPerPixel) : 0;
    size_t headerSize = sizeof(BITMAPINFOHEADER) + paletteEntries * sizeof(RGBQUAD);
    size_t imageSize = static_cast<size_t>(stride) * static_cast<size_t>(height);
    try {
        bits.m_block.assign(headerSize + imageSize, 0);
    } catch (const std::bad_alloc&) {
        return bits;
    }
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bits.m_block.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = -height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bitsPerPixel);
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(imageSize);
    header->biClrUsed = static_cast<DWORD>(paletteEntries);
    bits.m_rowsOffset = headerSize;
    bits.m_stride = stride;

    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bits.m_block.data() + headerSize,
              reinterpret_cast<BITMAPINFO*>(header), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // GetDIBits may write 0 ("all") back; the block states its palette size.
    header->biClrUsed = static_cast<DWORD>(paletteEntries);
    return bits;
}

HBITMAP CaptureScreenRect(int x, int y, int width, int height)
{
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    if (!screen) return nullptr;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    if (memory && bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY | CAPTUREBLT);
        SelectObject(memory, old);
    }
    if (memory) DeleteDC(memory);
    ReleaseDC(desktop, screen);
    return bitmap;
}

int ScaleArgbImage(const uint8_t* source, uint8_t* target, int sourceWidth, int sourceHeight, int targetWidth,
                   int targetHeight)
{
    if (!source || !target) return -1;
    return libyuv::ARGBScale(source, sourceWidth * 4, sourceWidth, sourceHeight, target, targetWidth * 4,
                             targetWidth, targetHeight, libyuv::kFilterBox);
}

std::wstring ImageFileAttribute(const std::wstring& path)
{
    // An apostrophe is legal in a file name but ends a quoted value of the kit's image text; a double
    // quote never is, so such a path is quoted with it.
    const wchar_t quote = path.find(L'\'') == std::wstring::npos ? L'\'' : L'"';
    return std::wstring(L"file=") + quote + path + quote;
}

std::wstring StoredPictureImage(const std::wstring& stored)
{
    // Handed over as it stands, a bare path holding "=" would be read as attributes, and an older
    // "file='...'" around a path with an apostrophe would end at the apostrophe: the path is taken out
    // and quoted afresh.
    const size_t first = stored.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = stored.find_last_not_of(L" \t");
    std::wstring path = stored.substr(first, last - first + 1);
    const std::wstring prefix = L"file=";
    if (path.size() >= prefix.size() + 2 && path.compare(0, prefix.size(), prefix) == 0) {
        const wchar_t quote = path[prefix.size()];
        if ((quote == L'\'' || quote == L'"') && path.back() == quote)
            path = path.substr(prefix.size() + 1, path.size() - prefix.size() - 2);
    }
    return path.empty() ? std::wstring() : ImageFileAttribute(path);
}
