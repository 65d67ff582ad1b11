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
    static void StartGdiplus();

    // Colours up to 0x00FFFFFF are transparent and paint nothing.
    static void DrawColor(HDC hDC, const RECT& rc, DWORD color, SIZE round = {0, 0});
    // The same fill without smoothing (GDI): every pixel inside is exactly the colour, none outside is
    // touched, as a colour key needs. The alpha byte is ignored.
    static void DrawSolidColor(HDC hDC, const RECT& rc, DWORD color, SIZE round = {0, 0});
    static void DrawBorder(HDC hDC, const RECT& rc, int size, DWORD color, SIZE round = {0, 0});
    // Draws an image string inside rcItem, clipped to rcClip. False when the picture is missing.
    static bool DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcClip,
                                LPCWSTR image, SIZE round = {0, 0});
    static void DrawTextString(HDC hDC, CPaintManagerUI* pManager, const RECT& rc, LPCWSTR text, DWORD color,
                               int font, UINT style);
};

}  // namespace DuiLib
