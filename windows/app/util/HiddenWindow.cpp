#include "windows/app/util/HiddenWindow.h"

namespace {

constexpr int kMaxLoadString = 100;

// Written before the window exists, read by its procedure on the same thread.
HINSTANCE g_instance = nullptr;
HiddenWindowIds g_ids{};
HiddenWindowEndHandler g_endHandler = nullptr;

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_COMMAND: {
            const int command = LOWORD(wParam);
            if (command == g_ids.aboutCommand) {
                DialogBoxW(g_instance, MAKEINTRESOURCEW(g_ids.aboutBox), window, AboutProc);
                return 0;
            }
            if (command == g_ids.exitCommand) {
                DestroyWindow(window);
                return 0;
            }
            return DefWindowProcW(window, message, wParam, lParam);
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_CLOSE:
            if (g_endHandler == nullptr) return DefWindowProcW(window, message, wParam, lParam);
            g_endHandler();
            return 0;
        case WM_QUERYENDSESSION:
            // The session may still go on when another program refuses: the end comes with WM_ENDSESSION.
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE && g_endHandler != nullptr) g_endHandler();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

void SetHiddenWindowEndHandler(HiddenWindowEndHandler handler) { g_endHandler = handler; }

HWND CreateHiddenMainWindow(HINSTANCE instance, const HiddenWindowIds& ids)
{
    g_instance = instance;
    g_ids = ids;
    wchar_t title[kMaxLoadString] = L"";
    wchar_t windowClass[kMaxLoadString] = L"";
    LoadStringW(instance, ids.titleString, title, kMaxLoadString);
    LoadStringW(instance, ids.classString, windowClass, kMaxLoadString);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(ids.icon));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCEW(ids.menu);
    wc.lpszClassName = windowClass;
    wc.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(ids.smallIcon));
    RegisterClassExW(&wc);
    return CreateWindowW(windowClass, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                         nullptr, instance, nullptr);
}
