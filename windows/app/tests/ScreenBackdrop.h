// A plain window of the test over the whole screen, so that what a function's window lets through is
// known. Made before the window it sits under: under Wine with unmanaged windows, one made later can end
// up drawn over it.
#pragma once

#include <windows.h>

class ScreenBackdrop {
public:
    ScreenBackdrop(int stockBrush, const wchar_t* className, DWORD exStyle = WS_EX_TOOLWINDOW)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(stockBrush));
        wc.lpszClassName = className;
        RegisterClassW(&wc);
        m_hWnd = CreateWindowExW(exStyle, className, L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                 nullptr, wc.hInstance, nullptr);
        if (m_hWnd) UpdateWindow(m_hWnd);
    }
    ~ScreenBackdrop()
    {
        if (m_hWnd) DestroyWindow(m_hWnd);
    }
    ScreenBackdrop(const ScreenBackdrop&) = delete;
    ScreenBackdrop& operator=(const ScreenBackdrop&) = delete;
    HWND Get() const { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
};
