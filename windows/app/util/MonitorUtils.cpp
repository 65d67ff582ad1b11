#include "windows/app/util/MonitorUtils.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "windows/app/util/TextUtils.h"

namespace {

struct DisplayState {
    std::mutex lock;
    bool injected = false;
    std::vector<MonitorRect> monitors;
    // Filled on demand by EnumDisplayMonitors when a display's settings cannot be read.
    std::vector<MONITORINFO> monitorInfos;
};

DisplayState& State()
{
    static DisplayState state;
    return state;
}

BOOL CALLBACK AppendMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    auto* list = reinterpret_cast<std::vector<MONITORINFO>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) list->push_back(info);
    return TRUE;
}

void SystemMonitorRect(int n, MonitorRect* rect)
{
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    if (!EnumDisplayDevicesW(nullptr, static_cast<DWORD>(n), &device, 0)) return;

    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    if (EnumDisplaySettingsExW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode, EDS_ROTATEDMODE)) {
        rect->x = mode.dmPosition.x;
        rect->y = mode.dmPosition.y;
        rect->width = static_cast<int>(mode.dmPelsWidth);
        rect->height = static_cast<int>(mode.dmPelsHeight);
        if (rect->width <= 0 || rect->height <= 0) {
            rect->width = GetSystemMetrics(SM_CXSCREEN);
            rect->height = GetSystemMetrics(SM_CYSCREEN);
        }
        return;
    }

    rect->x = 0;
    rect->y = 0;
    if (n > 0) {
        DisplayState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.monitorInfos.size() < 2) {
            // Rebuilt whole: appending to a stale single entry would shift every index.
            state.monitorInfos.clear();
            EnumDisplayMonitors(nullptr, nullptr, AppendMonitor,
                                reinterpret_cast<LPARAM>(&state.monitorInfos));
        }
        if (static_cast<size_t>(n) < state.monitorInfos.size()) {
            const RECT& work = state.monitorInfos[static_cast<size_t>(n)].rcWork;
            rect->x = work.left;
            rect->y = work.top;
            rect->width = work.right - work.left;
            rect->height = work.bottom - work.top;
        }
        return;
    }
    rect->width = GetSystemMetrics(SM_CXSCREEN);
    rect->height = GetSystemMetrics(SM_CYSCREEN);
}

}  // namespace

void SetDisplayMonitors(const std::vector<MonitorRect>& monitors)
{
    DisplayState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.injected = true;
    state.monitors = monitors;
}

void ResetDisplayMonitors()
{
    DisplayState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.injected = false;
    state.monitors.clear();
}

int GetMonitorCount()
{
    {
        DisplayState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.injected) return static_cast<int>(state.monitors.size());
    }
    return GetSystemMetrics(SM_CMONITORS);
}

void GetMonitorRect(int n, MonitorRect* rect)
{
    if (!rect) return;
    {
        DisplayState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.injected) {
            if (n >= 0 && static_cast<size_t>(n) < state.monitors.size())
                *rect = state.monitors[static_cast<size_t>(n)];
            return;
        }
    }
    SystemMonitorRect(n, rect);
}

int GetMonitorHeight(int n)
{
    MonitorRect rect;
    GetMonitorRect(n, &rect);
    return rect.height;
}

int GetMonitorIndexAt(int x, int y)
{
    int count = GetMonitorCount();
    for (int i = 0; i < count; ++i) {
        MonitorRect rect;
        GetMonitorRect(i, &rect);
        if (x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height) return i;
    }
    return 0;
}

int GetCursorMonitorIndex()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    return GetMonitorIndexAt(cursor.x, cursor.y);
}

void GetVirtualScreenRect(int* left, int* top, int* right, int* bottom)
{
    int l = 0, t = 0, r = 0, b = 0;
    int count = GetMonitorCount();
    for (int i = 0; i < count; ++i) {
        MonitorRect rect;
        GetMonitorRect(i, &rect);
        if (rect.x < l) l = rect.x;
        if (rect.y < t) t = rect.y;
        if (rect.x + rect.width > r) r = rect.x + rect.width;
        if (rect.y + rect.height > b) b = rect.y + rect.height;
    }
    if (r - l <= 0 || b - t <= 0) {
        r = GetSystemMetrics(SM_CXSCREEN);
        b = GetSystemMetrics(SM_CYSCREEN);
    }
    if (left) *left = l;
    if (top) *top = t;
    if (right) *right = r;
    if (bottom) *bottom = b;
}

void GetVirtualScreenSize(int* width, int* height)
{
    int l, t, r, b;
    GetVirtualScreenRect(&l, &t, &r, &b);
    if (width) *width = r - l;
    if (height) *height = abs(t) + b;
}

int GetExtendedMonitorRect(MonitorRect* rect, int* width, int* height)
{
    int count = GetMonitorCount();
    int index = count >= 2 ? count - 1 : 0;
    MonitorRect last;
    GetMonitorRect(index, &last);
    if (rect) *rect = last;
    if (width) *width = last.width;
    if (height) *height = last.height;
    return index;
}

bool IsBeyondFirstMonitor(int x, int /*y*/)
{
    if (GetMonitorCount() == 1) return false;
    MonitorRect first;
    GetMonitorRect(0, &first);
    return x >= first.x + first.width;
}

void CenterWindowOnFirstMonitor(HWND window)
{
    RECT bounds;
    if (!GetWindowRect(window, &bounds)) return;
    int width = bounds.right - bounds.left;
    int height = bounds.bottom - bounds.top;
    MonitorRect first;
    GetMonitorRect(0, &first);
    int x = first.x + (first.width - width) / 2;
    int y = first.y + (first.height - height) / 2;
    if (x < first.x) x = first.x;
    if (x + width > first.x + first.width) x = first.x + first.width - width;
    if (y < first.y) y = first.y;
    if (y + height > first.y + first.height) y = first.y + first.height - height;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsWideDesktop()
{
    MonitorRect rect;
    if (GetMonitorCount() < 2)
        GetMonitorRect(0, &rect);
    else
        GetExtendedMonitorRect(&rect, nullptr, nullptr);
    return rect.width > 2700;
}

RECT RectFromPosSize(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

RECT ParseRectString(const char* text)
{
    int fields[4] = {0, 0, 0, 0};
    const char* p = text ? text : "";
    for (int i = 0; i < 4; ++i) {
        const char* comma = strchr(p, ',');
        size_t length = comma ? static_cast<size_t>(comma - p) : strlen(p);
        char field[16];
        if (length > 15) length = 15;
        memcpy(field, p, length);
        field[length] = '\0';
        fields[i] = ParseDecimalInt(field);
        if (!comma) break;
        p = comma + 1;
    }
    return RECT{fields[0], fields[1], fields[0] + fields[2], fields[1] + fields[3]};
}
