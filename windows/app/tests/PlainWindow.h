// Windows of the test's own: made with a class of their own, gone with the object.
#pragma once

#include <windows.h>

#include "windows/app/util/MainWindow.h"

// A window of a class of the test's own (registered on first use), at place in screen coordinates
// (a message-only window under HWND_MESSAGE); destroyed with this object.
class PlainWindow {
public:
    PlainWindow(const wchar_t* className, WNDPROC proc, HBRUSH background, DWORD exStyle, DWORD style,
                const RECT& place, HWND parent = nullptr)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = background;
        wc.lpszClassName = className;
        RegisterClassW(&wc);
        m_hWnd =
            CreateWindowExW(exStyle, className, L"", style, place.left, place.top, place.right - place.left,
                            place.bottom - place.top, parent, nullptr, wc.hInstance, nullptr);
    }
    ~PlainWindow()
    {
        if (m_hWnd) DestroyWindow(m_hWnd);
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    HWND Get() const { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
};

// A message-only window of the test's own class: the program's main window while it lives.
class StandInMainWindow : public PlainWindow {
public:
    StandInMainWindow(const wchar_t* className, WNDPROC proc)
        : PlainWindow(className, proc, nullptr, 0, 0, {0, 0, 0, 0}, HWND_MESSAGE)
    {
        SetMainWindowHandle(Get());
    }
    ~StandInMainWindow() { SetMainWindowHandle(nullptr); }
};
