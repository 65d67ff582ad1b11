// A layered window's colour key, alpha and flags, as the window tests compare and print them.
#pragma once

#include <windows.h>

#include <ostream>

struct LayeredAttributes {
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
};

inline bool operator==(const LayeredAttributes& a, const LayeredAttributes& b)
{
    return a.key == b.key && a.alpha == b.alpha && a.flags == b.flags;
}

inline std::ostream& operator<<(std::ostream& out, const LayeredAttributes& a)
{
    return out << "key " << std::hex << a.key << std::dec << ", alpha " << static_cast<int>(a.alpha)
               << ", flags " << a.flags;
}

// Key CLR_INVALID and no flags when the window has none to read: that matches nothing a test expects.
inline LayeredAttributes LayeredOf(HWND hWnd)
{
    LayeredAttributes read;
    if (!GetLayeredWindowAttributes(hWnd, &read.key, &read.alpha, &read.flags)) return {CLR_INVALID, 0, 0};
    return read;
}
