// PNG and BMP files, DIB pixels, screen capture and the ARGB scaler.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// True when GDI+ has an encoder of the MIME type (compared case-insensitively).
bool GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid);
// True when GDI+ could load the source and save it as "image/png".
bool ConvertImageToPng(const wchar_t* sourcePath, const wchar_t* targetPath);

// The BITMAPINFO of a DIB of 32 bits a pixel, top row first.
BITMAPINFO TopDownBitmapInfo(int width, int height);

// A top-down BMP: 14-byte file header, 40-byte info header, then the rows. A file that
// cannot be created is skipped.
void SaveBitmapFile(const uint8_t* pixels, int width, int height, int bitsPerPixel, int rowPadding,
                    const wchar_t* path);

// One block holding the BITMAPINFOHEADER, the palette and the pixel rows of a top-down
// DIB; Rows() is null when the block could not be made.
class DibBits {
public:
    uint8_t* Rows() { return m_block.empty() ? nullptr : m_block.data() + m_rowsOffset; }
    const BITMAPINFOHEADER* Header() const
    {
        return m_block.empty() ? nullptr : reinterpret_cast<const BITMAPINFOHEADER*>(m_block.data());
    }
    int Stride() const { return m_stride; }

private:
    friend DibBits GetBitmapBits(HBITMAP bitmap, int bitsPerPixel);
    std::vector<uint8_t> m_block;
    size_t m_rowsOffset = 0;
    int m_stride = 0;
};

// The bitmap's pixels at the given depth (GetDIBits, DIB_RGB_COLORS).
DibBits GetBitmapBits(HBITMAP bitmap, int bitsPerPixel);

// A new bitmap holding the screen rectangle (BitBlt, SRCCOPY | CAPTUREBLT); the caller
// deletes it.
HBITMAP CaptureScreenRect(int x, int y, int width, int height);

// Box-filtered ARGB scaling with strides 4 x width: libyuv's result (0 on success), or
// -1 for a null buffer.
int ScaleArgbImage(const uint8_t* source, uint8_t* target, int sourceWidth, int sourceHeight, int targetWidth,
                   int targetHeight);

// The kit's image text for a picture named by a whole path, which may hold any character a file name
// may (an apostrophe, an equals sign, blanks).
std::wstring ImageFileAttribute(const std::wstring& path);
// The kit's image text for a picture as config.ini keeps it: the image text the blank-screen setting
// window wrote (file='...', or file="..." for a path with an apostrophe), or a bare path as a
// hand-edited file holds it. Empty for an empty entry.
std::wstring StoredPictureImage(const std::wstring& stored);
