#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What a person sees in a part of the screen, copied with GDI from the screen DC: for tests that look
// at the windows (sizes, colours) and keep screenshots of them.
// Two 0x00RRGGBB colours that differ by at most tolerance in each channel (anti-aliasing, dithering).
bool ColourNear(DWORD a, DWORD b, int tolerance = 8);

class ScreenCapture {
public:
    // The window's rectangle on the screen.
    bool FromWindow(HWND hWnd);
    bool FromRect(const RECT& rc);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // 0x00RRGGBB; x and y from the top-left of the captured rectangle.
    DWORD At(int x, int y) const;
    bool SavePng(const std::wstring& path) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<DWORD> m_pixels;
};
