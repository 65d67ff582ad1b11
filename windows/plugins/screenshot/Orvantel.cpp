// The screenshot library. Snapshot runs the whole capture on the calling thread: the screen is
// copied once into a top-most window that covers the desktop, the user drags a rectangle over it,
// and the rectangle is saved from the frozen copy. Other threads reach the window only by posting.
#include "windows/plugins/screenshot/Orvantel.h"

#include <windows.h>

// These need the Windows types first.
#include <gdiplus.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#define ORVANTEL_API extern "C" __declspec(dllexport)

namespace {

constexpr UINT kShowMessage = WM_APP + 1;
constexpr UINT kCancelMessage = WM_APP + 2;

HINSTANCE g_instance = nullptr;

// One capture at a time in the process.
std::mutex g_lock;
OrvantelCallback g_callback = nullptr;
bool g_active = false;
HWND g_window = nullptr;
// A cancel that came after Snapshot began but before its window existed.
bool g_cancelPending = false;

void Report(int event)
{
    OrvantelCallback callback;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        callback = g_callback;
    }
    if (callback) callback(event);
}

struct Capture {
    HDC memory = nullptr;
    HBITMAP frozen = nullptr;
    HGDIOBJ previous = nullptr;
    int originX = 0;
    int originY = 0;
    int width = 0;
    int height = 0;
    bool dragging = false;
    POINT from{};
    POINT to{};
    bool saved = false;
};

RECT Selection(const Capture& capture)
{
    RECT rc{std::min(capture.from.x, capture.to.x), std::min(capture.from.y, capture.to.y),
            std::max(capture.from.x, capture.to.x), std::max(capture.from.y, capture.to.y)};
    RECT bounds{0, 0, capture.width, capture.height};
    IntersectRect(&rc, &rc, &bounds);
    return rc;
}

bool FindPngEncoder(CLSID* clsid)
{
    UINT count = 0;
    UINT size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

// A new file in the Pictures folder named by the local date and time; never an existing one.
std::wstring NewPicturePath()
{
    PWSTR folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &folder))) {
        CoTaskMemFree(folder);
        return std::wstring();
    }
    std::wstring dir(folder);
    CoTaskMemFree(folder);
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[64];
    swprintf(stamp, 64, L"Screenshot %04u-%02u-%02u %02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    for (int n = 1; n < 1000; ++n) {
        std::wstring path = dir + L"\\" + stamp;
        if (n > 1) path += L" (" + std::to_wstring(n) + L")";
        path += L".png";
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return path;
    }
    return std::wstring();
}

bool SaveRegion(const Capture& capture, const RECT& rc)
{
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    CLSID png;
    std::wstring path = NewPicturePath();
    if (path.empty() || !FindPngEncoder(&png)) return false;

    HDC part = CreateCompatibleDC(capture.memory);
    HBITMAP bitmap = CreateCompatibleBitmap(capture.memory, w, h);
    HGDIOBJ old = SelectObject(part, bitmap);
    BitBlt(part, 0, 0, w, h, capture.memory, rc.left, rc.top, SRCCOPY);
    SelectObject(part, old);
    DeleteDC(part);

    bool ok = false;
    {
        Gdiplus::Bitmap image(bitmap, nullptr);
        ok = image.GetLastStatus() == Gdiplus::Ok && image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    DeleteObject(bitmap);
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

void Paint(HWND hwnd, Capture& capture)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    BitBlt(dc, 0, 0, capture.width, capture.height, capture.memory, 0, 0, SRCCOPY);
    if (capture.dragging) {
        RECT rc = Selection(capture);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 120, 215));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    EndPaint(hwnd, &ps);
}

