#pragma once

#include <windows.h>

#include "windows/ui/CDuiString.h"
#include "windows/ui/TDrawInfoUI.h"

namespace Gdiplus {
class Bitmap;
}

namespace DuiLib {

class CPaintManagerUI;

// Attribute value parsing and the GDI/GDI+ drawing the controls share.
class CRenderEngine {
public:
    // "#AARRGGBB", "0xAARRGGBB" or a decimal number; six hex digits ("#RRGGBB") mean opaque.
    static bool ParseColor(LPCWSTR value, DWORD& color);
    // "l,t,r,b"; missing numbers are 0. False when there is no number at all.
    static bool ParseRect(LPCWSTR value, RECT& rc);
    static bool ParseSize(LPCWSTR value, SIZE& size);
    static bool ParseBool(LPCWSTR value);
    static bool ParseImageString(LPCWSTR image, TDrawInfoUI& info);
    static COLORREF ToColorRef(DWORD argb);

    // Loads a picture file into a bitmap the caller owns (premultiplied ARGB, file not kept open).
    static Gdiplus::Bitmap* LoadBitmapFile(LPCWSTR path);
    // Loads a picture file scaled to width x height, as DrawImageString stretches it there: a top-down
    // DIB section of premultiplied ARGB the caller deletes; alpha tells whether any pixel is not opaque.
    // Decoded once by the imaging component (WIC), whose frame is the only full copy and is gone on
    // return; shrinking averages each target pixel's area of it, converting a band of rows at a time.
    // Null when the file is missing or cannot be read.
    static HBITMAP LoadScaledBitmap(LPCWSTR path, int width, int height, bool* alpha);
    // 32 bits a pixel, top row first.
    static BITMAPINFO TopDownBitmapInfo(int width, int height);
    // A DIB section of that form; null (and no bits) when it cannot be made.
    static HBITMAP CreateTopDownDib(HDC hDC, int width, int height, void** bits);
    // Process-wide counts since start, for tests: picture files decoded, and pictures resampled while
    // painting (drawn at another size than their own).
    static unsigned GetDecodeCount();
    static unsigned GetStretchDrawCount();
    static void StartGdiplus();

    // Colours up to 0x00FFFFFF are transparent and paint nothing.
    static void DrawColor(HDC hDC, const RECT& rc, DWORD color, SIZE round = {0, 0});
    // The same fill without smoothing (GDI): every pixel inside is exactly the colour, none outside is
    // touched, as a colour key needs. The alpha byte is ignored.
    static void DrawSolidColor(HDC hDC, const RECT& rc, DWORD color, SIZE round = {0, 0});
    static void DrawBorder(HDC hDC, const RECT& rc, int size, DWORD color, SIZE round = {0, 0});
    // Draws an image string inside rcItem, clipped to rcClip. False when the picture is missing. With
    // scaleOnce a picture drawn whole (no source, corner, fade or mask) is copied from the manager's
    // copy of it scaled to the size it is drawn at (GetScaledImage), so a paint resamples nothing.
    static bool DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcClip,
                                LPCWSTR image, SIZE round = {0, 0}, bool scaleOnce = false);
    static void DrawTextString(HDC hDC, CPaintManagerUI* pManager, const RECT& rc, LPCWSTR text, DWORD color,
                               int font, UINT style);

private:
    static bool DrawScaledImage(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcClip,
                                const TDrawInfoUI& info, SIZE round);
};

}  // namespace DuiLib
