// A plain window of the test over the whole screen, so that what a function's window lets through is
// known. Made before the window it sits under: under Wine with unmanaged windows, one made later can end
// up drawn over it.
#pragma once

#include <windows.h>

#include "windows/app/tests/PlainWindow.h"

class ScreenBackdrop : public PlainWindow {
public:
    ScreenBackdrop(int stockBrush, const wchar_t* className, DWORD exStyle = WS_EX_TOOLWINDOW)
        : ScreenBackdrop(className, DefWindowProcW, static_cast<HBRUSH>(GetStockObject(stockBrush)), exStyle)
    {
    }
    // Painted by proc; no background when background is null.
    ScreenBackdrop(const wchar_t* className, WNDPROC proc, HBRUSH background,
                   DWORD exStyle = WS_EX_TOOLWINDOW)
        : PlainWindow(className, proc, background, exStyle, WS_POPUP | WS_VISIBLE,
                      {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)})
    {
        if (Get()) UpdateWindow(Get());
    }
};