POINT ClientPoint(LPARAM lParam)
{
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

LRESULT CALLBACK CaptureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* capture = reinterpret_cast<Capture*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_NCCREATE:
            SetWindowLongPtrW(
                hwnd, GWLP_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            if (capture) {
                Paint(hwnd, *capture);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
            capture->dragging = true;
            capture->from = capture->to = ClientPoint(lParam);
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_MOUSEMOVE:
            if (capture->dragging) {
                capture->to = ClientPoint(lParam);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_LBUTTONUP: {
            if (!capture->dragging) return 0;
            capture->to = ClientPoint(lParam);
            capture->dragging = false;
            ReleaseCapture();
            RECT rc = Selection(*capture);
            if (IsRectEmpty(&rc)) {
                // A click without a drag: nothing chosen yet.
                InvalidateRect(hwnd, nullptr, FALSE);
                return 0;
            }
            Report(KMB_SCREEN_SHOT_SAVE_BEGIN);
            capture->saved = SaveRegion(*capture, rc);
            Report(KMB_SCREEN_SHOT_SAVE_END);
            DestroyWindow(hwnd);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) DestroyWindow(hwnd);
            return 0;
        case kShowMessage:
            SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
            SetForegroundWindow(hwnd);
            SetFocus(hwnd);
            return 0;
        case kCancelMessage:
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY: {
            std::lock_guard<std::mutex> guard(g_lock);
            g_window = nullptr;
            PostQuitMessage(0);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool RegisterCaptureClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = CaptureProc;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_CROSS);
    wc.lpszClassName = ORVANTEL_WINDOW_CLASS;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool Freeze(Capture& capture)
{
    capture.originX = GetSystemMetrics(SM_XVIRTUALSCREEN);
    capture.originY = GetSystemMetrics(SM_YVIRTUALSCREEN);
    capture.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    capture.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (capture.width <= 0 || capture.height <= 0) return false;
    HDC screen = GetDC(nullptr);
    capture.memory = CreateCompatibleDC(screen);
    capture.frozen = CreateCompatibleBitmap(screen, capture.width, capture.height);
    bool ok = capture.memory && capture.frozen;
    if (ok) {
        capture.previous = SelectObject(capture.memory, capture.frozen);
        ok = BitBlt(capture.memory, 0, 0, capture.width, capture.height, screen, capture.originX,
                    capture.originY, SRCCOPY | CAPTUREBLT) != 0;
    }
    ReleaseDC(nullptr, screen);
    return ok;
}

void Thaw(Capture& capture)
{
    if (capture.memory && capture.previous) SelectObject(capture.memory, capture.previous);
    if (capture.frozen) DeleteObject(capture.frozen);
    if (capture.memory) DeleteDC(capture.memory);
}

int RunCapture()
{
    Capture capture;
    if (!RegisterCaptureClass() || !Freeze(capture)) {
        Thaw(capture);
        return -1;
    }
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ORVANTEL_WINDOW_CLASS, L"", WS_POPUP,
                                capture.originX, capture.originY, capture.width, capture.height, nullptr,
                                nullptr, g_instance, &capture);
    if (!hwnd) {
        Thaw(capture);
        return -1;
    }
    bool cancelled;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_window = hwnd;
        cancelled = g_cancelPending;
    }
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    UpdateWindow(hwnd);
    Report(KMB_SCREEN_SHOT_INI);
    if (cancelled) DestroyWindow(hwnd);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    Thaw(capture);
    if (capture.saved) Report(KMB_SCREEN_SHOT_COMPLETE);
    return capture.saved ? 1 : 0;
}

// Posts to the running capture's window; false without one.
bool PostToCapture(UINT msg)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_active) return false;
    if (!g_window) {
        if (msg == kCancelMessage) g_cancelPending = true;
        return true;
    }
    return PostMessageW(g_window, msg, 0, 0) != 0;
}

}  // namespace

ORVANTEL_API int SetCallBackFunction(OrvantelCallback callback)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_callback = callback;
    return 1;
}

ORVANTEL_API int Snapshot()
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_active) return -1;
        g_active = true;
        g_cancelPending = false;
    }
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    int result = -1;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        result = RunCapture();
        Gdiplus::GdiplusShutdown(token);
    }
    std::lock_guard<std::mutex> guard(g_lock);
    g_active = false;
    g_window = nullptr;
    return result;
}

ORVANTEL_API int ShowSnapshot() { return PostToCapture(kShowMessage) ? 1 : 0; }

ORVANTEL_API int CancelSnapshot() { return PostToCapture(kCancelMessage) ? 1 : 0; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
