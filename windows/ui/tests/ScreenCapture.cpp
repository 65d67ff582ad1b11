#include "windows/ui/tests/ScreenCapture.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "windows/ui/CRenderEngine.h"

namespace {

bool FindPngEncoder(CLSID& clsid)
{
    UINT count = 0;
    UINT size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::wstring(codecs[i].MimeType) == L"image/png") {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ScreenCapture::FromWindow(HWND hWnd)
{
    RECT rc;
    if (!hWnd || !GetWindowRect(hWnd, &rc)) return false;
    return FromRect(rc);
}

bool ScreenCapture::FromRect(const RECT& rc)
{
    m_width = rc.right - rc.left;
    m_height = rc.bottom - rc.top;
    m_pixels.clear();
    if (m_width <= 0 || m_height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = DuiLib::CRenderEngine::CreateTopDownDib(screen, m_width, m_height, &bits);
    bool ok = false;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, m_width, m_height, screen, rc.left, rc.top, SRCCOPY | CAPTUREBLT) != FALSE;
        GdiFlush();
        const auto* src = static_cast<const DWORD*>(bits);
        m_pixels.assign(src, src + static_cast<size_t>(m_width) * m_height);
        for (DWORD& pixel : m_pixels) pixel &= 0x00FFFFFF;
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

DWORD ScreenCapture::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

bool ScreenCapture::SavePng(const std::wstring& path) const
{
    if (m_width <= 0 || m_height <= 0) return false;
    DuiLib::CRenderEngine::StartGdiplus();
    CLSID png;
    if (!FindPngEncoder(png)) return false;
    Gdiplus::Bitmap bitmap(m_width, m_height, m_width * 4, PixelFormat32bppRGB,
                           reinterpret_cast<BYTE*>(const_cast<DWORD*>(m_pixels.data())));
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

bool ColourNear(DWORD a, DWORD b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        const int channelA = static_cast<int>((a >> shift) & 0xFF);
        const int channelB = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(channelA - channelB) > tolerance) return false;
    }
    return true;
}
