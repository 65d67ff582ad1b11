#pragma once

#include <windows.h>

#include "windows/ui/CDuiString.h"

namespace DuiLib {

// An image string parsed: "file='a.png' source='l,t,r,b' dest='l,t,r,b' corner='l,t,r,b' fade='128'
// mask='#FFFF00FF'". A string without any key is the file name alone.
struct TDrawInfoUI {
    CDuiString sFile;
    RECT rcSource{};  // part of the picture, in picture pixels
    RECT rcDest{};    // where in the control, relative to its top-left
    RECT rcCorner{};  // nine-grid borders kept unscaled
    bool bSource = false;
    bool bDest = false;
    BYTE uFade = 255;
    DWORD dwMask = 0;
    bool bMask = false;
};

// A picture scaled once to the size it is drawn at (CPaintManagerUI::GetScaledImage): a top-down DIB
// section of premultiplied ARGB, owned by the manager.
struct TScaledImageUI {
    HBITMAP hBitmap = nullptr;
    SIZE size{};
    bool bAlpha = false;
};

}  // namespace DuiLib
